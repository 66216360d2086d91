/*
 * Checks the functions that read a shared library's ELF file: the names it needs in their listed
 * order, the file ranges the loader reads, the walk from one library through its needs to a load
 * order, and what the running process has loaded already. The library at NEEDS_A_FILE needs
 * libneeds_b.so and libneeds_c.so, and b needs c, from NEEDS_FOLDER. A fixture gives each test a
 * temporary folder, and Damage edits a copy of needs_a's bytes in one place, so that each damaged
 * file is written there and read back as a path. Every damaged or foreign file must give no names.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ui/library_needs.h"

namespace pricelookup::ui {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// Both paths come from the build as macros; the tests rely on b being listed before c in needs_a
// and on c not needing b.
const std::string needs_a = NEEDS_A_FILE;
const std::string needs_folder = NEEDS_FOLDER;

// Reads the whole file in binary; a file that cannot be read gives no bytes, which the size check
// before each damage case catches.
std::string bytes_of(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// needs_a's bytes, changed in one place: the ways a library's file can be damaged.
struct Damage {
    using Header = ElfW(Ehdr);
    using Segment = ElfW(Phdr);
    using Dynamic = ElfW(Dyn);

    // Owns its copy, so each case damages fresh bytes and never those of another case.
    explicit Damage(std::string library) : bytes(std::move(library)) {}

    // The ELF header sits at offset 0; this reinterprets the start of the bytes, so they must be
    // at least a header long.
    Header& header() { return *reinterpret_cast<Header*>(bytes.data()); }
    // The dynamic section's entries with tag `tag`.
    std::vector<Dynamic*> entries(ElfW(Sxword) tag) {
        // The returned pointers point into bytes, so a change through them changes the file that
        // is written; they are lost once bytes grows or is replaced.
        std::vector<Dynamic*> found;
        // Reads e_phoff and e_phnum from the header as it stands, so it must run before a case
        // damages those fields; the cases that damage the header use no entries.
        auto* segments = reinterpret_cast<Segment*>(bytes.data() + header().e_phoff);
        for (int i = 0; i < header().e_phnum; ++i) {
            if (segments[i].p_type != PT_DYNAMIC) continue;
            // The dynamic segment's file offset; its entries run up to the DT_NULL one, each of
            // the given tag kept in order.
            auto* entry = reinterpret_cast<Dynamic*>(bytes.data() + segments[i].p_offset);
            for (; entry->d_tag != DT_NULL; ++entry) {
                if (entry->d_tag == tag) found.push_back(entry);
            }
        }
        return found;
    }

    std::string bytes;
};

// A folder of its own for the files made from needs_a.
class LibraryNeeds : public ::testing::Test {
  protected:
    // mkdtemp overwrites the trailing XXXXXX in place, hence a mutable string rather than a path.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "library-needs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    // Writes, or overwrites, `name` in the folder with the given bytes and gives back its full
    // path for the function under test.
    std::string write(const std::string& name, const std::string& bytes) const {
        const fs::path file = folder / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file.string();
    }

    fs::path folder;
};

// The order counts because a walk orders what it loads from the listed order.
TEST_F(LibraryNeeds, ListsWhatALibraryNeedsInItsOrder) {
    const Names names = needed_libraries(needs_a);
    const auto b = std::find(names.begin(), names.end(), "libneeds_b.so");
    const auto c = std::find(names.begin(), names.end(), "libneeds_c.so");
    ASSERT_NE(b, names.end());
    ASSERT_NE(c, names.end());
    EXPECT_LT(b, c) << "as the linker listed them";
    // c must not need b, or the walk from b below would come back to b.
    const Names of_c = needed_libraries(needs_folder + "/libneeds_c.so");
    EXPECT_EQ(std::count(of_c.begin(), of_c.end(), "libneeds_b.so"), 0);
}

// The loader reads the headers, the symbol and relocation tables and the data; the code
// only as it runs.
TEST_F(LibraryNeeds, WhatTheLoaderReadsIsEverySegmentButTheCode) {
    // The code segment is left out: the ranges add up to less than the whole file, each lies
    // inside it, and the first one starts with the headers at offset 0.
    const std::vector<FileRange> ranges = loader_data_ranges(needs_a);
    ASSERT_FALSE(ranges.empty());
    EXPECT_EQ(ranges.front().offset, 0u) << "the headers";
    const auto size = fs::file_size(needs_a);
    std::uint64_t total = 0;
    for (const FileRange& range : ranges) {
        EXPECT_LE(range.offset + range.size, size);
        total += range.size;
    }
    EXPECT_LT(total, size) << "not the code";
    // Neither a file without an ELF header nor a missing one gives any range.
    EXPECT_TRUE(loader_data_ranges(write("text.so", "not a library\n")).empty());
    EXPECT_TRUE(loader_data_ranges((folder / "missing.so").string()).empty());
}

// Whatever a file holds, the reading stays inside it and ends with no names: a damaged
// library must not take the program with it, nor hold the event loop.
TEST_F(LibraryNeeds, AnythingButAWholeLibraryOfThisMachinesKindNeedsNothing) {
    using Make = std::function<std::string(Damage&)>;
    struct Case {
        const char* name;
        Make make;  // the file's path
    };
    // Makes a case from an edit: the edit is applied to the case's own copy and the result written
    // under `name`; name and change are captured by value since the lambda outlives this call.
    const auto damaged = [this](const char* name, std::function<void(Damage&)> change) {
        return [this, name, change](Damage& library) {
            change(library);
            return write(name, library.bytes);
        };
    };
    const Case cases[] = {
        {"a missing file", [this](Damage&) { return (folder / "missing.so").string(); }},
        {"the empty path", [](Damage&) { return std::string(); }},
        {"a folder", [this](Damage&) { return folder.string(); }},
        {"a FIFO",
         [this](Damage&) {
             // A FIFO without a writer: reading it must not wait for one, so the function has to
             // refuse it without opening it for a blocking read.
             const fs::path fifo = folder / "fifo.so";
             ::mkfifo(fifo.c_str(), 0600);
             return fifo.string();
         }},
        {"an empty file", [this](Damage&) { return write("empty.so", ""); }},
        {"a text file", [this](Damage&) { return write("text.so", "INPUT(libc.so.6)\n"); }},
        {"cut after its header",
         [this](Damage& library) { return write("cut.so", library.bytes.substr(0, 64)); }},
        {"of the other word size", damaged("class.so",
                                           [](Damage& library) {
                                               // Swaps the word-size class in e_ident, so a 64-bit
                                               // file claims to be 32-bit and the other way round;
                                               // the rest of the layout no longer fits the class.
                                               library.header().e_ident[EI_CLASS] =
                                                   library.header().e_ident[EI_CLASS] == ELFCLASS64
                                                       ? ELFCLASS32
                                                       : ELFCLASS64;
                                           })},
        {"its segment table far past its end",
         damaged("segments.so", [](Damage& library) { library.header().e_phoff = 1ULL << 40; })},
        {"claiming 65535 segments",
         damaged("many.so", [](Damage& library) { library.header().e_phnum = 0xffff; })},
        {"its string table far past its end", damaged("strings.so",
                                                      [](Damage& library) {
                                                          // 1ULL << 40 is far past any file here; the string
                                                          // table's address is moved there while the names'
                                                          // offsets stay.
                                                          for (auto* entry :
                                                               library.entries(DT_STRTAB))
                                                              entry->d_un.d_ptr = 1ULL << 40;
                                                      })},
        {"a string table longer than the file",
         damaged("long.so",
                 [](Damage& library) {
                     // The table claims 2^40 bytes, and each name's offset of 2^30 lies inside
                     // that claim but past the file's end, so only a check against the file stops
                     // the read.
                     for (auto* entry : library.entries(DT_STRSZ)) entry->d_un.d_val = 1ULL << 40;
                     for (auto* entry : library.entries(DT_NEEDED)) entry->d_un.d_val = 1ULL << 30;
                 })},
        {"a name past its string table", damaged("name.so",
                                                 [](Damage& library) {
                                                     // Each name's offset is moved past the string
                                                     // table's own size.
                                                     for (auto* entry : library.entries(DT_NEEDED))
                                                         entry->d_un.d_val = 1ULL << 40;
                                                 })},
    };
    // Each case starts from a fresh copy and first checks that the undamaged bytes are a library
    // with needs, so an empty result can only come from the damage.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Damage library(bytes_of(needs_a));
        ASSERT_GT(library.bytes.size(), sizeof(Damage::Header));
        ASSERT_FALSE(library.entries(DT_NEEDED).empty());
        EXPECT_EQ(needed_libraries(c.make(library)), Names{});
    }
}

// From needs_a: b and c are found in their folder and read once each; what is loaded
// already is passed over; each library comes after what it needs.
TEST_F(LibraryNeeds, WalksToEveryLibraryNotYetLoadedAndOrdersThemForLoading) {
    // A loaded check that also reports `also` as loaded, to make the walk pass over that library
    // as if the process held it.
    const auto loaded_and = [](std::string also) {
        return [also](const std::string& name) { return name == also || library_loaded(name); };
    };
    struct Case {
        const char* name;
        std::string from;
        std::vector<std::string> folders;
        LibraryWalk::LoadedCheck loaded;
        Names files;
        Names load_order;
    };
    const std::string b = needs_folder + "/libneeds_b.so";
    const std::string c = needs_folder + "/libneeds_c.so";
    const std::string text = write("text.so", "not a library\n");
    // The expected order of visited files and of loading; in the first case /nowhere holds neither
    // library, so b and c come from NEEDS_FOLDER, and c is loaded before b because b needs c.
    const Case cases[] = {
        {"none of them loaded",
         needs_a,
         {"/nowhere", needs_folder},
         library_loaded,
         {needs_a, b, c},
         {"libneeds_c.so", "libneeds_b.so"}},
        {"b loaded already",
         needs_a,
         {needs_folder},
         loaded_and("libneeds_b.so"),
         {needs_a, c},
         {"libneeds_c.so"}},
        {"b and c not in the folders",
         needs_a,
         {"/nowhere"},
         library_loaded,
         {needs_a},
         {"libneeds_b.so", "libneeds_c.so"}},
        {"from b", b, {needs_folder}, library_loaded, {b, c}, {"libneeds_c.so"}},
        {"from a file that is no library", text, {needs_folder}, library_loaded, {text}, {}},
    };
    // Each step must name a file; the cap of 100 stops a walk that never ends, and after done() a
    // step gives the empty string.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        LibraryWalk walk(k.from, k.folders, k.loaded);
        std::size_t steps = 0;
        for (; !walk.done() && steps < 100; ++steps) EXPECT_NE(walk.step(), "");
        EXPECT_EQ(steps, k.files.size()) << "one step a file";
        EXPECT_EQ(walk.files(), k.files);
        EXPECT_EQ(walk.load_order(), k.load_order);
        EXPECT_EQ(walk.step(), "") << "nothing left";
    }
}

TEST_F(LibraryNeeds, KnowsWhatTheProcessHasLoadedAndWhere) {
    EXPECT_TRUE(library_loaded("libc.so.6"));
    EXPECT_FALSE(library_loaded("libneeds_b.so"));
    EXPECT_FALSE(library_loaded("libnothing-of-the-kind.so.1"));
    // dladdr on getenv gives the path of the library holding it, whose folder must be among the
    // loaded libraries' folders.
    Dl_info libc{};
    ASSERT_NE(::dladdr(reinterpret_cast<void*>(&std::getenv), &libc), 0);
    const std::vector<std::string> folders = loaded_library_folders();
    EXPECT_NE(std::find(folders.begin(), folders.end(), fs::path(libc.dli_fname).parent_path()),
              folders.end());

    // RTLD_NOW loads needs_a together with b and c; library_loaded then knows b by its bare name
    // and needs_a by its full path, before dlclose gives them up.
    void* a = ::dlopen(needs_a.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(a, nullptr) << ::dlerror();
    EXPECT_TRUE(library_loaded("libneeds_b.so")) << "by the name a needs it by";
    EXPECT_TRUE(library_loaded(needs_a));
    ::dlclose(a);
}

}  // namespace
}  // namespace pricelookup::ui
