#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "plots/free_view.hh"

namespace korvane {

// The flags that ask for a free view: any window, any size, a Julia set.
struct FreeOptions {
    std::optional<FreeWindow> window;
    std::optional<std::pair<long double, long double>> center;
    std::optional<long double> span;
    std::optional<std::pair<uint32_t, uint32_t>> size;
    std::optional<std::pair<long double, long double>> julia;

    bool any() const { return window || center || span || size || julia; }
};

// Each reads one flag's value (--window; --center or --julia; --span; --size) into its
// field: an empty string, or the one-line message.
std::string read_window(std::string_view flag, const std::string& value, std::optional<FreeWindow>& window);
std::string read_point(std::string_view flag, const std::string& value,
                       std::optional<std::pair<long double, long double>>& point);
std::string read_span(std::string_view flag, const std::string& value, std::optional<long double>& span);
std::string read_size(std::string_view flag, const std::string& value,
                      std::optional<std::pair<uint32_t, uint32_t>>& size);

// The view a run asks for: the preset's window and limit unless the flags give their own.
// A run is classic exactly when it has no free flag and a limit the classic plots take.
struct FreeRequest {
    FreeOptions flags;
    int16_t plot = 0;
    bool plot_given = false;
    uint32_t max_iter = 0;  // 0: the plot's own
    bool ega = false;
    bool compare_all = false;
};
bool is_free_run(const FreeRequest& request);
// Faults between the flags, then those of the view itself (free_view_fault).
std::string free_combination_fault(const FreeRequest& request);
FreeView free_view_of(const FreeRequest& request);

}  // namespace korvane
