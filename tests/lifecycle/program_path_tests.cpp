/*
 * Tests splitting a program path at its last slash and joining the parts back, finding this test
 * binary's own absolute path, and changing the working directory. The WorkingDirectory fixture
 * saves the current directory when built and restores it in TearDown, so a test that moves it
 * leaves later tests where they began.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "gbk/gbk_text.h"
#include "lifecycle/program_path.h"

namespace pricelookup::lifecycle {
namespace {

struct SplitCase {
    const char* name;
    const char* full_path;
    const char* directory;
    const char* file_name;
};

class SplitProgramPath : public ::testing::TestWithParam<SplitCase> {};

// The join is checked only for paths holding a slash. Without one, joining adds a leading
// separator the input lacked: "pricelookup" splits to "" and "pricelookup", which join to
// "/pricelookup".
TEST_P(SplitProgramPath, SplitsAtTheLastSeparator) {
    const ProgramPath path = split_program_path(GetParam().full_path);
    EXPECT_EQ(path.directory, GetParam().directory);
    EXPECT_EQ(path.file_name, GetParam().file_name);
    if (std::string_view(GetParam().full_path).find('/') != std::string_view::npos) {
        EXPECT_EQ(join_program_path(path.directory, path.file_name), GetParam().full_path);
    }
}

// A program in the root gets an empty directory, and a trailing slash gives an empty file name.
// Blanks, dots and GBK bytes are kept as they are.
INSTANTIATE_TEST_SUITE_P(
    Paths, SplitProgramPath,
    ::testing::Values(SplitCase{"usual", "/usr/bin/pricelookup", "/usr/bin", "pricelookup"},
                      SplitCase{"spaces_and_chinese", gbk::text<"/opt/价格 查询/bin/price lookup">,
                                gbk::text<"/opt/价格 查询/bin">, "price lookup"},
                      SplitCase{"in_the_root", "/pricelookup", "", "pricelookup"},
                      SplitCase{"no_separator", "pricelookup", "", "pricelookup"},
                      SplitCase{"dots_in_names", "/opt/app.d/pricelookup.bin", "/opt/app.d",
                                "pricelookup.bin"},
                      SplitCase{"trailing_separator", "/opt/app/", "/opt/app", ""}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

// An empty directory stands for the root, giving exactly one leading slash.
TEST(JoinProgramPath, PutsOneSeparatorBetweenTheParts) {
    EXPECT_EQ(join_program_path("/opt/app", "pricelookup"), "/opt/app/pricelookup");
    EXPECT_EQ(join_program_path("", "pricelookup"), "/pricelookup");
}

// The file name must be this test binary's, and the path must name the same file as
// /proc/self/exe.
TEST(RunningProgramPath, IsTheAbsolutePathOfThisTestProgram) {
    const std::string path = running_program_path();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_EQ(split_program_path(path).file_name, "lifecycle_tests");
    EXPECT_TRUE(std::filesystem::equivalent(path, "/proc/self/exe"));
}

class WorkingDirectory : public ::testing::Test {
  protected:
    void TearDown() override { std::filesystem::current_path(m_saved); }

  private:
    std::filesystem::path m_saved = std::filesystem::current_path();
};

// The directory's name holds blanks and GBK bytes, so a path with them must pass through
// unchanged. The directory is removed while still current, and TearDown then moves back out of it.
TEST_F(WorkingDirectory, BecomesTheProgramDirectory) {
    const auto directory =
        std::filesystem::temp_directory_path() / gbk::text<"价格 查询 working dir">;
    std::filesystem::create_directories(directory);
    EXPECT_TRUE(set_working_directory(directory.string()));
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), directory));
    std::filesystem::remove(directory);
}

TEST_F(WorkingDirectory, OfAProgramInTheRootIsTheRoot) {
    EXPECT_TRUE(set_working_directory(""));
    EXPECT_EQ(std::filesystem::current_path(), "/");
}

// A failed change returns false and must leave the process where it was.
TEST_F(WorkingDirectory, ThatDoesNotExistLeavesTheCurrentOne) {
    const auto before = std::filesystem::current_path();
    EXPECT_FALSE(set_working_directory("/nonexistent/directory/of/pricelookup"));
    EXPECT_EQ(std::filesystem::current_path(), before);
}

}  // namespace
}  // namespace pricelookup::lifecycle
