#pragma once

// Answers the next message box a test's action opens: the box is modal, so the test
// cannot reach it after the call that opens it; a timer started before finds it.

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace pricelookup::test {

namespace detail {
inline void answer_box_when_open(const std::function<void(QMessageBox&)>& inspect) {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) {
        QTimer::singleShot(10, [inspect] { answer_box_when_open(inspect); });
        return;
    }
    inspect(*box);
    box->button(QMessageBox::Ok)->click();
}
}  // namespace detail

// Runs `inspect` on the next message box once it is open, then closes it with OK.
// Call it before the action that opens the box.
//   when_box_opens([](QMessageBox& box) { EXPECT_EQ(box.text(), expected); });
inline void when_box_opens(std::function<void(QMessageBox&)> inspect) {
    QTimer::singleShot(0, [inspect] { detail::answer_box_when_open(inspect); });
}

}  // namespace pricelookup::test
