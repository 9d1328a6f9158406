// Whole plots against results computed by an independent implementation of the same rules.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "strategies/plot.hh"
#include "support/sha256.hh"

namespace korvane {
namespace {

struct AcceptanceCase {
    nlohmann::json data;
};

// Prints the whole JSON record, so that a failing case can be identified from the test output
// alone.
void PrintTo(const AcceptanceCase& c, std::ostream* out)
{
    *out << c.data.dump();
}

// Runs while the tests are being registered, before any of them starts. A file that is missing or
// malformed makes the parser throw.
std::vector<AcceptanceCase> load_cases()
{
    std::ifstream file(KORVANE_TEST_DATA "/acceptance.json");
    const nlohmann::json all = nlohmann::json::parse(file);
    std::vector<AcceptanceCase> cases;
    for (const auto& item : all.at("cases"))
        cases.push_back({item});
    return cases;
}

// Joins the five inputs of a plot into a name such as plot0_256_scan_cyclic_480. Names must be
// unique, so two cases have to differ in at least one input.
std::string case_name(const ::testing::TestParamInfo<AcceptanceCase>& info)
{
    const auto& c = info.param.data;
    return "plot" + std::to_string(c.at("preset").get<int>()) + "_" + std::to_string(c.at("max_iter").get<int>()) +
           "_" + c.at("strategy").get<std::string>() + "_" + c.at("colours").get<std::string>() + "_" +
           std::to_string(c.at("height").get<int>());
}

class Acceptance : public ::testing::TestWithParam<AcceptanceCase> {};

TEST_P(Acceptance, MatchesCountsScreenAndDoneMap)
{
    const auto& c = GetParam().data;
    // A preset number outside the table throws here instead of reading past its end.
    const plot_preset& preset = preset_table.at(c.at("preset").get<size_t>());
    const int16_t height = c.at("height").get<int16_t>();

    UninterruptedHooks hooks;
    auto plot = std::make_unique<Plot>(hooks);
    plot->set_up(View{preset.x_max, preset.x_min, preset.y_max, preset.y_min}, c.at("max_iter").get<uint32_t>(),
                 c.at("colours") == "logged" ? ColorScheme::logged : ColorScheme::cyclic, screen_width, height);
    if (c.at("strategy") == "scan") {
        plot->complete_scan();
    } else {
        // The contour strategy takes two passes, in this order, where the scan takes one.
        plot->contour_plot();
        plot->interior_fill();
    }
    // Comes before the hashes, because the expected screen is the one with its inside points
    // already blackened.
    plot->blacken_inside();

    EXPECT_EQ(plot->counters().points_calculated, c.at("points_calculated").get<int32_t>());
    EXPECT_EQ(plot->counters().points_at_max_iter, c.at("points_at_max_iter").get<int32_t>());
    EXPECT_EQ(hooks.bells(), c.at("bells").get<long>());
    const auto& raster = plot->raster();
    // Only the rows in use are hashed: a height of 350 would give 640 * 350 = 224000 pixel bytes,
    // and the done map is cut off at the same row.
    EXPECT_EQ(testing::sha256_hex(std::span(raster.pixels.data(), size_t{screen_width} * height)),
              c.at("screen_sha256").get<std::string>());
    EXPECT_EQ(testing::sha256_hex(std::span(raster.done_map.data(), size_t{bytes_per_row} * height)),
              c.at("done_map_sha256").get<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Sample, Acceptance, ::testing::ValuesIn(load_cases()), case_name);

}  // namespace
}  // namespace korvane
