#include "app/fatal_backstops.h"

#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QThread>
#include <array>
#include <atomic>
#include <charconv>
#include <exception>
#include <new>
#include <string_view>

#include "app/fatal_error_box.h"
#include "lifecycle/failed_allocation.h"
#include "lifecycle/fatal_error_message.h"
#include "lifecycle/program_end.h"
#include "lifecycle/shell.h"

namespace pricelookup::app {
namespace {

// "分配 N 字节内存失败!" (GBK) in a fixed buffer: there may be no memory for more.
class AllocationMessage {
  public:
    explicit AllocationMessage(std::size_t bytes) noexcept {
        add(lifecycle::allocation_failure_prefix);
        std::array<char, 24> digits{};
        const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), bytes).ptr;
        add(std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
        add(lifecycle::allocation_failure_suffix);
    }
    std::string_view text() const noexcept { return {m_bytes.data(), m_size}; }

  private:
    void add(std::string_view piece) noexcept {
        for (const char c : piece) {
            if (m_size < m_bytes.size()) m_bytes[m_size++] = c;
        }
    }
    std::array<char, 64> m_bytes{};
    std::size_t m_size = 0;
};

// Set by the first failure that is reported; a failure while it is being reported (the
// box's own) does not try the box again.
std::atomic_flag ending = ATOMIC_FLAG_INIT;

// Ends the process with -1 after the line.
[[noreturn]] void end_with_line(std::string_view message) noexcept {
    write_fatal_error_line(0, message);
    ::_exit(static_cast<unsigned char>(lifecycle::exit_fatal));
}

// Whether this is the toolkit's GUI thread with its application object up and running,
// where the box can be shown.
bool box_possible() noexcept {
    const QCoreApplication* application = QCoreApplication::instance();
    return application != nullptr && !QCoreApplication::startingUp() &&
           !QCoreApplication::closingDown() && QThread::currentThread() == application->thread();
}

[[noreturn]] void on_terminate() noexcept {
    const bool first = !ending.test_and_set();
    AllocationMessage allocation(0);
    std::string_view message;
    try {
        if (const std::exception_ptr failure = std::current_exception()) {
            std::rethrow_exception(failure);
        }
    } catch (const lifecycle::ProgramEnd& end) {
        // The program was ending by its own road already: end it with that road's code.
        ::_exit(static_cast<unsigned char>(end.exit_code));
    } catch (const std::bad_alloc&) {
        allocation = AllocationMessage(lifecycle::last_failed_allocation_size());
        message = allocation.text();
    } catch (const std::exception& error) {
        message = error.what();
    } catch (...) {
    }
    if (first && box_possible()) {
        try {
            show_fatal_error_box(0, message);
            ::_exit(static_cast<unsigned char>(lifecycle::exit_fatal));
        } catch (...) {
        }
    }
    end_with_line(message);
}

}  // namespace

void install_fatal_backstops() noexcept {
    std::set_terminate(on_terminate);
}

}  // namespace pricelookup::app

// Every thread of the process starts here, the toolkit's and the web engine's too: the
// program's own definition comes before the C library's in the dynamic linker's order.
// A start that fails for want of memory or threads ends the program; other failures
// (a caller's wrong attributes) are the caller's to handle, as before.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*routine)(void*), void* argument) noexcept {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    // The next definition in the linker's order: the C library's, or a memory checker's.
    static const auto next = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
    const int result = next(thread, attributes, routine, argument);
    if (result != EAGAIN && result != ENOMEM) return result;
    // What could not be had: the new thread's stack.
    std::size_t stack = 0;
    pthread_attr_t defaults;
    if (attributes != nullptr) {
        ::pthread_attr_getstacksize(attributes, &stack);
    } else if (::pthread_getattr_default_np(&defaults) == 0) {
        ::pthread_attr_getstacksize(&defaults, &stack);
        ::pthread_attr_destroy(&defaults);
    }
    pricelookup::app::ending.test_and_set();
    pricelookup::app::end_with_line(pricelookup::app::AllocationMessage(stack).text());
}
