/*
 * Sets the web engine's language through the environment variable it reads its flags from.
 */
#include "webpane/engine_language.h"

#include <QByteArray>
#include <QtGlobal>

namespace pricelookup::webpane {

void use_chinese_engine_texts() {
    constexpr const char* flags_variable = "QTWEBENGINE_CHROMIUM_FLAGS";
    QByteArray flags = qgetenv(flags_variable);
    // A language the user already named anywhere in the flags is kept as it is.
    if (flags.contains("--lang=")) return;
    // A space keeps the added flag apart from the last one already there.
    if (!flags.isEmpty()) flags += ' ';
    flags += "--lang=zh-CN";
    qputenv(flags_variable, flags);
}

}  // namespace pricelookup::webpane
