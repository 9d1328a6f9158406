/*
 * Builds the parts of a report's JSON that describe a free view, and turns a finished report into
 * its one line of text.
 */
#include "app/report_json.hh"

#include "base/console_sink.hh"

namespace korvane {

std::string json_line(const Json& json)
{
    // The indent of -1 keeps the dump on one line.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

Json plane_number(long double value)
{
    return format_text("%.21Lg", value);
}

void add_view(Json& json, const FreeView& view)
{
    const FreeWindow& w = view.window;
    json["window"] = {plane_number(w.x_min), plane_number(w.x_max), plane_number(w.y_min), plane_number(w.y_max)};
    json["width"] = view.size.width;
    json["height"] = view.size.height;
    json["max_iter"] = view.max_iter;
    // The key is there even without a Julia constant, as null.
    json["julia"] = view.julia ? Json{plane_number(view.julia->re), plane_number(view.julia->im)} : Json(nullptr);
}

}  // namespace korvane
