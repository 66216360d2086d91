#pragma once

// The toolkit ends a program that cannot reach a display (no DISPLAY, a server that
// does not answer, a platform plugin that cannot be loaded) with an abort while the
// application object is made. This watches that making: in that case the program ends
// with exit code -1 and one line on standard error that says why, in Chinese; the box
// of a fatal error could not be shown anyway. Whatever platform the toolkit picks
// (X11, Wayland, offscreen ...), only its own failure to start counts.
//   NoDisplayGuard guard;          // before the application object
//   QApplication application(argc, argv);
//   guard.release();               // it exists: messages held back are passed on

#include <string>

namespace pricelookup::app {

class NoDisplayGuard {
  public:
    NoDisplayGuard();
    ~NoDisplayGuard();
    NoDisplayGuard(const NoDisplayGuard&) = delete;
    NoDisplayGuard& operator=(const NoDisplayGuard&) = delete;

    // The application object exists: the toolkit's messages go their usual way again,
    // those it gave meanwhile first.
    void release();

  private:
    bool m_active = true;
};

// The line for a toolkit that could not start, from the environment it was given:
// the platform it was told to use (QT_QPA_PLATFORM, X11 when none) and DISPLAY.
//   (nullptr, nullptr) → "无法创建主窗口：没有可用的图形显示（未设置 DISPLAY）"
//   (nullptr, ":7")    → "无法创建主窗口：无法连接到图形显示“:7”"
//   ("wayland", ...)   → "无法创建主窗口：图形界面平台“wayland”无法启动"
// UTF-8, without the line end.
std::string no_display_message(const char* platform, const char* display);

}  // namespace pricelookup::app
