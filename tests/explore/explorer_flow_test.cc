// The explorer's flow on a screen of its own: scripted keys and clicks, each sent once the
// picture of the view before is whole where the script says so, and every frame kept.

#include "explore/explorer_flow.hh"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "base/console_sink.hh"
#include "explore/explore_keys.hh"
#include "plots/preset_table.hh"
#include "support/png_reader.hh"
#include "support/scratch_folder.hh"

namespace korvane {
namespace {

using namespace std::chrono_literals;

// An event, sent once the status line says `after` (by default: the picture is whole).
struct Step {
    InputEvent event;
    std::string after = " points (";
};

class ScriptedScreen final : public ExploreScreen {
public:
    explicit ScriptedScreen(std::vector<Step> steps) : m_steps(std::move(steps)) {}

    ScreenArea picture_area() override { return area; }
    std::optional<InputEvent> next_event(std::chrono::milliseconds longest) override
    {
        // A frame presented since the last event, as the flow answered it, must say so.
        if (m_next < m_steps.size() && (m_steps[m_next].after.empty() ||
                                        (m_presented && last_status.find(m_steps[m_next].after) != std::string::npos))) {
            m_presented = false;
            return m_steps[m_next++].event;
        }
        if (m_next == m_steps.size())
            return InputEvent(key_f10);  // the end of the script is the end of input
        std::this_thread::sleep_for(std::min(longest, 5ms));
        return std::nullopt;
    }
    void wake() override {}
    Clock::time_point present(const IndexedImage& picture, const std::vector<std::string>& status, bool) override
    {
        last_picture.assign(picture.pixels.begin(), picture.pixels.end());
        last_status.clear();
        for (const std::string& line : status)
            last_status += (last_status.empty() ? "" : "\n") + line;
        m_presented = true;
        return Clock::now() + 5ms;
    }
    void show_text(const std::vector<std::string>& lines) override { texts.push_back(lines); }

    // 160 x 60 cells of 1 x 2 pixels: wide enough for the status in full.
    ScreenArea area{0, 0, 160, 60, {160, 120}, {1, 2}};
    std::vector<uint8_t> last_picture;
    std::string last_status;
    std::vector<std::vector<std::string>> texts;

private:
    std::vector<Step> m_steps;
    size_t m_next = 0;
    bool m_presented = false;
};

constexpr PixelSize size{160, 120};

ExploreStart plot_zero_start()
{
    const plot_preset& row = preset_table[0];
    ExploreStart start;
    start.fit = preset_window(0);
    start.view.max_iter = row.iterations;
    start.threads = 3;
    return start;
}

// The picture of a view as a render of it gives it.
std::vector<uint8_t> rendered(const ExploreView& view)
{
    TracedPicture picture;
    picture.replace(size, std::vector<uint8_t>(size.area(), 0));
    std::atomic<bool> stop{false};
    render_free_view(free_view_of(view, size), TraceMethod{view.scan, false, 2}, {.tiles = &picture}, stop);
    return picture.copy();
}

// The view the state reaches by the same actions.
ExploreView by_state(const std::vector<Action>& actions)
{
    ExploreState state(fitted_view(window_at(*plot_zero_start().fit, size), size, 256), size, 0);
    std::chrono::milliseconds now{0};
    for (const Action& action : actions)
        state.apply(action, now += 1000ms);
    return state.view();
}

MouseEvent left(MouseEvent::Kind kind, int column, int row)
{
    return MouseEvent{kind, MouseEvent::Button::left, column, row};
}

TEST(ExplorerFlowOnThreads, KeysAndClicksLeadToTheViewWhoseCommandIsPrintedAndWhosePictureIsShown)
{
    const std::vector<Step> steps{
        {'+'},
        {key_left},
        {left(MouseEvent::Kind::press, 30, 3)},
        {left(MouseEvent::Kind::release, 30, 3), ""},
        {8},  // back
        {']'},
        {'t'},
        {'q'},
    };
    ScriptedScreen screen(steps);
    ExplorerFlow flow(screen, plot_zero_start());
    const std::string command = flow.run();

    const ExploreView expected = by_state({Command::zoom_in, Command::pan_left, Command::limit_up, Command::toggle_scan});
    EXPECT_EQ(command, render_command(expected, size, "korvane-view.png"));
    EXPECT_EQ(screen.last_picture, rendered(expected));
    EXPECT_NE(screen.last_status.find("limit 512  scan"), std::string::npos) << screen.last_status;
}

// Keys that come together are taken together: one view for all of them, traced once.
TEST(ExplorerFlowOnThreads, ABurstOfKeysMakesOneNewView)
{
    ScriptedScreen screen({{'+'}, {'+', ""}, {'+', ""}, {key_up, ""}, {'q'}});
    ExplorerFlow flow(screen, plot_zero_start());
    const std::string command = flow.run();
    EXPECT_EQ(command, render_command(by_state({Command::zoom_in, Command::zoom_in, Command::zoom_in, Command::pan_up}),
                                      size, "korvane-view.png"));
}

// A view that takes long is left at once for the next: its trace does not hold the keys up.
TEST(ExplorerFlowOnThreads, AKeyAbandonsALongTrace)
{
    ExploreStart deep = plot_zero_start();
    deep.fit = preset_window(34);
    deep.view.max_iter = highest_free_max_iter;  // every pixel inside: hours of work
    deep.preset = 34;
    ScriptedScreen screen({{'[', ""}, {'p', ""}, {'q'}});
    ExplorerFlow flow(screen, deep);
    flow.run();
    EXPECT_NE(screen.last_status.find("limit 256"), std::string::npos) << "plot 0 after plot 34: " << screen.last_status;
}

TEST(ExplorerFlowOnThreads, TheDifferenceShowsWhereTheContourPlotIsWrong)
{
    ScriptedScreen screen({{'d'}, {'q', "differs"}});
    ExploreStart start = plot_zero_start();
    start.view.max_iter = 64;
    ExplorerFlow flow(screen, start);
    flow.run();
    ExploreView view = fitted_view(window_at(*start.fit, size), size, 64);
    const std::vector<uint8_t> contour = rendered(view);
    view.scan = true;
    const Difference difference = difference_overlay(contour, rendered(view));
    EXPECT_NE(screen.last_status.find(format_text("differs from the scan at %llu pixels",
                                                  static_cast<unsigned long long>(difference.pixels))),
              std::string::npos)
        << screen.last_status;
    EXPECT_EQ(screen.last_picture, difference.picture);
}

// Whatever takes the text away does nothing else: a wheel step does not zoom a picture not seen.
TEST(ExplorerFlowOnThreads, HelpAndTheCommandAreShownOverThePicture)
{
    const MouseEvent wheel{MouseEvent::Kind::wheel_up, MouseEvent::Button::none, 20, 7};
    ScriptedScreen screen({{'?'}, {'x', ""}, {'?'}, {wheel, ""}, {'w', ""}, {' ', ""}, {'q'}});
    ExplorerFlow flow(screen, plot_zero_start());
    flow.run();
    ASSERT_EQ(screen.texts.size(), 3u);
    EXPECT_EQ(screen.texts[0], key_help_lines());
    std::string shown;
    for (const std::string& line : screen.texts[2])
        shown += (shown.empty() ? "" : " ") + line;
    EXPECT_EQ(shown, render_command(by_state({}), size, "korvane-view.png"));
}

// The command is read and then left for the next thing to do: the key that takes it away acts
// too, but Escape, which only takes it away.
TEST(ExplorerFlowOnThreads, AKeyTakesTheCommandAwayAndActs)
{
    ScriptedScreen screen({{'w'}, {'+', ""}, {'w'}, {key_escape, ""}, {'w'}, {key_left, ""}, {'q'}});
    ExplorerFlow flow(screen, plot_zero_start());
    const std::string command = flow.run();
    EXPECT_EQ(screen.texts.size(), 3u);
    EXPECT_EQ(command, render_command(by_state({Command::zoom_in, Command::pan_left}), size, "korvane-view.png"));
}

TEST(ExplorerFlowOnThreads, SaveWritesThePictureUnderANewName)
{
    namespace fs = std::filesystem;
    const fs::path folder = testing::make_scratch_folder("korvane-explore");
    ASSERT_FALSE(folder.empty());
    const fs::path was = fs::current_path();
    fs::current_path(folder);
    ScriptedScreen screen({{'s', ""}, {'+'}, {'s'}, {'q'}});
    ExplorerFlow flow(screen, plot_zero_start());
    flow.run();
    fs::current_path(was);

    const std::vector<uint8_t> first = testing::read_png_file((folder / "korvane-0001.png").string()).pixels;
    const std::vector<uint8_t> second = testing::read_png_file((folder / "korvane-0002.png").string()).pixels;
    EXPECT_EQ(first, rendered(by_state({})));
    EXPECT_EQ(second, rendered(by_state({Command::zoom_in})));
    EXPECT_NE(screen.last_status.find("saved korvane-0002.png"), std::string::npos) << screen.last_status;
    fs::remove_all(folder);
}

}  // namespace
}  // namespace korvane
