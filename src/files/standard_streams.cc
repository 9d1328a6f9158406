/*
 * Asks isatty about standard error; a failure, such as a closed descriptor, counts as no.
 */
#include "files/standard_streams.hh"

#include <unistd.h>

namespace korvane {

bool standard_error_is_terminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

}  // namespace korvane
