#include "ui/web_pane_library.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLibraryInfo>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "gbk/gbk_text.h"
#include "ui/library_needs.h"
#include "ui/qt_text.h"

namespace pricelookup::ui {
namespace {

constexpr std::string_view not_loaded = gbk::text<"无法载入预览窗格的网页库 ">;
constexpr std::string_view version_differs = gbk::text<"接口版本为 %1，程序要求 %2">;

std::chrono::microseconds loaded_ahead_time{0};
std::chrono::microseconds longest_step{0};

struct Loaded {
    webpane::CreateFunction* create = nullptr;
    std::chrono::microseconds time{0};
};

// Why the last dl* call failed, as the dynamic loader says it.
QString loader_error() {
    const char* error = ::dlerror();
    return QString::fromLocal8Bit(error != nullptr ? error : "?");
}

// Opens the library and checks it; what is wrong with it otherwise.
webpane::CreateFunction* open(const QString& file, QString& why) {
    ::dlerror();
    // Every symbol now: a library made against another Qt fails here, not in a click.
    void* handle = ::dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        why = loader_error();
        return nullptr;
    }
    auto* version =
        reinterpret_cast<webpane::VersionFunction*>(::dlsym(handle, webpane::version_symbol));
    auto* create =
        reinterpret_cast<webpane::CreateFunction*>(::dlsym(handle, webpane::create_symbol));
    if (version == nullptr || create == nullptr) {
        why = loader_error();
    } else if (const int found = version(); found != webpane::interface_version) {
        why = to_qstring(version_differs).arg(found).arg(webpane::interface_version);
    } else {
        return create;  // kept loaded for the rest of the process
    }
    ::dlclose(handle);
    return nullptr;
}

Loaded load() {
    QElapsedTimer clock;
    clock.start();
    const QString file = web_pane_library_file(QCoreApplication::applicationDirPath());
    QString why;
    Loaded loaded{open(file, why), {}};
    const auto own_time = std::chrono::microseconds(clock.nsecsElapsed() / 1000);
    longest_step = std::max(longest_step, own_time);
    loaded.time = own_time + loaded_ahead_time;
    if (loaded.create == nullptr) {
        const QString line =
            to_qstring(not_loaded) + file + QStringLiteral(": ") + why + QLatin1Char('\n');
        std::fputs(line.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
    }
    return loaded;
}

// Set once the library has been tried: loaded or not, it is tried only once.
std::optional<Loaded>& tried() {
    static std::optional<Loaded> library;
    return library;
}

}  // namespace

QString web_pane_library_file(const QString& program_directory) {
    return QDir::cleanPath(program_directory + QLatin1Char('/') +
                           QStringLiteral(PRICELOOKUP_PRIVATE_LIBRARY_FROM_PROGRAM) +
                           QLatin1Char('/') + QLatin1String(webpane::library_file_name));
}

std::chrono::microseconds web_pane_longest_load_step() {
    return longest_step;
}

std::vector<std::string> web_pane_library_folders() {
    std::vector<std::string> folders{
        QFile::encodeName(QLibraryInfo::path(QLibraryInfo::LibrariesPath)).toStdString()};
    for (std::string& folder : loaded_library_folders()) {
        if (folder != folders.front()) folders.push_back(std::move(folder));
    }
    return folders;
}

std::chrono::microseconds load_ahead_of_web_pane_library(const std::string& name) {
    if (tried()) return std::chrono::microseconds{0};
    QElapsedTimer clock;
    clock.start();
    // Kept open: the web view's library holds it once it is loaded itself.
    ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    ::dlerror();
    const auto time = std::chrono::microseconds(clock.nsecsElapsed() / 1000);
    loaded_ahead_time += time;
    longest_step = std::max(longest_step, time);
    return time;
}

webpane::CreateFunction* web_pane_factory() {
    std::optional<Loaded>& library = tried();
    if (!library) library = load();
    return library->create;
}

std::chrono::microseconds web_pane_load_time() {
    const std::optional<Loaded>& library = tried();
    return library ? library->time : std::chrono::microseconds{0};
}

}  // namespace pricelookup::ui
