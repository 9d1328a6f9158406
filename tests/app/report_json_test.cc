#include "app/report_json.hh"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

#include "app/free_report.hh"

namespace korvane {
namespace {

// What a strict reader makes of a report: it throws on anything that is not JSON, bytes that
// are not UTF-8 included.
Json read_back(const std::string& line)
{
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line: " << line;
    return Json::parse(line);
}

TEST(ReportJson, NamesThatAreNotUtf8GetAReplacementCharacterForEachWrongByte)
{
    struct Case {
        std::string name;
        std::string read;
    };
    const std::string replaced = "\xef\xbf\xbd";  // U+FFFD
    for (const Case& c : {Case{"ocean", "ocean"}, Case{"sunset \"1\"\\\t.pal", "sunset \"1\"\\\t.pal"},
                          Case{"caf\xc3\xa9.pal", "caf\xc3\xa9.pal"},
                          Case{"ok\xff\xfe.pal", "ok" + replaced + replaced + ".pal"},
                          Case{"odd\xc3(.pal", "odd" + replaced + "(.pal"}}) {
        FreeRunReport report;
        report.view.colors.palette.name = c.name;
        EXPECT_EQ(read_back(json_line(json_of(report)))["palette"], c.read) << c.name;
    }
}

// The coordinates are strings that give back their extended-precision values, past the
// doubles' range too; counts stay numbers.
TEST(ReportJson, TheViewsCoordinatesAreDecimalStringsAndItsCountsNumbers)
{
    const long double tiny = std::numeric_limits<long double>::min();
    FreeComparisonReport report;
    report.view = FreeView{FreeWindow{-1e4000L, 1.1L, tiny, 1e400L}, 65535, 3, 1u << 30, PlanePoint{-0.8L, 0.156L}};
    report.contour.iterations = uint64_t{1} << 60;
    const Json json = read_back(json_line(json_of(report)));
    ASSERT_TRUE(json["window"].is_array());
    const FreeWindow& w = report.view.window;
    const long double window[] = {w.x_min, w.x_max, w.y_min, w.y_max};
    for (size_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(json["window"][i].is_string()) << json;
        EXPECT_EQ(std::strtold(json["window"][i].get<std::string>().c_str(), nullptr), window[i]) << json;
    }
    EXPECT_EQ(json["julia"][0], "-0.800000000000000000011");
    EXPECT_EQ(json["width"], 65535);
    EXPECT_EQ(json["max_iter"], 1u << 30);
    EXPECT_EQ(json["contour"]["iterations"], uint64_t{1} << 60);
    EXPECT_TRUE(json["contour"]["seconds"].is_number());
}

}  // namespace
}  // namespace korvane
