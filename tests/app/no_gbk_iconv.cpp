// Preloaded into the program to stand for a system whose iconv cannot convert GBK
// (no conversion modules, or no address space left to load them): iconv_open fails
// for the GBK code pages and works as usual for everything else.

#include <dlfcn.h>
#include <errno.h>
#include <iconv.h>
#include <strings.h>

#include <cstring>
#include <initializer_list>

namespace {

bool names_gbk(const char* code) {
    for (const char* gbk : {"CP936", "GBK", "GB18030", "GB2312"}) {
        if (strncasecmp(code, gbk, std::strlen(gbk)) == 0) return true;
    }
    return false;
}

}  // namespace

extern "C" iconv_t iconv_open(const char* to, const char* from) {
    using IconvOpen = iconv_t (*)(const char*, const char*);
    static const auto real = reinterpret_cast<IconvOpen>(dlsym(RTLD_NEXT, "iconv_open"));
    if (names_gbk(to) || names_gbk(from)) {
        errno = EINVAL;
        return reinterpret_cast<iconv_t>(-1);
    }
    return real(to, from);
}
