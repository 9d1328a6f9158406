/*
 * Makes a uniquely named temporary folder and reads whole files back as raw bytes.
 */
#include "support/scratch_folder.hh"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace korvane::testing {

std::filesystem::path make_scratch_folder(const std::string& prefix)
{
    std::string name = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the X's inside name itself, so name is the real path only afterwards.
    if (::mkdtemp(name.data()) == nullptr)
        return {};
    return name;
}

std::string file_contents(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace korvane::testing
