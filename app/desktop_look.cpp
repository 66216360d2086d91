#include "app/desktop_look.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QStringList>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include "app/desktop_id.h"
#include "ui/window_definition.h"

namespace pricelookup::app {
namespace {

// Qt's catalogues with the texts the program shows: the widgets' own (qtbase) and the
// preview pane's context menu (qtwebengine).
constexpr const char* qt_catalogues[] = {"qtbase_zh_CN", "qtwebengine_zh_CN"};

// Where the build puts the program's icon among its resources (app/CMakeLists.txt).
constexpr const char* built_in_icon = ":/icons/net.pricelookup.PriceLookup.png";

QString latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

void use_window_font() {
    QStringList families;
    for (const std::string_view family : ui::definition::window_font_families) {
        families << latin1(family);
    }
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(ui::definition::window_font_pixel_size);
    // Set without a class name, this also drops the fonts the theme gave to menus,
    // headers, message boxes and the like, and a later change of the desktop's font
    // leaves it in place.
    QApplication::setFont(font);
}

void load_qt_translation(QApplication& application) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* catalogue : qt_catalogues) {
        auto* translator = new QTranslator(&application);
        if (translator->load(QString::fromLatin1(catalogue), folder)) {
            QCoreApplication::installTranslator(translator);
        } else {
            delete translator;  // not installed: Qt's English texts stay
        }
    }
}

void use_window_icon() {
    QApplication::setWindowIcon(
        QIcon::fromTheme(latin1(desktop_id), QIcon(QString::fromLatin1(built_in_icon))));
}

// Looking the icon up in the icon theme reads the theme's index files: a few
// milliseconds that the first window need not wait for. The icon comes in the turn of
// the event loop after the first window has been painted, and Qt gives it to the
// windows that are already on the screen.
class IconAfterFirstPaint : public QObject {
  public:
    explicit IconAfterFirstPaint(QObject* parent) : QObject(parent) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow()) {
            QCoreApplication::instance()->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                use_window_icon();
                deleteLater();
            });
        }
        return false;
    }
};

}  // namespace

void apply_desktop_look(QApplication& application) {
    use_window_font();
    load_qt_translation(application);
    application.installEventFilter(new IconAfterFirstPaint(&application));
}

}  // namespace pricelookup::app
