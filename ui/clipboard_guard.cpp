#include "ui/clipboard_guard.h"

#include <QGuiApplication>
#include <QMimeData>

namespace pricelookup::ui {
namespace {

bool owns(const QClipboard& clipboard, QClipboard::Mode mode) {
    return mode == QClipboard::Clipboard ? clipboard.ownsClipboard() : clipboard.ownsSelection();
}

}  // namespace

ClipboardGuard::ClipboardGuard(std::function<bool()> pages_shown,
                               std::function<QString()> user_selection, QObject* parent)
    : QObject(parent),
      m_pages_shown(std::move(pages_shown)),
      m_user_selection(std::move(user_selection)) {
    // Direct: the change is undone inside the write that made it, before the event loop
    // can answer another program's request for the contents.
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this, &ClipboardGuard::on_changed,
            Qt::DirectConnection);
}

std::optional<QString>& ClipboardGuard::kept(QClipboard::Mode mode) {
    return mode == QClipboard::Clipboard ? m_kept_clipboard : m_kept_selection;
}

void ClipboardGuard::on_changed(QClipboard::Mode mode) {
    if (m_restoring || (mode != QClipboard::Clipboard && mode != QClipboard::Selection)) return;
    QClipboard& clipboard = *QGuiApplication::clipboard();
    std::optional<QString>& former = kept(mode);
    if (!owns(clipboard, mode)) {
        // Another program's: the program's former contents are gone with it.
        former.reset();
        return;
    }
    const QMimeData* data = clipboard.mimeData(mode);
    const QString text = data != nullptr && data->hasText() ? data->text() : QString();
    if (m_own_writes > 0 || !m_pages_shown() || (!text.isEmpty() && text == m_user_selection())) {
        former = text;
        return;
    }
    m_restoring = true;
    if (former) {
        auto* restored = new QMimeData;
        restored->setText(*former);
        clipboard.setMimeData(restored, mode);  // the clipboard owns it now
    } else {
        clipboard.clear(mode);
    }
    m_restoring = false;
}

}  // namespace pricelookup::ui
