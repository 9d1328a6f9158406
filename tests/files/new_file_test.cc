/*
 * Checks that write_new_file() saves under the next free numbered name in the current folder,
 * reports a failure in the NewFile it returns, and leaves no stray files. The fixture makes a
 * scratch folder the process's working folder for each test, so the bare names used here lie in
 * it, and goes back to the old one afterwards.
 */
#include "files/new_file.hh"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/scratch_folder.hh"

namespace korvane {
namespace {

namespace fs = std::filesystem;

using testing::file_contents;

class InAFolderOfItsOwn : public testing::InScratchFolder {
protected:
    InAFolderOfItsOwn() : InScratchFolder("korvane-new-file") {}
    void SetUp() override
    {
        InScratchFolder::SetUp();
        // A fatal failure in the base's SetUp returns only from that function; without this check
        // the set-up would go on and change folder.
        ASSERT_FALSE(HasFatalFailure());
        m_was = fs::current_path();
        fs::current_path(m_folder);
    }
    void TearDown() override
    {
        // The working folder belongs to the whole process, so it is put back for the base's
        // teardown and the tests that follow.
        fs::current_path(m_was);
        InScratchFolder::TearDown();
    }
    static NewFile write(const std::string& text)
    {
        return write_new_file("view", ".png", {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    }

    fs::path m_was;
};

TEST_F(InAFolderOfItsOwn, EachFileTakesTheNextFreeNameAndNothingIsOverwritten)
{
    // Leaves a gap below the taken number: the first save gets 0001, the second has to step over
    // 0002 to 0003.
    std::ofstream("view-0002.png") << "mine";
    const NewFile first = write("one");
    const NewFile second = write("two");
    EXPECT_EQ(first.name, "view-0001.png");
    EXPECT_EQ(second.name, "view-0003.png");
    EXPECT_EQ(first.error + second.error, "");
    EXPECT_EQ(file_contents("view-0001.png"), "one");
    EXPECT_EQ(file_contents("view-0002.png"), "mine");
    EXPECT_EQ(file_contents("view-0003.png"), "two");
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_folder))
        ++files;
    EXPECT_EQ(files, 3u) << "no temporary file is left";
}

// The file is written where no other process can know the name of: one that planted a file
// under a name made of the pid, as a stale one would be, stops no save.
TEST_F(InAFolderOfItsOwn, AFilePlantedUnderAGuessableNameStopsNothing)
{
    const std::string pid = std::to_string(::getpid());
    for (const std::string& planted : {".view-" + pid + ".tmp", ".korvane-" + pid + ".tmp"})
        std::ofstream(planted) << "planted";
    const NewFile file = write("one");
    EXPECT_EQ(file.error, "");
    EXPECT_EQ(file_contents("view-0001.png"), "one");
    EXPECT_EQ(file_contents(".view-" + pid + ".tmp"), "planted");
}

TEST_F(InAFolderOfItsOwn, AFolderThatCannotBeWrittenLeavesNothing)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes anywhere";
    // Listing and entering the folder stay allowed, creating an entry does not. These bits do not
    // hold root back, hence the skip above.
    fs::permissions(m_folder, fs::perms::owner_read | fs::perms::owner_exec);
    const NewFile refused = write("one");
    fs::permissions(m_folder, fs::perms::owner_all);
    EXPECT_EQ(refused.name, "");
    EXPECT_NE(refused.error.find("cannot write"), std::string::npos) << refused.error;
    EXPECT_TRUE(fs::is_empty(m_folder));
}

}  // namespace
}  // namespace korvane
