#pragma once

// The language of the web engine's own texts in the preview pane (the page shown when a
// picture cannot be loaded, and the like). The engine takes it from the system's locale
// when it starts; the program's texts are Chinese whatever the locale, and so are these.

namespace pricelookup::webpane {

// Asks the web engine for its Simplified Chinese texts, unless the user named a language
// for it (--lang in QTWEBENGINE_CHROMIUM_FLAGS). Takes effect only before the engine
// starts, with the pane's first web view.
//   QTWEBENGINE_CHROMIUM_FLAGS="--foo"      -> "--foo --lang=zh-CN"
//   QTWEBENGINE_CHROMIUM_FLAGS="--lang=de"  -> unchanged
void use_chinese_engine_texts();

}  // namespace pricelookup::webpane
