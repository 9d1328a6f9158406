#include "app/render_messages.hh"

#include <cstdio>

#include "base/signal_actions.hh"

namespace korvane {

void complain(const std::string& message)
{
    // A run that a signal stopped ends as the signal says, without a word for what it cut short.
    if (stopped_by_signal() == 0)
        std::fprintf(stderr, "korvane-render: %s\n", message.c_str());
}

bool print(const std::string& text, bool to_standard_error)
{
    FILE* stream = to_standard_error ? stderr : stdout;
    std::fwrite(text.data(), 1, text.size(), stream);
    // Flushing first brings out errors that buffering would hide until exit.
    if (std::fflush(stream) != 0 || std::ferror(stream)) {
        complain(to_standard_error ? "cannot write to standard error" : "cannot write to standard output");
        return false;
    }
    return true;
}

}  // namespace korvane
