// Entry point of the window tests: one application object for all cases, made the way
// the program makes its own.
#include <gtest/gtest.h>

#include <QApplication>

#include "ui/render_settings.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    pricelookup::ui::use_software_rendering();
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
