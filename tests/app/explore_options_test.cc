#include "app/explore_options.hh"

#include <gtest/gtest.h>

#include <sstream>

#include "base/band_palette.hh"

namespace korvane {
namespace {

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
        ASSERT_TRUE(parsed.start.fit) << c.arguments;
        const AskedWindow& fit = *parsed.start.fit;
        EXPECT_EQ(fit.classic, c.fit.classic) << c.arguments;
        EXPECT_EQ(fit.window.x_min, c.fit.window.x_min) << c.arguments;
        EXPECT_EQ(fit.window.x_max, c.fit.window.x_max) << c.arguments;
        EXPECT_EQ(fit.window.y_min, c.fit.window.y_min) << c.arguments;
        EXPECT_EQ(fit.window.y_max, c.fit.window.y_max) << c.arguments;
    }
}

}  // namespace
}  // namespace korvane
