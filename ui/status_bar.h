#pragma once

// The status bar: its parts sit side by side from its left edge with exactly
// their defined widths, so that their right edges are the sums of the widths. The
// toolkit's own status bar layout adds a margin before the first part and spacing
// between parts; the parts here are placed by the bar itself instead.

#include <QStatusBar>
#include <array>
#include <cstdint>

class QLabel;
class QString;

namespace pricelookup::ui {

class StatusAnnouncer;

class StatusBar : public QStatusBar {
    Q_OBJECT

  public:
    static constexpr std::int32_t part_count = 3;

    explicit StatusBar(QWidget* parent = nullptr);

    // Part 0, 1 or 2; nullptr for any other index.
    QLabel* part(std::int32_t index) const;
    // Writes a part's text; a change of part 0 is announced to screen readers too.
    // Any other index changes nothing.
    //   set_part_text(0, "当前页共搜到20条结果") -> shown in part 0 and announced
    void set_part_text(std::int32_t index, const QString& text);
    // What tells screen readers about part 0's messages.
    StatusAnnouncer* announcer() const { return m_announcer; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void place_parts();

    std::array<QLabel*, part_count> m_parts{};
    StatusAnnouncer* m_announcer = nullptr;
};

}  // namespace pricelookup::ui
