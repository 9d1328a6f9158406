// Every plot in every mode on both screens against the golden table (tests/data/golden_plots.txt):
// with and without the cycle check, and every scan on 1, 3 and 8 threads. The flags promise the
// same picture and counts; only the steps taken may fall under the cycle check, which cuts
// inside orbits short. golden_plots_table writes the table.
//
// KORVANE_GOLDEN_CASES=N runs N of the cases, spread evenly over the table, and skips the others
// (for the slow sanitizer builds).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <tuple>

#include "app/golden_plots.hh"
#include "plots/preset_table.hh"

namespace korvane::golden {
namespace {

struct TableCase {
    Line line;
    bool chosen = true;  // in the subset KORVANE_GOLDEN_CASES asks for
};

void PrintTo(const TableCase& c, std::ostream* out)
{
    *out << "line " << c.line.number;
}

std::vector<TableCase> table_cases(bool scans)
{
    const std::vector<Line> lines = read_table();
    const char* wanted = std::getenv("KORVANE_GOLDEN_CASES");
    const size_t total = lines.size();
    const size_t subset = wanted ? std::clamp<size_t>(std::strtoul(wanted, nullptr, 10), 1, total) : total;
    std::vector<TableCase> cases;
    for (size_t i = 0; i < total; ++i) {
        // Case i is chosen where the count of chosen cases, subset / total of a case each, steps up.
        const bool chosen = (i + 1) * subset / total > i * subset / total;
        if (lines[i].key.scan == scans)
            cases.push_back({lines[i], chosen});
    }
    return cases;
}

std::string test_name(const ::testing::TestParamInfo<TableCase>& info)
{
    return case_name(info.param.line.key);
}

// Returns the steps taken.
uint64_t expect_golden(const Line& line, int threads, bool cycle_check)
{
    SCOPED_TRACE(std::to_string(threads) + (threads == 1 ? " thread" : " threads") +
                 (cycle_check ? ", cycle check" : ", no cycle check"));
    const Figures& golden = line.figures;
    const Figures f = run(line.key, threads, cycle_check);
    EXPECT_EQ(f.points_calculated, golden.points_calculated);
    EXPECT_EQ(f.points_at_max_iter, golden.points_at_max_iter);
    EXPECT_EQ(f.bells, golden.bells);
    if (cycle_check)
        EXPECT_LE(f.iterations, golden.iterations);
    else
        EXPECT_EQ(f.iterations, golden.iterations);
    EXPECT_EQ(f.screen_sha256, golden.screen_sha256);
    return f.iterations;
}

class Golden : public ::testing::TestWithParam<TableCase> {
protected:
    void SetUp() override
    {
        if (!GetParam().chosen)
            GTEST_SKIP() << "not among the KORVANE_GOLDEN_CASES";
    }
};

class GoldenContour : public Golden {};

TEST_P(GoldenContour, SameWithAndWithoutCycleCheck)
{
    for (const bool cycle_check : {false, true})
        expect_golden(GetParam().line, 1, cycle_check);
}

INSTANTIATE_TEST_SUITE_P(Table, GoldenContour, ::testing::ValuesIn(table_cases(false)), test_name);

// Threads in the name: scripts/tsan runs these.
class GoldenScan : public Golden {};

TEST_P(GoldenScan, SameOnOneThreeAndEightThreadsWithAndWithoutCycleCheck)
{
    for (const bool cycle_check : {false, true}) {
        const uint64_t one_thread = expect_golden(GetParam().line, 1, cycle_check);
        // Each pixel takes its own steps, however the rows are shared; so the threads keep the
        // cycle check too.
        for (const int threads : {3, 8})
            EXPECT_EQ(expect_golden(GetParam().line, threads, cycle_check), one_thread) << threads << " threads";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, GoldenScan, ::testing::ValuesIn(table_cases(true)), test_name);

TEST(GoldenTable, HoldsEveryPlotInEveryModeOnBothScreensWithItsOwnLimit)
{
    std::set<std::tuple<int, bool, bool, int>> modes;
    for (const Line& line : read_table())
        if (line.key.max_iter == preset_table.at(static_cast<size_t>(line.key.plot)).iterations)
            modes.emplace(line.key.plot, line.key.scan, line.key.logged, line.key.height);
    EXPECT_EQ(modes.size(), size_t{last_plot_number + 1} * 2 * 2 * 2);
}

// The table was written by this program; the acceptance cases come from elsewhere, and the
// table holds every one of them.
TEST(GoldenTable, AgreesWithTheAcceptanceCases)
{
    std::map<std::string, Figures> golden;
    for (const Line& line : read_table())
        golden[case_name(line.key)] = line.figures;

    std::ifstream file(KORVANE_TEST_DATA "/acceptance.json");
    const nlohmann::json acceptance = nlohmann::json::parse(file);
    for (const auto& a : acceptance.at("cases")) {
        const Case c{a.at("preset").get<int16_t>(), a.at("max_iter").get<uint32_t>(), a.at("strategy") == "scan",
                     a.at("colours") == "logged", a.at("height").get<int16_t>()};
        const auto found = golden.find(case_name(c));
        ASSERT_NE(found, golden.end()) << case_name(c) << " is not in the table";
        SCOPED_TRACE(found->first);
        EXPECT_EQ(found->second.points_calculated, a.at("points_calculated").get<int32_t>());
        EXPECT_EQ(found->second.points_at_max_iter, a.at("points_at_max_iter").get<int32_t>());
        EXPECT_EQ(found->second.bells, a.at("bells").get<long>());
        EXPECT_EQ(found->second.screen_sha256, a.at("screen_sha256").get<std::string>());
    }
}

}  // namespace
}  // namespace korvane::golden
