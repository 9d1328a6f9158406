#include "app/program_messages.hh"

#include <unistd.h>

#include <string>

#include "base/signal_actions.hh"
#include "files/write_all.hh"

namespace korvane {

namespace {

const char* program_name = "korvane";

}  // namespace

void name_program(const char* name)
{
    program_name = name;
}

void complain(std::string_view message)
{
    // A run that a signal stopped ends as the signal says, without a word for what it cut short.
    if (stopped_by_signal() == 0)
        write_all(STDERR_FILENO, std::string(program_name) + ": " + std::string(message) + "\n");
}

bool print(std::string_view text, bool to_standard_error)
{
    if (write_all(to_standard_error ? STDERR_FILENO : STDOUT_FILENO, text))
        return true;
    complain(to_standard_error ? "cannot write to standard error" : "cannot write to standard output");
    return false;
}

}  // namespace korvane
