/*
 * Turns the command line into one request or one refusal, and prints nothing itself. A search for
 * --explore comes first and, where it applies, passes the other arguments on unchecked, for the
 * explorer's own parser to judge. Otherwise each argument must match a row of the flag table, and
 * the flags gathered that way are ranked into a single request. The usage text takes the
 * explorer's part from explore_usage.
 */
#include "app/korvane_arguments.hh"

#include <algorithm>
#include <array>
#include <string_view>

#include "app/explore_options.hh"

namespace korvane {

namespace {

// What the flags ask for. A new flag is a member here and a line in the table below.
struct Wanted {
    bool help = false;
    bool version = false;
    bool explore = false;  // here only beside --help, which it leaves to show the usage
};

struct Flag {
    std::string_view name;
    bool Wanted::*wanted;
};

constexpr std::array flags{
    Flag{"-h", &Wanted::help},
    Flag{"--help", &Wanted::help},
    Flag{"--version", &Wanted::version},
    Flag{"--explore", &Wanted::explore},
};

}  // namespace

KorvaneArguments read_korvane_arguments(const std::vector<std::string>& arguments)
{
    using Asked = KorvaneArguments::Asked;
    KorvaneArguments read;
    if (const auto at = std::ranges::find(arguments, "--explore"); at != arguments.end()) {
        std::vector<std::string> rest(arguments.begin(), at);
        // Only the first --explore is taken out; a second one stays among the arguments handed on.
        rest.insert(rest.end(), at + 1, arguments.end());
        if (std::ranges::find(rest, "--help") == rest.end() && std::ranges::find(rest, "-h") == rest.end()) {
            read.asked = Asked::explore;
            read.explore = rest;
            return read;
        }
    }
    Wanted wanted;
    for (const std::string& argument : arguments) {
        const auto flag = std::ranges::find(flags, argument, &Flag::name);
        if (flag == flags.end()) {
            read.error = "unknown argument '" + argument + "' (see --help)";
            return read;
        }
        // The row's member pointer picks the bool to set, so a repeated flag, or -h beside --help,
        // changes nothing.
        wanted.*flag->wanted = true;
    }
    // Help outranks version, so "--version --help" shows the usage; no arguments at all leave both
    // false and give the classic program.
    read.asked = wanted.help ? Asked::help : wanted.version ? Asked::version : Asked::classic;
    return read;
}

std::string korvane_usage()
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

}  // namespace korvane
