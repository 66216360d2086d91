#include "ui/keyword_box.h"

#include <QFocusEvent>
#include <QPalette>

namespace pricelookup::ui {

KeywordBox::KeywordBox(QWidget* parent) : QLineEdit(parent) {
    show_selection(false);
}

void KeywordBox::focusInEvent(QFocusEvent* event) {
    show_selection(true);
    QLineEdit::focusInEvent(event);
}

void KeywordBox::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    show_selection(false);
}

void KeywordBox::show_selection(bool shown) {
    if (shown) {
        setPalette(QPalette());  // the box's own palette again
        return;
    }
    // The edit draws its selection whatever the focus, in the colours of the window's
    // state; drawn in the text's own colours, it does not show. The list does the
    // same through its inactive colours alone: a view draws those without the focus.
    QPalette colours = palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Highlight, colours.color(group, QPalette::Base));
        colours.setColor(group, QPalette::HighlightedText, colours.color(group, QPalette::Text));
    }
    setPalette(colours);
}

}  // namespace pricelookup::ui
