// korvane: the interactive program, from its title page to its run report; with --explore,
// the explorer.

#include <string>
#include <vector>

#include "app/explore_options.hh"
#include "app/korvane_arguments.hh"
#include "app/korvane_signals.hh"
#include "app/program_messages.hh"
#include "control/program_exit.hh"
#include "explore/explorer_flow.hh"
#include "flow/program_flow.hh"
#include "platform/open_platform.hh"

namespace korvane {
namespace {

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
    return command.empty() || print(command + "\n") ? 0 : 1;
}

}  // namespace
}  // namespace korvane

int main(int argc, char** argv)
{
    using namespace korvane;
    name_program("korvane");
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
        return print(korvane_usage()) ? 0 : 1;
    if (arguments.asked == Asked::version)
        return print("korvane " KORVANE_VERSION "\n") ? 0 : 1;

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
