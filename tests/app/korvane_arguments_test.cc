#include "app/korvane_arguments.hh"

#include <gtest/gtest.h>

#include <sstream>

namespace korvane {
namespace {

using Asked = KorvaneArguments::Asked;

std::vector<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> split;
    for (std::string word; in >> word;)
        split.push_back(word);
    return split;
}

// --help wins over --version and over --explore; --explore takes the rest, wherever it
// stands, for the explorer to read (and refuse what is not its own).
TEST(KorvaneArguments, EachFlagAsksForWhatItNames)
{
    struct Case {
        const char* arguments;
        Asked asked;
        const char* explore = "";
    };
    const Case cases[] = {
        {"", Asked::classic},
        {"--help", Asked::help},
        {"-h", Asked::help},
        {"--help -h", Asked::help},
        {"--version", Asked::version},
        {"--version --help", Asked::help},
        {"--explore --help", Asked::help},
        {"-h --explore --explore", Asked::help},
        {"--explore", Asked::explore},
        {"--explore --plot 3 --logged", Asked::explore, "--plot 3 --logged"},
        {"--plot 3 --explore --logged", Asked::explore, "--plot 3 --logged"},
        {"--explore --version", Asked::explore, "--version"},
        {"--explore --explore", Asked::explore, "--explore"},
    };
    for (const Case& c : cases) {
        const KorvaneArguments read = read_korvane_arguments(words(c.arguments));
        EXPECT_EQ(read.error, "") << c.arguments;
        EXPECT_EQ(read.asked, c.asked) << c.arguments;
        EXPECT_EQ(read.explore, words(c.explore)) << c.arguments;
    }
}

// Without --explore, or with --help beside it, every argument is one of korvane's own.
TEST(KorvaneArguments, AnyOtherArgumentIsRefused)
{
    struct Case {
        const char* arguments;
        const char* error;
    };
    const Case cases[] = {
        {"--plot", "unknown argument '--plot' (see --help)"},
        {"--help extra", "unknown argument 'extra' (see --help)"},
        {"--explore --help --plot 3", "unknown argument '--plot' (see --help)"},
        {"--version=1", "unknown argument '--version=1' (see --help)"},
        {"--Help", "unknown argument '--Help' (see --help)"},
        {"-hv", "unknown argument '-hv' (see --help)"},
        {"--explore=yes", "unknown argument '--explore=yes' (see --help)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read_korvane_arguments(words(c.arguments)).error, c.error) << c.arguments;
}

// The usage's own flags, those before the explorer's view flags, are the ones taken.
TEST(KorvaneArguments, TheUsageNamesTheFlagsTaken)
{
    std::istringstream usage(korvane_usage());
    std::vector<std::string> named;
    for (std::string line; std::getline(usage, line);)
        if (line.starts_with("  -"))
            for (const std::string& word : words(line.substr(0, line.find("  ", 2))))
                named.push_back(word.substr(0, word.find(',')));
    EXPECT_EQ(named, words("-h --help --version --explore"));
    for (const std::string& flag : named)
        EXPECT_EQ(read_korvane_arguments({flag}).error, "") << flag;
}

}  // namespace
}  // namespace korvane
