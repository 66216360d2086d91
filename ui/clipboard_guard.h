#pragma once

// Keeps the pages of the preview pane off the clipboard and the primary selection. The
// web engine runs in the program's own process and writes what a page copies (a copy
// handler, execCommand("copy"), navigator.clipboard, a selection) through the toolkit's
// clipboard, as the program's own writes go: the product name that a row click has just
// put there would be replaced. The guard undoes, at once and before any other program
// can read it, every change of the clipboard or the selection that this process makes
// other than the program's own writes and the user's copies from the keyword box: the
// former contents come back (or, when the program held none, the selection is let go).
// Changes by other programs stay as they are.

#include <QClipboard>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace pricelookup::ui {

class ClipboardGuard : public QObject {
    Q_OBJECT

  public:
    // Guards from now on until destroyed, while `pages_shown()` holds (no page can write
    // before the pane has its web engine). `user_selection` gives the text the user has
    // selected in the window's own text field: a change to exactly that text is the
    // user's copy (Ctrl+C, the field's menu, or the selection itself).
    //   ClipboardGuard guard([pane] { return pane->view() != nullptr; },
    //                        [box] { return box->selectedText(); }, window);
    ClipboardGuard(std::function<bool()> pages_shown, std::function<QString()> user_selection,
                   QObject* parent = nullptr);

    // Marks the program's own writes: changes made while one exists are kept.
    //   { const ClipboardGuard::OwnWrite own(guard); clipboard->setMimeData(data); }
    class OwnWrite {
      public:
        explicit OwnWrite(ClipboardGuard& guard) : m_guard(guard) { ++m_guard.m_own_writes; }
        ~OwnWrite() { --m_guard.m_own_writes; }
        OwnWrite(const OwnWrite&) = delete;
        OwnWrite& operator=(const OwnWrite&) = delete;

      private:
        ClipboardGuard& m_guard;
    };

  private:
    void on_changed(QClipboard::Mode mode);
    std::optional<QString>& kept(QClipboard::Mode mode);

    std::function<bool()> m_pages_shown;
    std::function<QString()> m_user_selection;
    int m_own_writes = 0;
    bool m_restoring = false;
    // The text of the last change that was kept, for each of the two.
    std::optional<QString> m_kept_clipboard;
    std::optional<QString> m_kept_selection;
};

}  // namespace pricelookup::ui
