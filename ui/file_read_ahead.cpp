#include "ui/file_read_ahead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pricelookup::ui {

bool read_file_ahead(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat status{};
    // A FIFO or a device could block or mean something else entirely: files only.
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    // WILLNEED starts the reading and does not wait for it.
    const bool asked = regular && ::posix_fadvise(fd, 0, 0, POSIX_FADV_WILLNEED) == 0;
    ::close(fd);
    return asked;
}

}  // namespace pricelookup::ui
