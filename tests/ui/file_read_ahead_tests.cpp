#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ui/file_read_ahead.h"

namespace pricelookup::ui {
namespace {

namespace fs = std::filesystem;

// A folder of its own with one file of each kind the library's path may name.
class WebPaneFileReadAhead : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "read-ahead-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        std::ofstream(folder / "library.so") << std::string(1 << 20, 'x');
        std::ofstream(folder / "empty.so");
        fs::create_directory(folder / "folder.so");
        ASSERT_EQ(::mkfifo((folder / "fifo.so").c_str(), 0600), 0);
        fs::create_symlink(folder / "library.so", folder / "link.so");
        fs::create_symlink(folder / "gone.so", folder / "dangling.so");
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
};

struct Case {
    const char* name;
    const char* file;  // in the folder; empty: the empty path
    bool read_ahead;
};

// Only a regular file is read ahead; anything else is passed over without a word, and a
// FIFO without a writer does not hold the event loop.
TEST_F(WebPaneFileReadAhead, ReadsRegularFilesAndPassesOverTheRestQuietly) {
    const Case cases[] = {
        {"a library", "library.so", true},
        {"an empty file", "empty.so", true},
        {"a link to a library", "link.so", true},
        {"a missing library", "missing.so", false},
        {"a link to nothing", "dangling.so", false},
        {"a folder", "folder.so", false},
        {"a FIFO", "fifo.so", false},
        {"the empty path", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = *c.file == '\0' ? std::string() : (folder / c.file).string();
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        const bool read = read_file_ahead(file);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(read, c.read_ahead);
        EXPECT_EQ(err, "");
        EXPECT_EQ(out, "");
    }
}

TEST_F(WebPaneFileReadAhead, AnUnreadableFileIsPassedOver) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    fs::permissions(folder / "library.so", fs::perms::none);
    EXPECT_FALSE(read_file_ahead((folder / "library.so").string()));
}

}  // namespace
}  // namespace pricelookup::ui
