#pragma once

#include <filesystem>
#include <string>

namespace korvane::testing {

// A new, empty folder under the system's temporary one, its name from prefix and six
// random characters; empty when none could be made.
std::filesystem::path make_scratch_folder(const std::string& prefix);

// A file's bytes, empty where it cannot be read.
std::string file_contents(const std::filesystem::path& path);

}  // namespace korvane::testing
