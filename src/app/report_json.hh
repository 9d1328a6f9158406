#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "plots/free_view.hh"

namespace korvane {

// A report's JSON, its keys in the order they are set.
using Json = nlohmann::ordered_json;

// The object on one line, valid JSON whatever the text in it: a byte of a name that is not
// UTF-8 becomes U+FFFD.
std::string json_line(const Json& json);

// A run's report record as it is printed: its JSON, or its text.
template <typename Report>
std::string report_text(const Report& report, bool json)
{
    return json ? json_line(json_of(report)) : text_of(report);
}

// A coordinate of the plane as a decimal string, 21 significant digits, which give back its
// extended-precision value: more than a JSON reader's double holds, and of any exponent.
Json plane_number(long double value);

// The view's keys: "window" (XMIN, XMAX, YMIN, YMAX as --window takes them), "width",
// "height", "max_iter" and "julia" (RE, IM, or null).
void add_view(Json& json, const FreeView& view);

}  // namespace korvane
