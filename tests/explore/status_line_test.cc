/*
 * Checks the text that status_lines() makes of a StatusFacts: the view, its trace's progress or
 * result, and any message put before them. Both tests start from plot_zero(), change the few facts
 * they are about and compare whole lines from a table, so a change of wording or spacing fails.
 * The first keeps the width at 200 columns and varies the facts; the second keeps two sets of
 * facts and varies the width.
 */
#include "explore/status_line.hh"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane {
namespace {

StatusFacts plot_zero()
{
    StatusFacts facts;
    facts.size = {1280, 960};
    // The window is 3.2 by 2.4, the same 4:3 shape as 1280 by 960 pixels, so it fits with nothing
    // added: centre -0.5 +0i and span 3.2, as the expected lines say.
    facts.view = fitted_view(FreeWindow{-2.1L, 1.1L, -1.2L, 1.2L}, facts.size, 256);
    facts.view.bands = classic_bands;  // korvane-render's colours, which go unsaid
    facts.view.palette = 0;
    facts.seconds = 0.4;
    return facts;
}

TEST(StatusLine, TellsTheViewAndWhatItsTraceCameTo)
{
    StatusFacts finished = plot_zero();
    // 122880 of the 1280 x 960 = 1228800 pixels is the 10.0% in the line. With counters set, the
    // line gives points and a time in place of "tracing".
    finished.counters = FreeCounters{122880, 1000, 5000000};
    finished.seconds = 0.0214;
    StatusFacts deep = plot_zero();
    deep.view.place.center.re = -0.743643887037158704752L;
    deep.view.place.center.im = 0.131825904205311970493L;
    // A pixel is 3e-12 / 1280, about 2.3e-15, wide, so the centre is expected to sixteen decimals.
    // The imaginary part rounds to 0.1318259042053120 there and appears without its last zero.
    deep.view.place.span = 3e-12L;
    deep.zoom = 1.07e12L;
    deep.view.max_iter = 4096;
    deep.view.scan = true;
    deep.view.colors = ColorScheme::logged;
    StatusFacts julia = plot_zero();
    julia.view.julia = PlanePoint{-0.8L, 0.156L};
    StatusFacts compared = finished;
    compared.comparing = true;
    StatusFacts differing = compared;
    // comparing stays true here: once there is a count of differing pixels, the line tells the
    // count and no longer "comparing".
    differing.differing = 3412;
    StatusFacts refused = plot_zero();
    refused.message = "the view is too fine";
    struct Case {
        const char* name;
        StatusFacts facts;
        std::string line;
    };
    const Case cases[] = {
        {"tracing", plot_zero(), "-0.5 +0i  span 3.2  zoom 1  limit 256  contour  tracing 0.4 s"},
        {"finished: the points and their share", finished,
         "-0.5 +0i  span 3.2  zoom 1  limit 256  contour  122880 points (10.0%)  0.021 s"},
        {"deep: digits enough for its pixels", deep,
         "-0.7436438870371587 +0.131825904205312i  span 3e-12  zoom 1.07e+12  limit 4096  scan logged  tracing 0.4 s"},
        {"a Julia set", julia, "Julia -0.8+0.156i  -0.5 +0i  span 3.2  zoom 1  limit 256  contour  tracing 0.4 s"},
        {"comparing", compared,
         "-0.5 +0i  span 3.2  zoom 1  limit 256  contour  122880 points (10.0%)  0.021 s  comparing"},
        {"compared", differing,
         "-0.5 +0i  span 3.2  zoom 1  limit 256  contour  122880 points (10.0%)  0.021 s  differs from the scan at "
         "3412 pixels"},
        {"a message first", refused, "the view is too fine | -0.5 +0i  span 3.2  zoom 1  limit 256  contour  tracing 0.4 s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(status_lines(c.facts, 200, 2), std::vector<std::string>{c.line}) << c.name;
}

// What fits in full on one line stays so; then shorter forms, then a second line, and only
// where even two lines of the shorter forms cannot hold it all is the end left out.
TEST(StatusLine, FitsTheWidthInShorterFormsThenOnTwoLines)
{
    StatusFacts ocean = plot_zero();
    ocean.view.bands = 255;
    ocean.view.palette = 1;
    ocean.counters = FreeCounters{122880, 1000, 5000000};
    ocean.seconds = 0.0214;
    StatusFacts refused = ocean;
    refused.view.place = ViewPlace{-0.743643887037158704752L, 0.131825904205311970493L, 3e-12L};
    refused.zoom = 1.07e12L;
    refused.view.max_iter = 4096;
    // The message's shorter form ends at the colon, so the words before it have to make sense
    // alone.
    refused.message = "the view is too fine: its pixels lie closer than extended precision can tell apart";
    struct Case {
        const StatusFacts& facts;
        int columns;
        std::vector<std::string> lines;
    };
    // Some widths sit just where the form changes. ocean's full line is exactly 98 characters, so
    // 97 forces the short form; refused's is exactly 224. At 40 columns ocean loses its time,
    // since "contour 255 ocean 10.0% evaluated 0.021 s" would take 41. At 11 even the number is
    // cut, to "-0.74364388".
    const Case cases[] = {
        {ocean, 98, {"-0.5 +0i  span 3.2  zoom 1  limit 256  contour  255 bands of ocean  122880 points (10.0%)  0.021 s"}},
        {ocean, 97, {"-0.5 +0i span 3.2 zoom 1 limit 256 contour 255 ocean 10.0% evaluated 0.021 s"}},
        {ocean, 60, {"-0.5 +0i  span 3.2  zoom 1  limit 256  contour", "255 bands of ocean  122880 points (10.0%)  0.021 s"}},
        {ocean, 40, {"-0.5 +0i span 3.2 zoom 1 limit 256", "contour 255 ocean 10.0% evaluated"}},
        {refused, 224,
         {"the view is too fine: its pixels lie closer than extended precision can tell apart | -0.7436438870371587 "
          "+0.131825904205312i  span 3e-12  zoom 1.07e+12  limit 4096  contour  255 bands of ocean  122880 points "
          "(10.0%)  0.021 s"}},
        {refused, 160,
         {"the view is too fine | -0.7436438870371587 +0.131825904205312i span 3e-12 zoom 1.07e+12 limit 4096 contour "
          "255 ocean 10.0% evaluated 0.021 s"}},
        {refused, 111,
         {"the view is too fine | -0.7436438870371587 +0.131825904205312i span 3e-12 zoom 1.07e+12 limit 4096 contour",
          "255 ocean 10.0% evaluated 0.021 s"}},
        {refused, 80,
         {"the view is too fine | -0.7436438870371587 +0.131825904205312i span 3e-12",
          "zoom 1.07e+12 limit 4096 contour 255 ocean 10.0% evaluated 0.021 s"}},
        {refused, 40, {"the view is too fine", "-0.7436438870371587 +0.131825904205312i"}},
        {refused, 11, {"the view is", "-0.74364388"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(status_lines(c.facts, c.columns, 2), c.lines) << c.columns;
}

}  // namespace
}  // namespace korvane
