/*
 * Reads ELF headers by hand to learn what a library file needs, without loading it.
 * loader_data_ranges gives the non-executable loaded parts of a file, and needed_libraries its
 * DT_NEEDED names, both through read_segments. LibraryWalk starts from one file and on each step()
 * reads the needed names of the next file it has, skipping those that the LoadedCheck reports as
 * present and looking the rest up in its folders. Libraries found are queued to be walked in turn.
 * load_order() then gives the names in an order where every library comes after those it needs.
 * library_loaded and loaded_library_folders supply the usual check and folders from the running
 * process.
 */
#include "ui/library_needs.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace pricelookup::ui {
namespace {

using Header = ElfW(Ehdr);
using Segment = ElfW(Phdr);
using Dynamic = ElfW(Dyn);

// Beyond any real library's: a file that claims more is damaged, or hostile.
constexpr std::size_t most_segments = 256;
// Caps how much of the dynamic table and string table is read, whatever sizes the file claims.
constexpr std::size_t most_table_bytes = std::size_t{1} << 20;

#if __BYTE_ORDER == __LITTLE_ENDIAN
constexpr unsigned char this_byte_order = ELFDATA2LSB;
#else
constexpr unsigned char this_byte_order = ELFDATA2MSB;
#endif
#if __WORDSIZE == 64
constexpr unsigned char this_class = ELFCLASS64;
#else
constexpr unsigned char this_class = ELFCLASS32;
#endif

class OpenFile {
  public:
    // An empty path or a failed open leaves m_fd at -1 and the size at 0, so every later read()
    // fails.
    explicit OpenFile(const std::string& path)
        : m_fd(path.empty() ? -1
                            : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) {
        struct stat status{};
        // A FIFO or a device could block, or mean something else: files only.
        if (m_fd >= 0 && ::fstat(m_fd, &status) == 0 && S_ISREG(status.st_mode)) {
            m_size = static_cast<std::uint64_t>(status.st_size);
        }
    }
    ~OpenFile() {
        if (m_fd >= 0) ::close(m_fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    // Reads exactly `size` bytes at `offset`, all of them inside the file, or nothing.
    bool read(std::uint64_t offset, void* into, std::size_t size) const {
        // Written as a subtraction so that offset + size cannot overflow past the file's size.
        if (offset > m_size || size > m_size - offset) return false;
        auto* bytes = static_cast<char*>(into);
        for (std::size_t done = 0; done < size;) {
            const ssize_t got =
                ::pread(m_fd, bytes + done, size - done, static_cast<off_t>(offset + done));
            // Zero means the file ended early, shorter than fstat said; either way the whole read
            // fails.
            if (got <= 0) return false;
            done += static_cast<std::size_t>(got);
        }
        return true;
    }
    std::uint64_t size() const { return m_size; }

  private:
    int m_fd;
    std::uint64_t m_size = 0;
};

bool is_this_machines_kind(const Header& header) {
    // Also requires the segment entries to be exactly this build's Phdr size, so the table can be
    // read straight into a vector of them.
    return std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
           header.e_ident[EI_CLASS] == this_class && header.e_ident[EI_DATA] == this_byte_order &&
           header.e_phentsize == sizeof(Segment) && header.e_phnum > 0 &&
           header.e_phnum <= most_segments;
}

// Where in the file the loaded address `address` comes from; none outside every segment.
bool file_offset_of(const std::vector<Segment>& segments, std::uint64_t address,
                    std::uint64_t& offset) {
    for (const Segment& segment : segments) {
        // Only PT_LOAD segments with file bytes map addresses: with p_vaddr 0x1000, p_offset 0x800
        // and p_filesz 0x2000, address 0x1500 is at offset 0xD00.
        if (segment.p_type == PT_LOAD && address >= segment.p_vaddr &&
            address - segment.p_vaddr < segment.p_filesz) {
            offset = segment.p_offset + (address - segment.p_vaddr);
            return true;
        }
    }
    return false;
}

// The file's segment table, when it is an ELF file of this machine's kind.
bool read_segments(const OpenFile& in, std::vector<Segment>& segments) {
    Header header{};
    if (!in.read(0, &header, sizeof header) || !is_this_machines_kind(header)) return false;
    segments.resize(header.e_phnum);
    // The table's offset and length are checked against the file size by read(), not here.
    return in.read(header.e_phoff, segments.data(), segments.size() * sizeof(Segment));
}

}  // namespace

std::vector<FileRange> loader_data_ranges(const std::string& file) {
    const OpenFile in(file);
    std::vector<Segment> segments;
    if (!read_segments(in, segments)) return {};
    std::vector<FileRange> ranges;
    for (const Segment& segment : segments) {
        // Executable segments are left out: only data, headers and tables are wanted.
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) != 0) continue;
        if (segment.p_offset > in.size()) continue;
        // A segment that runs past the end of the file is cut at the end; one that starts past it
        // is skipped.
        const std::uint64_t size =
            std::min<std::uint64_t>(segment.p_filesz, in.size() - segment.p_offset);
        if (size > 0) ranges.push_back({segment.p_offset, size});
    }
    return ranges;
}

std::vector<std::string> needed_libraries(const std::string& file) {
    const OpenFile in(file);
    std::vector<Segment> segments;
    if (!read_segments(in, segments)) return {};
    const auto dynamic_segment = std::find_if(
        segments.begin(), segments.end(), [](const Segment& s) { return s.p_type == PT_DYNAMIC; });
    if (dynamic_segment == segments.end()) return {};
    // Rounds down to whole entries; a table larger than the cap is only read up to the cap.
    std::vector<Dynamic> entries(
        std::min<std::uint64_t>(dynamic_segment->p_filesz, most_table_bytes) / sizeof(Dynamic));
    if (!in.read(dynamic_segment->p_offset, entries.data(), entries.size() * sizeof(Dynamic)))
        return {};

    std::vector<std::uint64_t> needed;  // offsets into the string table
    std::uint64_t table_address = 0;
    std::uint64_t table_size = 0;
    for (const Dynamic& entry : entries) {
        // Entries after DT_NULL are ignored, as the loader ignores them.
        if (entry.d_tag == DT_NULL) break;
        if (entry.d_tag == DT_NEEDED) needed.push_back(entry.d_un.d_val);
        if (entry.d_tag == DT_STRTAB) table_address = entry.d_un.d_ptr;
        if (entry.d_tag == DT_STRSZ) table_size = entry.d_un.d_val;
    }
    std::uint64_t table_offset = 0;
    // DT_STRTAB holds a loaded address, not a file offset, so it is mapped back through the load
    // segments.
    if (needed.empty() || !file_offset_of(segments, table_address, table_offset)) return {};
    // The inner min keeps the subtraction from underflowing when the table starts past the end;
    // the length is then 0 and read() rejects the offset.
    std::string table(std::min<std::uint64_t>({table_size, most_table_bytes,
                                               in.size() - std::min(in.size(), table_offset)}),
                      '\0');
    if (!in.read(table_offset, table.data(), table.size())) return {};

    std::vector<std::string> names;
    for (const std::uint64_t offset : needed) {
        // One bad entry throws away every name, not just that one.
        if (offset >= table.size()) return {};
        const std::string_view rest = std::string_view(table).substr(offset);
        const std::size_t end = rest.find('\0');
        // A name the table does not end is cut: the file is damaged.
        if (end == std::string_view::npos || end == 0) return {};
        names.emplace_back(rest.substr(0, end));
    }
    return names;
}

bool library_loaded(const std::string& name) {
    // RTLD_NOLOAD returns a handle only when the library is already in the process; dlclose then
    // drops the reference this call added.
    void* handle = ::dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr) {
        ::dlerror();  // nothing to report: not loaded is an answer
        return false;
    }
    ::dlclose(handle);
    return true;
}

std::vector<std::string> loaded_library_folders() {
    std::vector<std::string> folders;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto& found = *static_cast<std::vector<std::string>*>(data);
            const std::string_view path = info->dlpi_name != nullptr ? info->dlpi_name : "";
            const std::size_t slash = path.rfind('/');
            // Skips entries without a folder: the main program's empty name, and paths directly
            // under the root.
            if (slash == std::string_view::npos || slash == 0) return 0;
            const std::string folder(path.substr(0, slash));
            // Each folder once, in the order the loader first lists it.
            if (std::find(found.begin(), found.end(), folder) == found.end())
                found.push_back(folder);
            return 0;
        },
        &folders);
    return folders;
}

LibraryWalk::LibraryWalk(std::string file, std::vector<std::string> folders, LoadedCheck loaded)
    : m_folders(std::move(folders)), m_loaded(std::move(loaded)) {
    // Index 0 is the starting library: its name and file are both the given path, and it is the
    // first file to walk.
    m_libraries.push_back({file, file, {}});
    m_files.push_back(std::move(file));
    m_file_library.push_back(0);
}

std::string LibraryWalk::step() {
    if (done()) return {};
    const std::size_t file_index = m_next++;
    // m_file_library maps each walked file back to its entry in m_libraries; libraries without a
    // file have no entry to walk.
    const std::size_t library = m_file_library[file_index];
    for (const std::string& name : needed_libraries(m_files[file_index])) {
        if (m_loaded(name)) continue;
        // Needs that are already present are not recorded, so load_order leaves them out.
        const std::size_t needed = add(name);
        m_libraries[library].needs.push_back(needed);
    }
    return m_files[file_index];
}

std::size_t LibraryWalk::add(const std::string& name) {
    for (std::size_t i = 0; i < m_libraries.size(); ++i) {
        // A name seen before returns its earlier index, so a library reached twice is walked and
        // ordered once.
        if (m_libraries[i].name == name) return i;
    }
    Library library{name, {}, {}};
    // The first folder holding a regular file of that name wins; if none does, the library stays
    // in the list without a file, so it is placed in the order but never walked.
    for (const std::string& folder : m_folders) {
        const std::string candidate = folder + '/' + name;
        struct stat status{};
        if (::stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
            library.file = candidate;
            break;
        }
    }
    m_libraries.push_back(library);
    if (!library.file.empty()) {
        m_files.push_back(library.file);
        m_file_library.push_back(m_libraries.size() - 1);
    }
    return m_libraries.size() - 1;
}

std::vector<std::string> LibraryWalk::load_order() const {
    std::vector<bool> placed(m_libraries.size(), false);
    std::vector<std::string> order;
    placed[0] = true;  // the library walked from: what it needs comes first, it last
    // A depth-first walk that places each library after its needs. Libraries that no walked file
    // led to are never placed, and the root itself is not in the result.
    for (const std::size_t needed : m_libraries[0].needs) order_from(needed, placed, order);
    return order;
}

void LibraryWalk::order_from(std::size_t index, std::vector<bool>& placed,
                             std::vector<std::string>& order) const {
    if (placed[index]) return;
    // With A needing B and B needing A, order_from(A) gives B, then A.
    placed[index] = true;  // before its needs: a cycle ends here
    for (const std::size_t needed : m_libraries[index].needs) order_from(needed, placed, order);
    order.push_back(m_libraries[index].name);
}

}  // namespace pricelookup::ui
