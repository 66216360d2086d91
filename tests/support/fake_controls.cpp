/*
 * Implements the in-memory window's control operations by writing into public fields that a test
 * reads afterwards. The constructor takes the starting status texts and timer periods from the
 * window definition and applies them through set_period, so the clock's countdown counts as one
 * start. The menu and timer setters ignore requests that match the current state, so the build and
 * start counters grow only on a real change. The row and cell operations check both indices:
 * out-of-range writes are ignored and out-of-range reads give empty text.
 */
#include "tests/support/fake_controls.h"

#include "ui/window_definition.h"

namespace pricelookup::test {

FakeControls::FakeControls() {
    for (std::size_t i = 0; i < status_parts.size(); ++i) {
        status_parts[i] = std::string(ui::definition::status_parts[i].start_text);
    }
    // The clock runs from the window's creation, the auto-search timer starts stopped.
    set_period(controls::Timer::auto_search, ui::definition::auto_search_timer_start_period);
    set_period(controls::Timer::clock, ui::definition::clock_timer_start_period);
}

void FakeControls::set_item_visible(controls::MenuItem item, bool visible) {
    bool& hidden = item_hidden[static_cast<std::size_t>(item)];
    // The item is already in the requested state: there is no rebuild and menu_bar_builds stays
    // the same.
    if (hidden == !visible) return;
    hidden = !visible;
    ++menu_bar_builds;
}

void FakeControls::set_period(controls::Timer timer, std::int32_t period_ms) {
    // A negative period counts as 0, so -5 stops the timer just as 0 does.
    const std::int32_t period_value = period_ms < 0 ? 0 : period_ms;
    const auto index = static_cast<std::size_t>(timer);
    // The comparison comes after clamping, so setting -5 on a stopped timer equals the stored 0
    // and does nothing.
    if (period_value == timer_period[index]) return;  // a running countdown goes on
    timer_period[index] = period_value;
    timer_running[index] = period_value > 0;
    // Every change to a positive period counts a start, so 1000 followed by 500 gives two starts.
    if (period_value > 0) ++timer_starts[index];
}

void FakeControls::set_part_text(std::int32_t part, std::string_view text) {
    // The write is recorded before the range check, so writes to parts -1 or 3 appear in
    // part_writes even though they change no part.
    part_writes.push_back({part, std::string(text), rows.size()});
    if (part >= 0 && static_cast<std::size_t>(part) < status_parts.size()) {
        status_parts[static_cast<std::size_t>(part)] = std::string(text);
    }
}

void FakeControls::clear_rows() {
    rows.clear();
    // Clearing also drops the selection, so selected_row gives no_row afterwards.
    selected = controls::no_row;
}

std::int32_t FakeControls::append_row(std::string_view caption) {
    // At row_limit the row is refused and no_row is returned, leaving the list unchanged.
    if (rows.size() >= row_limit) return controls::no_row;
    Row row;
    row[0] = std::string(caption);
    rows.push_back(std::move(row));
    // This is the new row's index, 0 for the first row after a clear.
    return static_cast<std::int32_t>(rows.size() - 1);
}

void FakeControls::set_cell_text(std::int32_t row, std::int32_t column, std::string_view text) {
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) return;
    // column_count is 7, so only columns 0 to 6 are accepted.
    if (column < 0 || column >= column_count) return;
    rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = std::string(text);
}

std::string FakeControls::get_cell_text(std::int32_t row, std::int32_t column) {
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) return {};
    if (column < 0 || column >= column_count) return {};
    return rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void FakeControls::show_message(std::string_view text, std::int32_t flags) {
    messages.emplace_back(std::string(text), flags);
    // The callback runs after the message has been recorded, so it already sees the message in
    // messages.
    if (while_message_open) while_message_open();
}

bool FakeControls::copy_to_clipboard(std::string_view text) {
    // When the clipboard is not free, the call fails and leaves clipboard unchanged.
    if (!clipboard_free) return false;
    clipboard = std::string(text);
    return true;
}

}  // namespace pricelookup::test
