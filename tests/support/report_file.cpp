/*
 * Reads the files a child process writes and picks values out of report lines. field finds `key=`
 * after a space and cuts at the next space, except for cwd and names, which run to the line's end.
 */
#include "tests/support/report_file.h"

#include <fstream>
#include <sstream>

namespace pricelookup::test {

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> read_lines(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::size_t count_starting_with(const std::vector<std::string>& lines, std::string_view prefix) {
    std::size_t count = 0;
    for (const auto& line : lines) count += line.rfind(prefix, 0) == 0;
    return count;
}

std::string field(const std::string& line, const std::string& key) {
    const std::size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) return {};
    const std::size_t start = at + key.size() + 2;
    if (key == "cwd" || key == "names") return line.substr(start);
    // field("started pid=12 cwd=/tmp/x", "pid") finds " pid=" at 7, starts at 12 and stops at the
    // space at 14, giving "12". When no space follows, the npos length takes the rest of the line.
    return line.substr(start, line.find(' ', start) - start);
}

}  // namespace pricelookup::test
