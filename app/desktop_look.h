#pragma once

// How the program looks and speaks on any desktop: the window's own font, Qt's own texts
// (button captions, the context menus of edit boxes) in Simplified Chinese, and the
// program's icon on its windows.

class QApplication;

namespace pricelookup::app {

// Gives the application the window definition's font whatever the desktop's theme sets,
// installs Qt's Simplified Chinese translation whatever the user's locale, and sets the
// window icon once the first window has been painted: the icon theme's icon named by the
// desktop id, else the one built in. Called once, right after the application object is
// made.
//   QApplication application(argc, argv);
//   apply_desktop_look(application);   // QMessageBox::Ok now reads "确定"
void apply_desktop_look(QApplication& application);

}  // namespace pricelookup::app
