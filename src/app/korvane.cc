// korvane: the interactive program, from its title page to its run report.

#include "control/program_exit.hh"
#include "flow/program_flow.hh"
#include "platform/open_platform.hh"

int main()
{
    using namespace korvane;
    const auto platform = open_platform();
    try {
        ProgramFlow flow(*platform);
        flow.run();
    } catch (const ProgramExit& exit) {
        return exit.status;
    }
}
