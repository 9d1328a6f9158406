// How the explorer presents while it traces: the real terminal code on a pty whose other end
// only reads, with the picture shown as sixel, kitty or block symbols. A view that takes some
// seconds is traced once; every present made meanwhile is timed. Prints one JSON object: the
// pace of the frames drawn while the picture grew where they cost under 10 ms, the median and
// the longest cost of one, and the share of the trace's time spent presenting.
//
//   explore_frames KIND COLUMNS ROWS CELL_WIDTH CELL_HEIGHT PLOT MAX_ITER
//   (KIND: sixel, kitty or symbols)

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "explore/explorer_flow.hh"
#include "platform/explore_terminal.hh"

namespace korvane {
namespace {

using Clock = ExploreScreen::Clock;

// Times each present while the status line says the picture is being traced.
class TimedScreen final : public ExploreScreen {
public:
    explicit TimedScreen(ExploreScreen& screen) : m_screen(screen) {}

    ScreenArea picture_area() override { return m_area = m_screen.picture_area(); }
    std::optional<InputEvent> next_event(std::chrono::milliseconds longest) override
    {
        return m_screen.next_event(longest);
    }
    void wake() override { m_screen.wake(); }
    Clock::time_point present(const IndexedImage& picture, const std::vector<std::string>& status,
                              bool at_once) override
    {
        const Clock::time_point start = Clock::now();
        const Clock::time_point next = m_screen.present(picture, status, at_once);
        const Clock::time_point end = Clock::now();
        const bool tracing = std::ranges::any_of(
            status, [](const std::string& line) { return line.find("tracing") != std::string::npos; });
        if (tracing && !m_first_trace)
            m_first_trace = start;
        if (tracing) {
            presenting += end - start;
            if (next != m_last_next) {
                frame_costs.push_back(end - start);
                frame_starts.push_back(start);
            }
        }
        if (!tracing && m_first_trace && !trace_end)
            trace_end = start;
        m_last_next = next;
        return next;
    }
    void show_text(const std::vector<std::string>& lines) override { m_screen.show_text(lines); }

    std::chrono::duration<double> trace_time() const
    {
        return m_first_trace && trace_end ? *trace_end - *m_first_trace : std::chrono::duration<double>{};
    }

    std::chrono::duration<double> presenting{};
    std::vector<std::chrono::duration<double>> frame_costs;
    std::vector<Clock::time_point> frame_starts;
    std::optional<Clock::time_point> trace_end;
    ScreenArea m_area;

private:
    ExploreScreen& m_screen;
    std::optional<Clock::time_point> m_first_trace;
    Clock::time_point m_last_next;
};

int run(int argc, char** argv)
{
    if (argc != 8) {
        std::fprintf(stderr, "usage: explore_frames KIND COLUMNS ROWS CELL_WIDTH CELL_HEIGHT PLOT MAX_ITER\n");
        return 2;
    }
    ::setenv("KORVANE_GRAPHICS", argv[1], 1);
    const int columns = std::atoi(argv[2]);
    const int rows = std::atoi(argv[3]);
    const int cell_width = std::atoi(argv[4]);
    const int cell_height = std::atoi(argv[5]);
    const auto preset = static_cast<int16_t>(std::atoi(argv[6]));

    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        return 1;
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns),
                 static_cast<unsigned short>(columns * cell_width), static_cast<unsigned short>(rows * cell_height)};
    ::ioctl(slave, TIOCSWINSZ, &size);

    // The terminal's side: everything read and dropped, and q once the picture is whole.
    std::atomic<size_t> bytes{0};
    std::thread reader([&] {
        std::string recent;
        char buffer[65536];
        bool quit_sent = false;
        for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) {
            bytes += static_cast<size_t>(n);
            recent.append(buffer, static_cast<size_t>(n));
            if (!quit_sent && recent.find(" points (") != std::string::npos) {
                quit_sent = ::write(master, "q", 1) == 1;
            }
            if (recent.size() > 4096)
                recent.erase(0, recent.size() - 4096);
        }
    });

    ExploreStart start;
    start.fit = preset_window(preset);
    start.view.max_iter = static_cast<uint32_t>(std::atol(argv[7]));
    start.threads = std::max(1u, std::thread::hardware_concurrency());
    std::optional<ExploreTerminal> terminal(std::in_place, slave, slave);
    TimedScreen timed(*terminal);
    ExplorerFlow(timed, start).run();
    terminal.reset();  // the terminal given back before its end closes
    ::close(slave);
    reader.join();

    std::vector<std::chrono::duration<double>> costs = timed.frame_costs;
    std::sort(costs.begin(), costs.end());
    const double trace = timed.trace_time().count();
    const double median_ms = costs.empty() ? 0 : 1000 * costs[costs.size() / 2].count();
    const double longest_ms = costs.empty() ? 0 : 1000 * costs.back().count();
    // The pace where frames are cheap: frames a second, from the mean time to the next frame
    // after each frame that cost under 10 ms (one that costs more is followed later, so that
    // presenting stays within a tenth of the time).
    const std::vector<Clock::time_point>& starts = timed.frame_starts;
    double cheap_gaps = 0;
    size_t cheap = 0;
    for (size_t i = 0; i + 1 < starts.size(); ++i) {
        if (timed.frame_costs[i] < std::chrono::milliseconds{10}) {
            cheap_gaps += std::chrono::duration<double>(starts[i + 1] - starts[i]).count();
            ++cheap;
        }
    }
    const double rate = cheap_gaps > 0 ? static_cast<double>(cheap) / cheap_gaps : 0;
    std::printf("{\"kind\": \"%s\", \"picture\": \"%dx%d\", \"trace_seconds\": %.3f, \"frames\": %zu, "
                "\"frames_per_second\": %.1f, \"frame_ms_median\": %.2f, \"frame_ms_longest\": %.2f, "
                "\"presenting_share\": %.4f, "
                "\"bytes\": %zu}\n",
                argv[1], timed.m_area.picture.width, timed.m_area.picture.height, trace, costs.size(),
                rate, median_ms, longest_ms,
                trace > 0 ? timed.presenting.count() / trace : 0.0, bytes.load());
    return 0;
}

}  // namespace
}  // namespace korvane

int main(int argc, char** argv)
{
    return korvane::run(argc, argv);
}
