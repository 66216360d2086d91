#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "ui/file_read_ahead.h"

namespace pricelookup::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A folder of its own with one file of each kind a library's path may name.
class WebPaneFileReadAhead : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "read-ahead-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        // A real ELF file: this test program.
        fs::copy_file("/proc/self/exe", folder / "library.so");
        std::ofstream(folder / "text.so") << std::string(1 << 20, 'x');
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

// Only a library is read; anything else is passed over without a word, and a FIFO
// without a writer does not hold the reader.
TEST_F(WebPaneFileReadAhead, ReadsRegularFilesAndPassesOverTheRestQuietly) {
    const Case cases[] = {
        {"a library", "library.so", true},
        {"an empty file", "empty.so", false},
        {"a file that is no library", "text.so", false},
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
        const std::atomic<bool> stop{false};
        const bool read = read_library_ahead(file, stop);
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
    const std::atomic<bool> stop{false};
    EXPECT_FALSE(read_library_ahead((folder / "library.so").string(), stop));
}

TEST_F(WebPaneFileReadAhead, AStoppedReadIsNotReadToItsEnd) {
    const std::atomic<bool> stop{true};
    EXPECT_FALSE(read_library_ahead((folder / "library.so").string(), stop));
}

// The reader reads what it was given, in order, on its thread, and says when all is
// read; it finishes only once closed, and one destroyed before then stops.
TEST_F(WebPaneFileReadAhead, TheReaderFinishesOnceClosedAndEveryFileIsRead) {
    FileReadAhead reader;
    for (const char* file : {"library.so", "missing.so", "fifo.so", "empty.so"}) {
        reader.add((folder / file).string());
    }
    const auto wait_for = [](const std::function<bool()>& done) {
        for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(10ms);
        return done();
    };
    ASSERT_TRUE(wait_for([&] { return reader.files_read() == 1; }));
    EXPECT_FALSE(reader.finished()) << "more files may come";
    reader.add((folder / "link.so").string());
    reader.close();
    ASSERT_TRUE(wait_for([&] { return reader.finished(); }));
    EXPECT_EQ(reader.files_read(), 2u);

    FileReadAhead never_closed;
    never_closed.add((folder / "library.so").string());
}

}  // namespace
}  // namespace pricelookup::ui
