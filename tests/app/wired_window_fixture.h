// A test base that gives the real main window wired as the program wires it (the
// program's own wiring, on the program's shell), searching over HTTP a catalogue the
// test names. Derive a fixture from it for tests that drive the window the way a user
// does.
//
//   open_window(host);                      // shown, exposed and active, searching `host`
//   const auto blocked = search();          // one search, run inside the click; its time
//   EXPECT_EQ(rows()[0][1], name);          // the result list, cell by cell, as GBK bytes
//   EXPECT_EQ(part_text(1), "第1页");       // a status bar part, as GBK bytes

#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/qt_controls.h"
#include "app/qt_shell.h"
#include "app/wired_window.h"
#include "lifecycle/program_path.h"
#include "search/page_source.h"
#include "search/query_address.h"
#include "search/search_state.h"
#include "tests/support/loopback_server.h"
#include "ui/main_window.h"
#include "ui/qt_text.h"
#include "ui/result_list.h"

namespace pricelookup::app {

class WiredWindowTest : public ::testing::Test {
  protected:
    using Rows = std::vector<std::vector<std::string>>;

    // The fetch must reach the loopback servers directly, whatever proxy the machine names.
    void SetUp() override { test::clear_proxy_environment(); }
    // Unwired before the window goes: the wiring refers to it.
    void TearDown() override {
        controls = nullptr;
        wired.reset();
        window.reset();
    }

    // The window, shown and ready, searching the catalogue at `host`.
    void open_window(const std::string& host = "127.0.0.1:9") {
        window = std::make_unique<ui::MainWindow>();
        shell.set_main_window(window.get());
        wired = std::make_unique<WiredWindow>(
            *window,
            WindowSeams{shell, shell.gate(), search_state, network, search::query_prefix(host)});
        controls = &wired->controls();
        wired->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // The search button clicked with the keyword box as it is (untouched: the empty
    // keyword): one search, run to its end inside the click. Gives how long it blocked.
    std::chrono::steady_clock::duration search() {
        const auto start = std::chrono::steady_clock::now();
        window->search_button()->click();
        return std::chrono::steady_clock::now() - start;
    }

    // Every row of the result list, all seven cells, as the control operations read them.
    Rows rows() const {
        Rows result;
        for (int row = 0; row < window->result_list()->rowCount(); ++row) {
            std::vector<std::string> cells;
            for (int column = 0; column < 7; ++column) {
                cells.push_back(controls->get_cell_text(row, column));
            }
            result.push_back(cells);
        }
        return result;
    }

    // The text of status bar part `part` (0 the message, 1 the page).
    std::string part_text(int part) const { return ui::to_gbk(window->status_part(part)->text()); }

    QtShell shell{lifecycle::ProgramPath{"/tmp", "pricelookup"}};
    search::SearchState search_state;
    search::NetworkPageSource network;
    std::unique_ptr<ui::MainWindow> window;
    std::unique_ptr<WiredWindow> wired;
    // The control operations of the open window.
    app::QtControls* controls = nullptr;
};

}  // namespace pricelookup::app
