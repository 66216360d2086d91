#include "app/display_check.h"

#include <errno.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <vector>

#include "lifecycle/shell.h"

namespace pricelookup::app {
namespace {

// A message of the toolkit held back while the application object is made.
struct HeldMessage {
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};

QtMessageHandler previous_handler = nullptr;
// The toolkit's own threads (its X event reader, D-Bus) may log while the main thread
// makes the application object.
std::mutex held_messages_mutex;
std::vector<HeldMessage> held_messages;

std::string utf8(std::u8string_view text) {
    return {text.begin(), text.end()};
}

void hold_message(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        const std::lock_guard lock(held_messages_mutex);
        held_messages.push_back(
            {type, context.file, context.line, context.function, context.category, text});
        return;
    }
    // The toolkit gives up for want of a platform: it would abort right after this.
    // Its own messages about it are dropped; this one line says what happened.
    const std::string line =
        std::string(program_invocation_short_name) + ": " +
        no_display_message(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY")) + "\n";
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line.data(), line.size());
    std::_Exit(lifecycle::exit_fatal);
}

}  // namespace

std::string no_display_message(const char* platform, const char* display) {
    const std::string_view chosen = platform != nullptr && *platform != '\0' ? platform : "xcb";
    if (!chosen.starts_with("xcb")) {
        return utf8(u8"无法创建主窗口：图形界面平台“") + std::string(chosen) + utf8(u8"”无法启动");
    }
    if (display == nullptr || *display == '\0') {
        return utf8(u8"无法创建主窗口：没有可用的图形显示（未设置 DISPLAY）");
    }
    return utf8(u8"无法创建主窗口：无法连接到图形显示“") + display + utf8(u8"”");
}

NoDisplayGuard::NoDisplayGuard() {
    previous_handler = qInstallMessageHandler(hold_message);
}

NoDisplayGuard::~NoDisplayGuard() {
    release();
}

void NoDisplayGuard::release() {
    if (!m_active) return;
    m_active = false;
    qInstallMessageHandler(previous_handler);
    std::vector<HeldMessage> messages;
    {
        const std::lock_guard lock(held_messages_mutex);
        messages.swap(held_messages);
    }
    for (const HeldMessage& message : messages) {
        const QMessageLogContext context(
            message.file.isEmpty() ? nullptr : message.file.constData(), message.line,
            message.function.isEmpty() ? nullptr : message.function.constData(),
            message.category.isEmpty() ? nullptr : message.category.constData());
        previous_handler(message.type, context, message.text);
    }
}

}  // namespace pricelookup::app
