/*
 * Feeds parse_explore_options lists of command-line words and compares the error text and the
 * start it returns with what is expected. One test goes full circle: it prints a view with
 * render_command, strips what is not the view's and parses the rest. The table of flags serves two
 * tests, one holding its flag names against the usage text and one parsing every row, so a flag
 * added to the usage fails until it has a row. The last test pins the refusals word for word.
 */
#include "app/explore_options.hh"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "app/render_options.hh"
#include "base/band_palette.hh"
#include "support/scratch_folder.hh"

namespace korvane {
namespace {

// Splits at whitespace alone, with no quoting as a shell has, so an argument in these tests cannot
// hold a space. Empty text gives an empty list.
std::vector<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> split;
    for (std::string word; in >> word;)
        split.push_back(word);
    return split;
}

// The arguments of a printed korvane-render command that say what to explore: all but the
// size, which is the terminal's, and the PNG.
std::vector<std::string> view_arguments(const std::string& command)
{
    std::vector<std::string> arguments;
    const std::vector<std::string> all = words(command);
    // Starts at 1 to pass over the program's name. The extra step on --size and --png drops the
    // value with its flag: "prog --size 300x200 --scan" leaves only "--scan".
    for (size_t i = 1; i < all.size(); ++i) {
        if (all[i] == "--size" || all[i] == "--png")
            ++i;
        else
            arguments.push_back(all[i]);
    }
    return arguments;
}

// What the explorer prints of a view, explored again, is that view.
TEST(ExploreOptions, APrintedViewIsExploredAgainAsItWas)
{
    ExploreView view;
    // The centre has more digits than a double keeps. Where long double is wider, a print rounded
    // to double would come back as another centre and fail the comparison below.
    view.place.center.re = -0.743643887037158704752L;
    view.place.center.im = 0.131825904205311970493L;
    view.place.span = 1.5e-9L;
    view.max_iter = 5000;
    view.julia = PlanePoint{-0.8L, 0.156L};
    view.colors = ColorScheme::logged;
    view.bands = 8;
    view.palette = 1;
    view.scan = true;
    const ParsedExplore parsed = parse_explore_options(view_arguments(render_command(view, {300, 200}, "x.png")));
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.start.view, view);
    // Centre and span already fix the place, so no window may be left for fitting.
    EXPECT_FALSE(parsed.start.fit);
}

TEST(ExploreOptions, TheViewAndColourFlagsReachTheStart)
{
    const ParsedExplore parsed = parse_explore_options(
        words("--plot 13 --max-iter 700 --bands 64 --palette fire --threads 3 --cycle-check"));
    ASSERT_EQ(parsed.error, "");
    const ExploreStart& start = parsed.start;
    EXPECT_EQ(start.preset, 13);
    EXPECT_EQ(start.view.max_iter, 700u);
    EXPECT_EQ(start.view.bands, 64);
    // The view holds an index into the built-in palettes; looking up the name keeps the test
    // independent of their order.
    EXPECT_EQ(built_in_palettes()[start.view.palette].name, "fire");
    EXPECT_EQ(start.threads, 3u);
    EXPECT_TRUE(start.cycle_check);
    ASSERT_TRUE(start.fit);
}

// A Julia set without a window of its own starts whole, centred on 0, as j shows it; a preset's
// window and the Julia set's are widened to the picture's shape, a window given is shown whole.
TEST(ExploreOptions, TheStartingWindowIsThePresetsTheWholeJuliaSetsOrTheOneGiven)
{
    struct Case {
        const char* arguments;
        AskedWindow fit;
    };
    const Case cases[] = {
        {"", preset_window(0)},
        {"--plot 5", preset_window(5)},
        {"--julia -0.8,0.156", whole_julia_set},
        {"--julia -0.8,0.156 --plot 5", preset_window(5)},
        {"--julia -0.8,0.156 --window -1,1,-0.5,0.5", AskedWindow{FreeWindow{-1, 1, -0.5L, 0.5L}, false}},
    };
    for (const Case& c : cases) {
        const ParsedExplore parsed = parse_explore_options(words(c.arguments));
        ASSERT_EQ(parsed.error, "") << c.arguments;
        // Stops here when no window is set, since the next line dereferences the optional.
        ASSERT_TRUE(parsed.start.fit) << c.arguments;
        const AskedWindow& fit = *parsed.start.fit;
        EXPECT_EQ(fit.classic, c.fit.classic) << c.arguments;
        EXPECT_EQ(fit.window.x_min, c.fit.window.x_min) << c.arguments;
        EXPECT_EQ(fit.window.x_max, c.fit.window.x_max) << c.arguments;
        EXPECT_EQ(fit.window.y_min, c.fit.window.y_min) << c.arguments;
        EXPECT_EQ(fit.window.y_max, c.fit.window.y_max) << c.arguments;
    }
}

// Each view and colour flag with a good value, the flags that it needs beside it, and what it
// sets in the start.
struct Taken {
    std::string flag;
    std::string value;
    // Empty for a flag that stands alone; --center and --span name each other here because either
    // one alone is refused.
    std::string beside;
    // Should be false for a start the flag has not touched, or a flag that does nothing would
    // pass. A plain function pointer is enough because the lambdas capture nothing.
    bool (*sets)(const ExploreStart&);
};

const Taken taken[] = {
    {"--plot", "13", "", [](const ExploreStart& s) { return s.preset == 13 && s.fit && s.fit->classic; }},
    {"--max-iter", "1073741824", "", [](const ExploreStart& s) { return s.view.max_iter == 1073741824; }},
    {"--scan", "", "", [](const ExploreStart& s) { return s.view.scan; }},
    {"--logged", "", "", [](const ExploreStart& s) { return s.view.colors == ColorScheme::logged; }},
    {"--threads", "3", "", [](const ExploreStart& s) { return s.threads == 3; }},
    {"--cycle-check", "", "", [](const ExploreStart& s) { return s.cycle_check; }},
    {"--window", "-1,1,-0.5,0.5", "", [](const ExploreStart& s) { return s.fit && !s.fit->classic; }},
    {"--center", "-0.5,0.25", "--span 2",
     [](const ExploreStart& s) {
         // Both numbers are exact in binary, so == needs no tolerance.
         return !s.fit && s.view.place.center.re == -0.5L && s.view.place.center.im == 0.25L;
     }},
    {"--span", "2", "--center -0.5,0.25", [](const ExploreStart& s) { return !s.fit && s.view.place.span == 2; }},
    {"--julia", "-0.8,0.156", "",
     [](const ExploreStart& s) { return s.view.julia && s.view.julia->re == -0.8L && s.view.julia->im == 0.156L; }},
    {"--bands", "64", "", [](const ExploreStart& s) { return s.view.bands == 64; }},
    {"--palette", "fire", "", [](const ExploreStart& s) { return built_in_palettes()[s.view.palette].name == "fire"; }},
};

TEST(ExploreOptions, EveryFlagTheUsageNamesIsInTheTableOfCases)
{
    std::set<std::string> named;
    // Cuts a word at its first comma, so "--plot," counts as "--plot"; without a comma, find gives
    // npos and the whole word stays.
    for (const std::string& word : words(explore_flag_names()))
        if (word.starts_with("--"))
            named.insert(word.substr(0, word.find(',')));
    std::set<std::string> cases;
    for (const Taken& c : taken)
        cases.insert(c.flag);
    // Sets compare both ways: a usage flag without a row fails, and so does a row whose flag the
    // usage does not name. Order and repeats do not matter.
    EXPECT_EQ(cases, named);
}

TEST(ExploreOptions, EachFlagReachesTheStart)
{
    for (const Taken& c : taken) {
        // Empty parts leave only extra spaces, which words drops: the --scan row becomes one
        // argument, the --center row four.
        const std::string arguments = c.flag + " " + c.value + " " + c.beside;
        const ParsedExplore parsed = parse_explore_options(words(arguments));
        EXPECT_EQ(parsed.error, "") << arguments;
        EXPECT_TRUE(c.sets(parsed.start)) << arguments;
    }
}

// What the explorer cannot start from, beside what korvane-render refuses of the same flags.
TEST(ExploreOptions, WhatTheExplorerCannotShowIsRefused)
{
    const std::filesystem::path folder = testing::make_scratch_folder("korvane-explore-options");
    ASSERT_FALSE(folder.empty());
    // This path passes through words below, so it must not contain a space.
    const std::string palette_file = (folder / "two.pal").string();
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // parser runs.
    std::ofstream(palette_file) << "0 #102030\n0.5 #405060\n";
    struct Case {
        std::string arguments;
        std::string error;
    };
    // The palette file really exists, so its refusal is not for a missing file. The fine view is
    // centred on 1 because neighbouring floating-point numbers lie much further apart there than
    // near 0.
    const Case cases[] = {
        {"--plot all", "--plot all is for --compare; --explore starts from one plot 0..34"},
        {"--palette " + palette_file,
         "--palette '" + palette_file +
             "': the explorer takes the built-in palettes (vga, ocean, fire, grey, rainbow)"},
        {"--center 0,0", "--center and --span go together"},
        {"--plot 3 --window -2,1,-1,1", "--plot gives a preset's window: leave it out with --window or --center"},
        {"--center 1,0 --span 1e-16",
         "the view is too fine: its pixels lie closer than extended precision can tell apart"},
        {"--plot 35", "--plot '35' is not a plot number 0..34 (or all, with --compare)"},
        {"--size 10x10", "--size makes no sense with --explore, which takes the view and colour flags alone"},
        {"extra", "unknown argument 'extra' with --explore (see --help)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_explore_options(words(c.arguments)).error, c.error) << c.arguments;
    // Reached even after a failed case, because the loop uses EXPECT; an ASSERT there would return
    // early and leave the folder behind.
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace korvane
