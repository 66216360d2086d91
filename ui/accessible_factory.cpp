#include "ui/accessible_factory.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QWindow>

#include "ui/result_list.h"
#include "ui/result_list_accessible.h"
#include "ui/status_announcer.h"

namespace pricelookup::ui {
namespace {

// The application as the toolkit describes it, less the top-level windows that are not
// shown: pop-ups are reached through what opened them, as the toolkit does anyway.
class ShownWindowsApplication : public QAccessibleApplication {
  public:
    int childCount() const override { return static_cast<int>(shown_top_levels().size()); }

    QAccessibleInterface* child(int index) const override {
        const QObjectList top_levels = shown_top_levels();
        if (index < 0 || index >= top_levels.size()) return nullptr;
        return QAccessible::queryAccessibleInterface(top_levels.at(index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr) return -1;
        return static_cast<int>(shown_top_levels().indexOf(child->object()));
    }

  private:
    static QObjectList shown_top_levels() {
        QObjectList objects;
        const QWindowList windows = QGuiApplication::topLevelWindows();
        for (QWindow* window : windows) {
            if (!window->isVisible() || window->type() == Qt::Popup ||
                window->type() == Qt::Desktop) {
                continue;
            }
            QAccessibleInterface* root = window->accessibleRoot();
            if (root != nullptr && root->object() != nullptr) objects.append(root->object());
        }
        return objects;
    }
};

// The result list's description, in front of the toolkit's own, which is asked for here:
// while it is, this factory leaves the list to the toolkit.
QAccessibleInterface* result_list_accessible(ResultList* list) {
    static bool asking_toolkit = false;
    if (asking_toolkit) return nullptr;
    asking_toolkit = true;
    QAccessibleInterface* toolkit = QAccessible::queryAccessibleInterface(list);
    asking_toolkit = false;
    if (toolkit == nullptr || toolkit->tableInterface() == nullptr) return nullptr;
    return make_result_list_accessible(list, toolkit);
}

QAccessibleInterface* program_accessible(const QString& class_name, QObject* object) {
    if (object == qApp && class_name == QLatin1String("QApplication")) {
        return new ShownWindowsApplication;
    }
    if (auto* announcer = qobject_cast<StatusAnnouncer*>(object)) {
        return new QAccessibleWidget(announcer, QAccessible::Notification);
    }
    if (auto* list = qobject_cast<ResultList*>(object)) return result_list_accessible(list);
    return nullptr;
}

}  // namespace

void install_accessible_factory() {
    static const bool installed = [] {
        QAccessible::installFactory(program_accessible);
        return true;
    }();
    static_cast<void>(installed);
}

}  // namespace pricelookup::ui
