#pragma once

// The keyword box: a single-line edit whose selection is hidden while it does not
// have the focus (a menu open, a message box up, another control focused); the selection
// itself stays and shows again when the focus comes back.

#include <QLineEdit>

namespace pricelookup::ui {

class KeywordBox : public QLineEdit {
  public:
    explicit KeywordBox(QWidget* parent = nullptr);

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void show_selection(bool shown);
};

}  // namespace pricelookup::ui
