#pragma once

// What screen readers are told about the result list. The toolkit's own table
// description answers every question about the list's rows, cells and headers; this
// one stands in front of it and answers itself where the toolkit's would fail:
// - A screen reader may ask about any row and column, also of an empty list. The
//   toolkit finds no cell there, and its AT-SPI bridge reads that missing cell without
//   checking it (IsSelected, GetRowHeader, Get{Row,Column}ExtentAt): the program would
//   crash. A place outside the list is answered by an empty, unselected cell of no
//   extent instead, without the toolkit's "invalid index" warning on standard error.
// - A child index past the last child is answered by no child, again without a warning.
// - The corner between the list's headers is named by what it is.
// - Selecting, unselecting and asking about the selection of a child through the
//   selection interface act on the child's row.

#include <QAccessibleInterface>
#include <QtGlobal>

class QObject;

// Since Qt 6.5 screen readers select a table's children through a selection interface
// of the table's own; the toolkit's answers it only for children it made itself.
#define PRICELOOKUP_TABLE_SELECTION_INTERFACE (QT_VERSION >= QT_VERSION_CHECK(6, 5, 0))

namespace pricelookup::ui {

class ResultList;

// The list's description in front of `toolkit_table`, the toolkit's own description of
// `list`. The caller hands over the toolkit's, which is deleted with the returned one.
//   QAccessible::queryAccessibleInterface(result_list)->tableInterface()->cellAt(0, 0)
//   -> on an empty list, a cell with rowIndex() == -1 and isSelected() == false
QAccessibleInterface* make_result_list_accessible(ResultList* list,
                                                  QAccessibleInterface* toolkit_table);

}  // namespace pricelookup::ui
