// Replays fuzz inputs through the fuzz entry function without libFuzzer: every file
// named on the command line, or every file in a directory named there.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Declared here and defined in the fuzz target, which is linked into this program in place of
// libFuzzer's own driver.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// Returns 1 only when the file cannot be opened and 0 otherwise, so main counts failures by adding
// the results. A failed check inside the fuzz function aborts the whole process instead of
// returning.
int replay_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    // The buffer is sized from the file's size before reading, so an empty file still makes one
    // call, with zero bytes.
    std::string bytes(static_cast<std::size_t>(std::filesystem::file_size(path)), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int failures = 0;
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path(argv[i]);
        std::vector<std::filesystem::path> files;
        // A directory is listed one level deep, not recursively, in the unspecified order of
        // directory_iterator.
        if (std::filesystem::is_directory(path)) {
            for (const auto& item : std::filesystem::directory_iterator(path))
                files.push_back(item.path());
        } else {
            files.push_back(path);
        }
        for (const auto& file : files) {
            failures += replay_file(file);
            ++replayed;
        }
    }
    std::printf("replayed %d inputs\n", replayed);
    // Success needs every file opened and at least one input replayed, so no arguments or an empty
    // directory also give 1.
    return failures == 0 && replayed > 0 ? 0 : 1;
}
