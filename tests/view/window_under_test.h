#pragma once

// The real main window wired as the program wires it, on a shell that records instead
// of ending this process, for clicking result rows and watching the clock.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/qt_controls.h"
#include "app/wired_window.h"
#include "lifecycle/event_gate.h"
#include "search/page_source.h"
#include "search/search_state.h"
#include "tests/support/fake_shell.h"
#include "tests/support/message_box_watch.h"
#include "ui/main_window.h"
#include "ui/qt_text.h"
#include "ui/result_list.h"

namespace pricelookup::test {

class WindowUnderTest : public ::testing::Test {
  protected:
    void SetUp() override { build(); }
    // Unwired before the window goes: the wiring refers to it.
    void TearDown() override {
        controls = nullptr;
        wired.reset();
        window.reset();
    }

    // Builds and shows the window, wired as the program wires it. `on_window_made`, when
    // given, runs right after the window is made, before anything is wired to it.
    void build(const std::function<void()>& on_window_made = {}) {
        window = std::make_unique<ui::MainWindow>();
        if (on_window_made) on_window_made();
        wired = std::make_unique<app::WiredWindow>(
            *window, app::WindowSeams{shell, gate, search_state, *page_source, query_prefix});
        controls = &wired->controls();
        wired->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Fills the list through the control operations, as a search does.
    void fill(const std::vector<std::vector<std::string>>& rows) {
        for (const auto& row : rows) {
            const std::int32_t index = controls->append_row(row.at(0));
            for (std::size_t column = 1; column < row.size(); ++column) {
                controls->set_cell_text(index, static_cast<std::int32_t>(column), row[column]);
            }
        }
    }

    QPoint centre_of_row(int row) const {
        const ui::ResultList* list = window->result_list();
        return list->visualRect(list->model()->index(row, 1)).center();
    }
    QPoint below_the_rows() const { return {30, window->result_list()->viewport()->height() - 5}; }
    // A left click in the list's rows area through the window system's path, so that
    // a disabled window refuses it as it would refuse the user.
    void click_list_at(QPoint in_viewport) {
        QWidget* viewport = window->result_list()->viewport();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                          viewport->mapTo(window.get(), in_viewport));
    }

    std::string part_text(int part) const { return ui::to_gbk(window->status_part(part)->text()); }
    static QString q(std::string_view gbk) { return ui::to_qstring(gbk); }

    FakeShell shell;
    lifecycle::EventGate gate;
    search::SearchState search_state;
    // Where searches get their pages and which catalogue they ask; a test that
    // searches points these at a server of its own before build().
    search::NetworkPageSource network_pages;
    search::PageSource* page_source = &network_pages;
    std::string query_prefix = "http://127.0.0.1:9/index.php?c=SearchList&keyword=";
    std::unique_ptr<ui::MainWindow> window;
    std::unique_ptr<app::WiredWindow> wired;
    // The control operations of the built window.
    app::QtControls* controls = nullptr;
};

}  // namespace pricelookup::test
