/*
 * Puts a wrapper in front of the toolkit's accessible description of the result list: every
 * question about the widget and its table goes to the toolkit's interface, except where the row or
 * column lies outside the list, or where the child is the header corner. Out-of-range cells come
 * back as NoCell objects, one per column plus one for -1, made on first request and kept in the
 * accessibility registry by id. The toolkit's corner pane is replaced by a named HeaderCorner,
 * registered when the wrapper is built. Both kinds are deleted with the wrapper, which also
 * deletes the toolkit's interface if the registry still holds it.
 */
#include "ui/result_list_accessible.h"

#include <QAccessible>
#include <QHash>
#include <QHeaderView>
#include <QPointer>
#include <algorithm>

#include "ui/qt_text.h"
#include "ui/result_list.h"
#include "ui/window_definition.h"

namespace pricelookup::ui {
namespace {

// Declared ahead because NoCell and HeaderCorner hold a reference to the wrapper and call its
// list() and self(), which are defined further down.
class ResultListAccessible;

// A place of the list where there is no cell: not selected, of no extent, at no row or
// column. Asked about a column of the list (row 0 of an empty list, say), it still
// gives that column's header.
class NoCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
  public:
    // column is the list column this place lies in, or -1 when the column is outside the list too;
    // only columnHeaderCells() uses it.
    NoCell(const ResultListAccessible& table, int column) : m_table(table), m_column(column) {}

    bool isValid() const override { return true; }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text) const override { return {}; }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    // Marked invisible and nothing else, so a screen reader neither shows it nor reports it as
    // selected.
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = true;
        return state;
    }
    // Only the table cell interface is answered, so the bridge's cell queries reach the fixed
    // answers below instead of a missing cell.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TableCellInterface
                   ? static_cast<QAccessibleTableCellInterface*>(this)
                   : nullptr;
    }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    // -1 row and column and 0 extents tell the asker that this place is not inside the list.
    int columnIndex() const override { return -1; }
    int rowIndex() const override { return -1; }
    int columnExtent() const override { return 0; }
    int rowExtent() const override { return 0; }
    QAccessibleInterface* table() const override { return parent(); }

  private:
    const ResultListAccessible& m_table;
    int m_column;
};

// The corner where the column header meets the row header: the toolkit lists it as an
// unnamed panel.
class HeaderCorner : public QAccessibleInterface {
  public:
    // Keeps a reference to the wrapper, which registers and deletes it, so the corner never
    // outlives the table it reports as its parent.
    explicit HeaderCorner(const ResultListAccessible& table) : m_table(table) {}

    bool isValid() const override { return true; }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text text) const override {
        return text == QAccessible::Name
                   ? to_qstring(definition::result_list_corner_accessible_name)
                   : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Pane; }
    QAccessible::State state() const override { return {}; }

  private:
    const ResultListAccessible& m_table;
};

class ResultListAccessible : public QAccessibleInterface,
                             public QAccessibleTableInterface
#if PRICELOOKUP_TABLE_SELECTION_INTERFACE
    ,
                             public QAccessibleSelectionInterface
#endif
{
  public:
    // The table methods all forward to m_toolkit_table, so the toolkit's interface must answer the
    // table interface; its registry id is taken now so the destructor can find out whether it is
    // still registered.
    ResultListAccessible(ResultList* list, QAccessibleInterface* toolkit)
        : m_list(list),
          m_toolkit(toolkit),
          m_toolkit_id(QAccessible::uniqueId(toolkit)),
          m_toolkit_table(toolkit->tableInterface()) {
        // Registered once here; own() hands out this id's interface wherever the toolkit would
        // give its own corner pane.
        m_corner_id = QAccessible::registerAccessibleInterface(new HeaderCorner(*this));
    }

    ~ResultListAccessible() override {
        // Each no-cell was registered through no_cell(), so the registry owns it and deleting by
        // id is the way to free it.
        for (const QAccessible::Id id : std::as_const(m_no_cell_ids)) {
            QAccessible::deleteAccessibleInterface(id);
        }
        QAccessible::deleteAccessibleInterface(m_corner_id);
        // Gone already if the toolkit's cache was emptied first (at the program's end).
        if (QAccessible::accessibleInterface(m_toolkit_id) == m_toolkit) {
            QAccessible::deleteAccessibleInterface(m_toolkit_id);
        }
    }

    ResultList* list() const { return m_list; }
    // Looked up each time through the registry, so NoCell and HeaderCorner name as their parent
    // whatever interface the toolkit currently gives for the list.
    QAccessibleInterface* self() const { return QAccessible::queryAccessibleInterface(m_list); }

    // The interface itself: the toolkit's, apart from the children of its own.
    bool isValid() const override { return !m_list.isNull() && m_toolkit->isValid(); }
    QObject* object() const override { return m_toolkit->object(); }
    QWindow* window() const override { return m_toolkit->window(); }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override {
        return m_toolkit->relations(match);
    }
    // Passed through own() like every child taken from the toolkit, so the toolkit's corner pane
    // never reaches a screen reader in place of the named corner.
    QAccessibleInterface* focusChild() const override { return own(m_toolkit->focusChild()); }
    QAccessibleInterface* childAt(int x, int y) const override {
        return own(m_toolkit->childAt(x, y));
    }
    QAccessibleInterface* parent() const override { return m_toolkit->parent(); }
    QAccessibleInterface* child(int index) const override {
        // Checked here, so an index past the end gets nullptr without the toolkit being asked at
        // all.
        if (index < 0 || index >= childCount()) return nullptr;
        return own(m_toolkit->child(index));
    }
    int childCount() const override { return m_toolkit->childCount(); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // A no-cell lies at no index; the named corner is reported at the index where the toolkit
        // lists its own pane.
        if (child == nullptr || dynamic_cast<const NoCell*>(child) != nullptr) return -1;
        if (dynamic_cast<const HeaderCorner*>(child) != nullptr) return corner_index();
        // Only children that name this interface as their parent have an index here.
        if (child->parent() != this) return -1;
        return m_toolkit->indexOfChild(child);
    }
    QString text(QAccessible::Text text) const override { return m_toolkit->text(text); }
    void setText(QAccessible::Text text, const QString& value) override {
        m_toolkit->setText(text, value);
    }
    QRect rect() const override { return m_toolkit->rect(); }
    QAccessible::Role role() const override { return m_toolkit->role(); }
    QAccessible::State state() const override { return m_toolkit->state(); }
    QColor foregroundColor() const override { return m_toolkit->foregroundColor(); }
    QColor backgroundColor() const override { return m_toolkit->backgroundColor(); }
    // The table and selection interfaces are this object's, so their calls get the range checks
    // below; any other type is the toolkit's.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface) {
            return static_cast<QAccessibleTableInterface*>(this);
        }
#if PRICELOOKUP_TABLE_SELECTION_INTERFACE
        if (type == QAccessible::SelectionInterface) {
            return static_cast<QAccessibleSelectionInterface*>(this);
        }
#endif
        return m_toolkit->interface_cast(type);
    }

    // The table: the toolkit's for every place inside the list.
    QAccessibleInterface* caption() const override { return m_toolkit_table->caption(); }
    QAccessibleInterface* summary() const override { return m_toolkit_table->summary(); }
    // On an empty list with 3 columns, cellAt(0, 1) fails has_row and gives the no-cell of column
    // 1, while cellAt(0, 5) also fails has_column and gives the no-cell of -1.
    QAccessibleInterface* cellAt(int row, int column) const override {
        if (has_row(row) && has_column(column)) return m_toolkit_table->cellAt(row, column);
        return no_cell(has_column(column) ? column : -1);
    }
    int selectedCellCount() const override { return m_toolkit_table->selectedCellCount(); }
    QList<QAccessibleInterface*> selectedCells() const override {
        return m_toolkit_table->selectedCells();
    }
    QString columnDescription(int column) const override {
        return has_column(column) ? m_toolkit_table->columnDescription(column) : QString();
    }
    QString rowDescription(int row) const override {
        return has_row(row) ? m_toolkit_table->rowDescription(row) : QString();
    }
    int selectedColumnCount() const override { return m_toolkit_table->selectedColumnCount(); }
    int selectedRowCount() const override { return m_toolkit_table->selectedRowCount(); }
    int columnCount() const override { return m_toolkit_table->columnCount(); }
    int rowCount() const override { return m_toolkit_table->rowCount(); }
    QList<int> selectedColumns() const override { return m_toolkit_table->selectedColumns(); }
    QList<int> selectedRows() const override { return m_toolkit_table->selectedRows(); }
    // Every method that takes a row or column index is checked first, so the toolkit only ever
    // sees indexes inside the list.
    bool isColumnSelected(int column) const override {
        return has_column(column) && m_toolkit_table->isColumnSelected(column);
    }
    bool isRowSelected(int row) const override {
        return has_row(row) && m_toolkit_table->isRowSelected(row);
    }
    bool selectRow(int row) override { return has_row(row) && m_toolkit_table->selectRow(row); }
    bool selectColumn(int column) override {
        return has_column(column) && m_toolkit_table->selectColumn(column);
    }
    bool unselectRow(int row) override { return has_row(row) && m_toolkit_table->unselectRow(row); }
    bool unselectColumn(int column) override {
        return has_column(column) && m_toolkit_table->unselectColumn(column);
    }
    void modelChange(QAccessibleTableModelChangeEvent* event) override {
        m_toolkit_table->modelChange(event);
    }

#if PRICELOOKUP_TABLE_SELECTION_INTERFACE
    // The selection: the list selects whole rows, so a cell stands for its row.
    int selectedItemCount() const override { return selectedCellCount(); }
    // The toolkit's selected cells are returned as they are, even though the list selects whole
    // rows.
    QList<QAccessibleInterface*> selectedItems() const override { return selectedCells(); }
    bool isSelected(QAccessibleInterface* child) const override {
        const QAccessibleTableCellInterface* cell = row_cell(child);
        return cell != nullptr && cell->isSelected();
    }
    // Selecting any cell of a row selects that whole row, through selectRow's range check.
    bool select(QAccessibleInterface* child) override {
        const QAccessibleTableCellInterface* cell = row_cell(child);
        return cell != nullptr && selectRow(cell->rowIndex());
    }
    bool unselect(QAccessibleInterface* child) override {
        const QAccessibleTableCellInterface* cell = row_cell(child);
        return cell != nullptr && unselectRow(cell->rowIndex());
    }
    // selectAll and clear fall to the toolkit's own selection interface, and give false when it
    // has none.
    bool selectAll() override {
        auto* selection = toolkit_selection();
        return selection != nullptr && selection->selectAll();
    }
    bool clear() override {
        auto* selection = toolkit_selection();
        return selection != nullptr && selection->clear();
    }
#endif

  private:
    // Bounds are read from the toolkit's current counts on each call, so they follow rows as they
    // are added or removed.
    bool has_row(int row) const { return row >= 0 && row < rowCount(); }
    bool has_column(int column) const { return column >= 0 && column < columnCount(); }

    // What is shown for the toolkit's child `child`: its own corner is the named one.
    QAccessibleInterface* own(QAccessibleInterface* child) const {
        // Every pane among the toolkit's children is taken to be its corner.
        if (child != nullptr && child->role() == QAccessible::Pane) {
            return QAccessible::accessibleInterface(m_corner_id);
        }
        return child;
    }

    // Where the toolkit lists its corner: in the header row, if anywhere.
    int corner_index() const {
        // The toolkit lists its header row first, columns plus one corner: with 4 columns and 100
        // children only indexes 0 to 4 are searched.
        const int header_row = std::min(childCount(), columnCount() + 1);
        for (int index = 0; index < header_row; ++index) {
            QAccessibleInterface* child = m_toolkit->child(index);
            if (child != nullptr && child->role() == QAccessible::Pane) return index;
        }
        return -1;
    }

    // The no-cell of `column` (-1: of a place outside the columns), made once.
    QAccessibleInterface* no_cell(int column) const {
        // Cached by column, so repeated queries about the same empty place give the same interface
        // and never register it twice.
        auto id = m_no_cell_ids.constFind(column);
        if (id == m_no_cell_ids.constEnd()) {
            // The newly registered id is stored before the lookup below, and the registry owns the
            // interface from now on.
            id = m_no_cell_ids.insert(
                column, QAccessible::registerAccessibleInterface(new NoCell(*this, column)));
        }
        return QAccessible::accessibleInterface(*id);
    }

#if PRICELOOKUP_TABLE_SELECTION_INTERFACE
    // The cell interface of `child` if it is one of the list's cells of a row.
    const QAccessibleTableCellInterface* row_cell(QAccessibleInterface* child) const {
        // Only cells that name this table as their parent and lie in a row of the list count;
        // anything else makes the selection calls give false.
        if (child == nullptr || child->role() != QAccessible::Cell || child->parent() != this) {
            return nullptr;
        }
        const QAccessibleTableCellInterface* cell = child->tableCellInterface();
        return cell != nullptr && has_row(cell->rowIndex()) ? cell : nullptr;
    }
    // The toolkit's interface may not provide one, and then this gives nullptr.
    QAccessibleSelectionInterface* toolkit_selection() const {
        return static_cast<QAccessibleSelectionInterface*>(
            m_toolkit->interface_cast(QAccessible::SelectionInterface));
    }
#endif

    // A guarded pointer, so isValid() and HeaderCorner::rect() see nullptr once the list is
    // destroyed.
    QPointer<ResultList> m_list;
    // Owned by this wrapper: the destructor deletes it when the registry still holds it.
    QAccessibleInterface* m_toolkit;
    QAccessible::Id m_toolkit_id;
    QAccessibleTableInterface* m_toolkit_table;
    QAccessible::Id m_corner_id = 0;
    // Mutable because no_cell() fills it from const table queries such as cellAt().
    mutable QHash<int, QAccessible::Id> m_no_cell_ids;
};

QAccessibleInterface* NoCell::parent() const {
    return m_table.self();
}

// An out-of-range column (-1) has no header, and neither does a no-cell whose list is gone.
QList<QAccessibleInterface*> NoCell::columnHeaderCells() const {
    // The column headers come first among the list's children, one per column.
    QAccessibleInterface* table = m_table.self();
    if (m_column < 0 || table == nullptr || table->tableInterface() == nullptr) return {};
    // Counts header cells among the list's first columnCount()+1 children: with the corner at
    // index 0 and headers at 1 to 3, column 2 gets the child at index 3.
    const int header_row =
        std::min(table->childCount(), table->tableInterface()->columnCount() + 1);
    int column = 0;
    for (int index = 0; index < header_row; ++index) {
        QAccessibleInterface* child = table->child(index);
        // The corner, seen here as the wrapper's Pane, and any other non-header child are skipped
        // without being counted.
        if (child == nullptr || child->role() != QAccessible::ColumnHeader) continue;
        if (column == m_column) return {child};
        ++column;
    }
    return {};
}

QAccessibleInterface* HeaderCorner::parent() const {
    return m_table.self();
}

QRect HeaderCorner::rect() const {
    // Once the list is gone the corner has no place on the screen and gives an empty rectangle.
    const ResultList* list = m_table.list();
    if (list == nullptr) return {};
    const int frame = list->frameWidth();
    const QPoint corner = list->mapToGlobal(QPoint(frame, frame));
    // A hidden header takes no room: the list hides its vertical header, so the corner's width is
    // 0 and its height is the column header's.
    const int width = list->verticalHeader()->isVisible() ? list->verticalHeader()->width() : 0;
    const int height =
        list->horizontalHeader()->isVisible() ? list->horizontalHeader()->height() : 0;
    return {corner, QSize(width, height)};
}

}  // namespace

// Ownership of toolkit_table passes to the returned wrapper, which deletes it in its own
// destructor unless the registry has already let it go.
QAccessibleInterface* make_result_list_accessible(ResultList* list,
                                                  QAccessibleInterface* toolkit_table) {
    return new ResultListAccessible(list, toolkit_table);
}

}  // namespace pricelookup::ui
