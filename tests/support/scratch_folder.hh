#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

namespace korvane::testing {

// A new, empty folder under the system's temporary one, its name from prefix and six
// random characters; empty when none could be made.
std::filesystem::path make_scratch_folder(const std::string& prefix);

// A file's bytes, empty where it cannot be read.
std::string file_contents(const std::filesystem::path& path);

// A test that works in a scratch folder of its own, made before it and removed after it.
class InScratchFolder : public ::testing::Test {
protected:
    explicit InScratchFolder(std::string prefix) : m_prefix(std::move(prefix)) {}
    void SetUp() override
    {
        m_folder = make_scratch_folder(m_prefix);
        ASSERT_FALSE(m_folder.empty());
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::filesystem::path m_folder;

private:
    std::string m_prefix;
};

}  // namespace korvane::testing
