#pragma once

// The files a child process writes for its test: the driver's report, one line per
// event ("started pid=12 cwd=/tmp/x"), its standard error, a log.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pricelookup::test {

// The whole file, its bytes unchanged, or "" when it cannot be read.
//   EXPECT_EQ(read_file(errors), "");
std::string read_file(const std::filesystem::path& path);

// The file's lines without their line ends; none when it cannot be read.
//   for (const std::string& line : read_lines(report())) ...
std::vector<std::string> read_lines(const std::filesystem::path& path);

// How many of `lines` start with `prefix`.
//   count_starting_with(read_lines(report()), "page-dialog ")
std::size_t count_starting_with(const std::vector<std::string>& lines, std::string_view prefix);

// The value of `key=` in a report line, up to the next space; "" without it. The
// working directory (`cwd`) and the rows' names (`names`), which may hold spaces, come
// last in a line and run to its end.
//   field("started pid=12 cwd=/tmp/a b", "cwd") -> "/tmp/a b"
std::string field(const std::string& line, const std::string& key);

}  // namespace pricelookup::test
