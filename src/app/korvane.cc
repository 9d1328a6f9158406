// korvane: the interactive program, from its title page to its run report.

#include <unistd.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "control/program_exit.hh"
#include "files/write_all.hh"
#include "flow/program_flow.hh"
#include "platform/open_platform.hh"

namespace korvane {
namespace {

constexpr std::string_view usage =
    "usage: korvane [-h | --help | --version]\n"
    "Plots the Mandelbrot set by following its contour lines, or by a complete scan, from a\n"
    "title page where the plot is chosen to a report of the run. In a terminal the picture\n"
    "fills the window; otherwise the keys come from standard input and the pages and the\n"
    "report go to standard output.\n"
    "\n"
    "  -h, --help   show this text\n"
    "  --version    show the version\n"
    "\n"
    "KORVANE_GRAPHICS=sixel, kitty or symbols sets how a terminal shows the picture.\n";

// What the arguments ask for. A new flag is a member here and a line in the table below.
struct Arguments {
    bool help = false;
    bool version = false;
};

struct Flag {
    std::string_view name;
    bool Arguments::*wanted;
};

constexpr std::array flags{
    Flag{"-h", &Arguments::help},
    Flag{"--help", &Arguments::help},
    Flag{"--version", &Arguments::version},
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

}  // namespace
}  // namespace korvane

int main(int argc, char** argv)
{
    using namespace korvane;
    // Read before anything touches the terminal, so that a refused argument leaves it as it was.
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
        return print(usage);
    if (arguments.version)
        return print("korvane 1.1\n");

    const auto platform = open_platform();
    try {
        ProgramFlow flow(*platform);
        flow.run();
    } catch (const ProgramExit& exit) {
        return exit.status;
    }
}
