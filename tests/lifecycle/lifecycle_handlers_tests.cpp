/*
 * Runs the refresh and close handlers against a FakeShell, which records the programs started, the
 * destroy requests and the exit code.
 */
#include <gtest/gtest.h>

#include "lifecycle/lifecycle_handlers.h"
#include "tests/support/fake_shell.h"

namespace pricelookup::lifecycle {
namespace {

using test::FakeShell;

// Even when starting the new instance fails, the start is attempted once and this window is still
// asked once to be destroyed.
TEST(RefreshCommand, EndsThisInstanceEvenWhenTheNewOneCannotStart) {
    FakeShell shell;
    shell.start_succeeds = false;
    refresh_command(shell);
    EXPECT_EQ(shell.started.size(), 1U);
    EXPECT_EQ(shell.destroy_requests, 1);
}

// An empty directory stands for the root, so the path started is one separator and the file name.
TEST(RefreshCommand, RestartsAProgramThatLivesInTheRoot) {
    FakeShell shell;
    shell.directory = "";
    refresh_command(shell);
    ASSERT_EQ(shell.started.size(), 1U);
    EXPECT_EQ(shell.started[0], "/pricelookup");
}

// The fake shell's ending shows as a thrown ProgramEnd, with exit_normal recorded as the code.
TEST(CanBeClosedHandler, DoesNotReturn) {
    FakeShell shell;
    EXPECT_THROW(can_be_closed_handler(shell), ProgramEnd);
    EXPECT_EQ(shell.ended_with, exit_normal);
}

}  // namespace
}  // namespace pricelookup::lifecycle
