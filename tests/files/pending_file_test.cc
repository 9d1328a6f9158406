#include "files/pending_file.hh"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/scratch_folder.hh"

namespace korvane {
namespace {

namespace fs = std::filesystem;

using testing::file_contents;

// A file replaced in a folder of its own, so that whatever is left beside it shows.
class ReplacingAFile : public testing::InScratchFolder {
protected:
    ReplacingAFile() : InScratchFolder("korvane-pending-file") {}
    void SetUp() override
    {
        InScratchFolder::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        std::ofstream(m_folder / "p.png") << "old";
    }

    std::string open_and_write(PendingFile& file) const
    {
        if (std::string error = file.open((m_folder / "p.png").string()); !error.empty())
            return error;
        const std::string text = "new";
        return file.write({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    }
    size_t entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(m_folder), {})); }
};

TEST_F(ReplacingAFile, TheNameHoldsTheNewFileAndNothingElseIsLeft)
{
    PendingFile file;
    ASSERT_EQ(open_and_write(file), "");
    EXPECT_EQ(file_contents(m_folder / "p.png"), "old") << "the old file stays until the commit";
    ASSERT_EQ(file.commit(), "");
    EXPECT_EQ(file_contents(m_folder / "p.png"), "new");
    EXPECT_EQ(entries(), 1U);
}

// Where the file system makes files without names, the new file has none until the commit, so
// that a process killed before it leaves nothing.
TEST_F(ReplacingAFile, TheNewFileHasNoNameUntilTheCommit)
{
    const int unnamed = ::open(m_folder.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (unnamed < 0)
        GTEST_SKIP() << "this file system makes no file without a name";
    ::close(unnamed);
    PendingFile file;
    ASSERT_EQ(open_and_write(file), "");
    EXPECT_EQ(entries(), 1U);
    ASSERT_EQ(file.commit(), "");
    EXPECT_EQ(file_contents(m_folder / "p.png"), "new");
    EXPECT_EQ(entries(), 1U);
}

// A folder that takes the name while the picture is made keeps it, as with a rename, and the
// commit says it failed.
TEST_F(ReplacingAFile, AFolderThatTookTheNameMeanwhileKeepsIt)
{
    PendingFile file;
    ASSERT_EQ(open_and_write(file), "");
    fs::remove(m_folder / "p.png");
    fs::create_directory(m_folder / "p.png");
    EXPECT_NE(file.commit(), "");
    EXPECT_TRUE(fs::is_directory(m_folder / "p.png"));
    EXPECT_EQ(entries(), 1U);
}

}  // namespace
}  // namespace korvane
