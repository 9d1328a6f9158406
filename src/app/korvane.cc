// korvane: the interactive program, from its title page to its run report; with --explore,
// the explorer.

#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/explore_options.hh"
#include "app/korvane_arguments.hh"
#include "app/korvane_signals.hh"
#include "control/program_exit.hh"
#include "explore/explorer_flow.hh"
#include "files/write_all.hh"
#include "flow/program_flow.hh"
#include "platform/open_platform.hh"

namespace korvane {
namespace {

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
    const KorvaneArguments arguments = read_korvane_arguments(std::vector<std::string>(argv + 1, argv + argc));
    using Asked = KorvaneArguments::Asked;
    if (!arguments.error.empty()) {
        complain(arguments.error);
        return 2;
    }
    if (arguments.asked == Asked::explore)
        return explore(arguments.explore);
    if (arguments.asked == Asked::help)
        return print(korvane_usage());
    if (arguments.asked == Asked::version)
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
