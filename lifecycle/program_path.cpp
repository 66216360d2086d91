/*
 * Splits and joins program paths at the last slash, reads the running file's path from
 * /proc/self/exe, and changes the working directory.
 */
#include "lifecycle/program_path.h"

#include <unistd.h>

#include <system_error>
#include <vector>

namespace pricelookup::lifecycle {

ProgramPath split_program_path(std::string_view full_path) {
    const std::size_t slash = full_path.rfind('/');
    // With no slash, the whole text is the file name and the directory is empty.
    if (slash == std::string_view::npos) return {std::string(), std::string(full_path)};
    return {std::string(full_path.substr(0, slash)), std::string(full_path.substr(slash + 1))};
}

std::string join_program_path(std::string_view directory, std::string_view file_name) {
    std::string path;
    path.reserve(directory.size() + 1 + file_name.size());
    path.append(directory).append("/").append(file_name);
    return path;
}

std::string running_program_path() {
    std::vector<char> buffer(4096);
    while (true) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        // A failed readlink gives the empty string.
        if (length < 0) return {};
        // readlink cuts the path without saying so, so a length that fills the buffer may be cut:
        // the buffer doubles (4096, then 8192) and the read is repeated.
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool set_working_directory(const std::string& directory) {
    return chdir(directory.empty() ? "/" : directory.c_str()) == 0;
}

}  // namespace pricelookup::lifecycle
