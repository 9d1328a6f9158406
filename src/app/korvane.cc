// korvane: the interactive program, from its title page to its run report; with --explore,
// the explorer.

#include <unistd.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "app/explore_options.hh"
#include "app/korvane_signals.hh"
#include "control/program_exit.hh"
#include "explore/explorer_flow.hh"
#include "files/write_all.hh"
#include "flow/program_flow.hh"
#include "platform/open_platform.hh"

namespace korvane {
namespace {

std::string usage()
{
    return "usage: korvane [-h | --help | --version | --explore [view flags]]\n"
           "Plots the Mandelbrot set by following its contour lines, or by a complete scan, from a\n"
           "title page where the plot is chosen to a report of the run. In a terminal the picture\n"
           "fills the window; otherwise the keys come from standard input and the pages and the\n"
           "report go to standard output.\n"
           "\n"
           "  -h, --help   show this text\n"
           "  --version    show the version\n" +
           explore_usage() +
           "\n"
           "KORVANE_GRAPHICS=sixel, kitty or symbols sets how a terminal shows the picture.\n";
}

// What the arguments ask for. A new flag is a member here and a line in the table below.
struct Arguments {
    bool help = false;
    bool version = false;
    bool explore = false;  // here only beside --help, which it leaves to show the usage
};

struct Flag {
    std::string_view name;
    bool Arguments::*wanted;
};

constexpr std::array flags{
    Flag{"-h", &Arguments::help},
    Flag{"--help", &Arguments::help},
    Flag{"--version", &Arguments::version},
    Flag{"--explore", &Arguments::explore},
};

void complain(std::string_view message)
{
    write_all(STDERR_FILENO, "korvane: " + std::string(message) + "\n");
}

// Exit status 0, or 1 with a message when standard output cannot take the text.
int print(std::string_view text)
{
    if (write_all(STDOUT_FILENO, text))
        return 0;
    complain("cannot write to standard output");
    return 1;
}

// The explorer, with the arguments after --explore; it needs a terminal.
int explore(const std::vector<std::string>& arguments)
{
    const ParsedExplore parsed = parse_explore_options(arguments);
    if (!parsed.error.empty()) {
        complain(parsed.error);
        return 2;
    }
    std::string command;
    {
        const auto screen = open_explore_screen();
        if (!screen) {
            complain("--explore needs a terminal: standard input and output must both be one");
            return 2;
        }
        ExplorerFlow flow(*screen, parsed.start);
        command = flow.run();
    }
    // On the normal screen again: the view to render, as the last word.
    return command.empty() ? 0 : print(command + "\n");
}

}  // namespace
}  // namespace korvane

int main(int argc, char** argv)
{
    using namespace korvane;
    answer_korvane_signals();
    // Read before anything touches the terminal, so that a refused argument leaves it as it was.
    const std::vector<std::string> all(argv + 1, argv + argc);
    if (const auto at = std::ranges::find(all, "--explore"); at != all.end()) {
        std::vector<std::string> rest(all.begin(), at);
        rest.insert(rest.end(), at + 1, all.end());
        if (std::ranges::find(rest, "--help") == rest.end() && std::ranges::find(rest, "-h") == rest.end())
            return explore(rest);
    }
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const auto flag = std::ranges::find(flags, argument, &Flag::name);
        if (flag == flags.end()) {
            complain("unknown argument '" + std::string(argument) + "' (see --help)");
            return 2;
        }
        arguments.*flag->wanted = true;
    }
    if (arguments.help)
        return print(usage());
    if (arguments.version)
        return print("korvane " KORVANE_VERSION "\n");

    const auto platform = open_platform();
    int status = 0;
    try {
        ProgramFlow flow(*platform);
        flow.run();
    } catch (const ProgramExit& exit) {
        status = exit.status;
    }
    if (platform->output_failed()) {
        complain("cannot write to standard output");
        return 1;
    }
    return status;
}
