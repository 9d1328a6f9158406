// Writes the golden table again from the current code: every case line of the table named
// gets its figures anew; a line of only the case columns is a new case and gets them too;
// comments stay. Meant for new cases: the classic figures never move.
//
//   build/tests/golden_plots_table tests/data/golden_plots.txt > new && mv new tests/data/golden_plots.txt

#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

#include "app/golden_plots.hh"

int main(int argc, char** argv)
{
    using namespace korvane::golden;
    if (argc != 2) {
        std::fprintf(stderr, "usage: golden_plots_table TABLE\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "golden_plots_table: cannot read %s\n", argv[1]);
        return 1;
    }
    try {
        for (std::string text; std::getline(in, text);) {
            if (!is_case_line(text)) {
                std::cout << text << '\n';
                continue;
            }
            const Case c = read_case(text);
            std::cout << format_line(Line{c, run(c, 1, false)}) << '\n';
        }
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "golden_plots_table: %s\n", error.what());
        return 1;
    }
    std::cout.flush();
    return std::cout ? 0 : 1;
}
