// korvane-render's table of flags, through what reads it: the parsing, --help, and the
// explorer's share of it.

#include "app/render_options.hh"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace korvane {
namespace {

// Splits on white space alone, as no shell is involved: quotes mean nothing here, so no argument
// in these tests can hold a blank. Runs of blanks and a leading blank give no empty words, and
// empty text gives no words at all.
std::vector<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> split;
    for (std::string word; in >> word;)
        split.push_back(word);
    return split;
}

// Puts a blank before each part that isn't empty, so a flag without a value or companions leaves
// no gap: {"--threads", "64", "--scan"} gives " --threads 64 --scan" and {"--scan", "", ""} gives
// " --scan". The leading blank does no harm because words() drops it.
std::string joined(std::initializer_list<std::string> parts)
{
    std::string text;
    for (const std::string& part : parts)
        text += part.empty() ? "" : " " + part;
    return text;
}

// The long names of the flags that --help lists.
std::set<std::string> usage_flags()
{
    std::set<std::string> names;
    std::istringstream usage(render_usage());
    // A flag's line starts with two blanks and a dash, and its name runs from column 2 to the next
    // blank or comma. If neither follows, npos - 2 is still longer than the line and substr()
    // stops at its end. The name listed first is the one kept, so the usage has to put a long name
    // before its short one.
    for (std::string line; std::getline(usage, line);)
        if (line.starts_with("  -"))
            names.insert(line.substr(2, line.find_first_of(" ,", 2) - 2));
    return names;
}

// Each flag with a good value, the flags that it needs beside it, and what it sets.
struct Taken {
    std::string flag;
    std::string value;  // none for a flag that takes none
    // Goes after the flag in one form and before it in the other, so it must not hold the flag
    // itself: the parser would refuse that as given twice.
    std::string beside;
    // A plain function pointer is enough because the lambdas in the table capture nothing. Each
    // looks only at what its own flag sets, not at what the flags beside it do.
    bool (*sets)(const RenderOptions&);
};

// The tests of the usage, of good values, of repeated or missing values and of the explorer all
// walk this table, so a new flag in the usage needs a row here. Several values sit at the top of
// their range, such as 64 threads, 255 bands and 1073741824 iterations, and
// ABadValueIsRefusedWithWhatIsAllowed tries the next number up.
const Taken taken[] = {
    {"--plot", "13", "", [](const RenderOptions& o) { return o.plot == 13 && o.plot_given && !o.all_plots; }},
    {"--max-iter", "1073741824", "", [](const RenderOptions& o) { return o.max_iter == 1073741824; }},
    {"--scan", "", "", [](const RenderOptions& o) { return o.scan; }},
    {"--logged", "", "", [](const RenderOptions& o) { return o.logged; }},
    {"--ega", "", "", [](const RenderOptions& o) { return o.ega; }},
    {"--png", "out.png", "", [](const RenderOptions& o) { return o.png == "out.png"; }},
    {"--counts", "-", "--size 320x200 --png p.png", [](const RenderOptions& o) { return o.counts == "-"; }},
    {"--json", "", "", [](const RenderOptions& o) { return o.json; }},
    {"--threads", "64", "--scan", [](const RenderOptions& o) { return o.threads == 64 && o.threads_given; }},
    {"--cycle-check", "", "", [](const RenderOptions& o) { return o.cycle_check; }},
    {"--compare", "", "--plot all", [](const RenderOptions& o) { return o.compare && o.all_plots; }},
    {"--diff-png", "-", "--compare", [](const RenderOptions& o) { return o.diff_png == "-"; }},
    {"--size", "320x200", "", [](const RenderOptions& o) { return o.free.size.has_value(); }},
    {"--window", "-2,1,-1,1", "", [](const RenderOptions& o) { return o.free.window.has_value(); }},
    {"--center", "-0.5,0", "--span 3", [](const RenderOptions& o) { return o.free.center.has_value(); }},
    {"--span", "3", "--center -0.5,0", [](const RenderOptions& o) { return o.free.span == 3.0L; }},
    {"--julia", "-0.8,0.156", "", [](const RenderOptions& o) { return o.free.julia.has_value(); }},
    {"--bands", "255", "", [](const RenderOptions& o) { return o.free.bands == 255; }},
    {"--palette", "fire", "", [](const RenderOptions& o) { return o.free.palette && o.free.palette->name == "fire"; }},
    {"--supersample", "4", "", [](const RenderOptions& o) { return o.free.supersample == 4u; }},
    {"--rows", "0:200", "--size 320x200",
     [](const RenderOptions& o) { return o.rows && o.rows->first == 0 && o.rows->second == 200; }},
    {"--join", "out.png", "a.png b.png",
     [](const RenderOptions& o) { return o.join == "out.png" && o.parts == words("a.png b.png"); }},
    {"--help", "", "", [](const RenderOptions& o) { return o.help; }},
    {"--version", "", "", [](const RenderOptions& o) { return o.version; }},
};

TEST(RenderOptions, EveryFlagOfTheUsageIsInTheTableOfCases)
{
    std::set<std::string> cases;
    for (const Taken& c : taken)
        cases.insert(c.flag);
    // Comparing the sets fails both ways: for a flag in the usage without a row in the table, and
    // for a row whose flag the usage doesn't list. A second row for the same flag would go
    // unnoticed, since a set keeps one.
    EXPECT_EQ(cases, usage_flags());
}

// A value follows its flag as the next argument or after '='.
TEST(RenderOptions, EachFlagTakesAGoodValue)
{
    for (const Taken& c : taken) {
        // The two forms differ in order as well as in how the value is joined: "--threads 64
        // --scan" and then "--scan --threads=64". For --join the second form is "a.png b.png
        // --join=out.png", so the parts are accepted ahead of the flag too.
        std::vector<std::string> forms{joined({c.flag, c.value, c.beside})};
        if (!c.value.empty())
            forms.push_back(joined({c.beside, c.flag + "=" + c.value}));
        for (const std::string& arguments : forms) {
            const ParsedOptions parsed = parse_render_options(words(arguments));
            EXPECT_EQ(parsed.error, "") << arguments;
            EXPECT_TRUE(c.sets(parsed.options)) << arguments;
        }
    }
}

TEST(RenderOptions, EachFlagIsRefusedTwiceAndWithoutItsValueOrWithOneItTakesNot)
{
    for (const Taken& c : taken) {
        // The flag is written twice with a good value and its companions after it, so the
        // repetition is the only thing wrong. --help and --version are no exception, although they
        // are otherwise answered whatever goes with them.
        const std::string given = joined({c.flag, c.value});
        EXPECT_EQ(parse_render_options(words(joined({given, given, c.beside}))).error,
                  c.flag + " given more than once");
        // The faulty flag goes last, after its companions, so that no word follows it. In
        // "--threads --scan" the parser could take --scan for the value, and the error would be
        // another one.
        const std::string wrong = c.value.empty() ? c.flag + "=yes" : c.flag;
        EXPECT_EQ(parse_render_options(words(joined({c.beside, wrong}))).error,
                  c.flag + (c.value.empty() ? " takes no value" : " needs a value"))
            << wrong;
    }
}

// --help and --version are answered, and a short name is its long one.
TEST(RenderOptions, HelpAndVersionAreAnsweredWhateverFlagsGoWithThem)
{
    // Without --help or --version these would be refused: --plot all needs --compare, --compare
    // doesn't go with --scan, and --join needs parts. An empty error shows that the rules between
    // flags are not applied once either is given.
    for (const char* arguments : {"-h", "--help --plot all", "--version --compare --scan", "-h --join out.png"}) {
        const ParsedOptions parsed = parse_render_options(words(arguments));
        EXPECT_EQ(parsed.error, "") << arguments;
        EXPECT_TRUE(parsed.options.help || parsed.options.version) << arguments;
    }
    // Repetition is still an error beside --help. The short and the long name count as one flag,
    // and the message uses the long name.
    EXPECT_EQ(parse_render_options(words("-h --help")).error, "--help given more than once");
}

// The arguments are split by words(), and the error is the full text expected, so a change of
// wording in the parser has to be made here too.
struct Refused {
    const char* arguments;
    const char* error;
};

// EXPECT_EQ rather than ASSERT_EQ lets the remaining cases run after one fails, and the arguments
// printed with a failure tell which case it was.
void expect_refused(std::initializer_list<Refused> cases)
{
    for (const Refused& c : cases)
        EXPECT_EQ(parse_render_options(words(c.arguments)).error, c.error) << c.arguments;
}

// Each message quotes the value as it was typed and then says what is allowed. A bad value is
// reported ahead of the rules between flags: "--plot 35" and "--size 10x10 --rows 0:65536" get the
// range of the value, not a word about other flags or about the picture's 10 rows.
TEST(RenderOptions, ABadValueIsRefusedWithWhatIsAllowed)
{
    // Only the first '=' parts a flag from its value, so --plot=3=4 has the value "3=4". A sign or
    // a hexadecimal prefix makes a number invalid. "--png=" has a value, but an empty one, and
    // gets a different message from a --png with nothing after it. A word that looks like a flag
    // is not taken as a file name, or "--png --json" would write a file called --json; a lone "-"
    // stays allowed and means standard output.
    expect_refused({
        {"--plot 35", "--plot '35' is not a plot number 0..34 (or all, with --compare)"},
        {"--plot=3=4", "--plot '3=4' is not a plot number 0..34 (or all, with --compare)"},
        {"--plot +3", "--plot '+3' is not a plot number 0..34 (or all, with --compare)"},
        {"--max-iter 0", "--max-iter '0' is not a whole number 1..131072 (1..1073741824 for free views)"},
        {"--max-iter 1073741825",
         "--max-iter '1073741825' is not a whole number 1..131072 (1..1073741824 for free views)"},
        {"--threads 65 --scan", "--threads '65' is not a whole number 1..64"},
        {"--png=", "--png needs a file name"},
        {"--png --json",
         "--png '--json' is a flag, not a file name: give --png its file (./--json names a file of that name)"},
        {"--compare --diff-png --json",
         "--diff-png '--json' is a flag, not a file name: give --diff-png its file (./--json names a file of that "
         "name)"},
        {"--join --json a.png",
         "--join '--json' is a flag, not a file name: give --join its file (./--json names a file of that name)"},
        {"--size 0x10", "--size '0x10' is not WxH with each side 1..65535"},
        {"--window 1,0,0,1", "--window '1,0,0,1': the window's minimum must lie below its maximum on both axes"},
        {"--center 0 --span 1", "--center '0' is not two finite numbers RE,IM"},
        {"--center 0,0 --span 0", "--span '0' is not a finite number above 0"},
        {"--julia 0", "--julia '0' is not two finite numbers RE,IM"},
        {"--bands 1", "--bands '1' is not a whole number 2..255"},
        {"--supersample 5", "--supersample '5' is not a whole number 2..4"},
        {"--size 10x10 --rows 5:3", "--rows '5:3' is not FROM:TO, whole numbers with FROM < TO <= 65535"},
        {"--size 10x10 --rows 0:65536", "--rows '0:65536' is not FROM:TO, whole numbers with FROM < TO <= 65535"},
    });
}

TEST(RenderOptions, AnUnknownArgumentIsNamed)
{
    // Names are case-sensitive, and short ones can't be run together: -hv is not -h and -v. A bare
    // word is accepted only as a part for --join. In "--plot 3 extra" the 3 belongs to --plot, so
    // the first word left over is the one named.
    expect_refused({
        {"--frobnicate", "unknown argument '--frobnicate' (see --help)"},
        {"--Plot 3", "unknown argument '--Plot' (see --help)"},
        {"-p", "unknown argument '-p' (see --help)"},
        {"-hv", "unknown argument '-hv' (see --help)"},
        {"extra", "unknown argument 'extra' (see --help)"},
        {"--plot 3 extra", "unknown argument 'extra' (see --help)"},
    });
}

// Every value here is good by itself, so the refusal comes from the rules between flags, which the
// parser can check only once it has read all the arguments.
TEST(RenderOptions, FlagsThatDoNotGoTogetherAreRefused)
{
    // Where a case breaks two rules, the message expected also fixes which is checked first:
    // "--compare --png - --diff-png -" is told about standard output, not that --png doesn't go
    // with --compare. The end of --rows is exclusive, so 0:200 fits a picture of 200 rows in the
    // table of cases, while 0:11 goes past one of 10. The limit of 127 bands holds with
    // --diff-png; --bands alone may go to 255.
    expect_refused({
        {"--compare --png - --diff-png -", "--png - and --diff-png - cannot both go to standard output"},
        {"--plot all", "--plot all needs --compare"},
        {"--diff-png d.png", "--diff-png needs --compare"},
        {"--compare --plot all --diff-png d.png", "--diff-png needs a single plot, not --plot all"},
        {"--compare --scan", "--compare runs the complete scan itself; leave out --scan"},
        {"--compare --supersample 2", "--compare compares the traced pictures; leave out --supersample"},
        {"--compare --png p.png", "--png shows one plot; with --compare use --diff-png"},
        {"--compare --bands 128 --diff-png d.png", "--diff-png shows at most 127 bands"},
        {"--plot 3 --rows 0:10", "--rows is for free views: give --size, --window, --center or --julia"},
        {"--size 10x10 --rows 0:5 --compare", "--rows makes a band of a picture; leave out --compare"},
        {"--size 10x10 --rows 0:11", "--rows 0:11 goes past the picture's 10 rows"},
        {"--size 10x10 --png - --counts -", "--png - and --counts - cannot both go to standard output"},
        {"--plot 3 --counts c.npy", "--counts is for free views: give --size, --window, --center or --julia"},
        {"--size 10x10 --compare --counts c.npy", "--counts holds one plot's counts; leave out --compare"},
        {"--threads 2", "--threads applies to the complete scan: add --scan or --compare"},
        {"--join out.png a.png --scan", "--join takes OUT and the parts alone, no other flag"},
        {"--join out.png", "--join needs the parts to join after OUT"},
        {"--window -2,1,-1,1 --center 0,0 --span 1", "--window and --center both give the window: choose one"},
        {"--span 1", "--center and --span go together"},
        {"--plot 3 --window -2,1,-1,1", "--plot gives a preset's window: leave it out with --window or --center"},
        {"--size 10x10 --ega", "--ega is the classic 640x350 screen; a free view takes --size"},
        {"--compare --plot all --size 10x10", "--plot all compares the classic plots; leave out the free view's flags"},
    });
}

// The explorer reads the view and colour flags of the same table, each as korvane-render
// reads it, and refuses the others; what must hold between them is its own to check.
TEST(RenderOptions, TheExplorerTakesTheViewFlagsAndRefusesTheOthers)
{
    std::set<std::string> explored;
    // Words that don't start with "--", such as the names of values, are skipped, and a trailing
    // comma is cut off. Without a comma find() gives npos and the whole word is kept.
    for (const std::string& word : words(explore_flag_names()))
        if (word.starts_with("--"))
            explored.insert(word.substr(0, word.find(',')));
    // An empty set would send every flag to the branch for refused ones and bury the cause under a
    // failure for each view flag.
    ASSERT_FALSE(explored.empty());
    for (const Taken& c : taken) {
        const std::string given = joined({c.flag, c.value});
        const bool explorers = explored.contains(c.flag);
        // Companions are added only for a flag that the explorer takes. A refused flag stands
        // alone, so the message can be about nothing else.
        const ParsedOptions parsed = parse_explore_flags(words(explorers ? joined({given, c.beside}) : given));
        if (explorers) {
            EXPECT_EQ(parsed.error, "") << given;
            EXPECT_TRUE(c.sets(parsed.options)) << given;
        } else {
            EXPECT_EQ(parsed.error,
                      c.flag + " makes no sense with --explore, which takes the view and colour flags alone");
        }
    }
    // The explorer's parsing reports a repeated flag or a missing value in the same words as
    // parse_render_options(), but its message for an unknown argument adds "with --explore".
    EXPECT_EQ(parse_explore_flags(words("--scan --scan")).error, "--scan given more than once");
    EXPECT_EQ(parse_explore_flags(words("--plot")).error, "--plot needs a value");
    EXPECT_EQ(parse_explore_flags(words("--frobnicate")).error,
              "unknown argument '--frobnicate' with --explore (see --help)");
    EXPECT_EQ(parse_explore_flags(words("extra")).error, "unknown argument 'extra' with --explore (see --help)");
    // No --span is needed here, whereas parse_render_options() insists that --center and --span go
    // together: this function leaves such rules to its caller.
    EXPECT_EQ(parse_explore_flags(words("--center 0,0")).error, "");
}

}  // namespace
}  // namespace korvane
