// The real program under different desktops' settings: a GTK desktop with GNOME's
// Cantarell 11 or a big font, HiDPI scaling, an English or C locale, an icon theme that
// has the program's icon. In every case the window draws with its own 12-pixel font,
// the texts fit their controls, Qt's own texts are Chinese and the window has an icon.
// The program measures itself (look_driver.cpp) on this test's X server.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"

namespace {

namespace fs = std::filesystem;
namespace test = pricelookup::test;
using namespace std::chrono_literals;

// Settings of the test's environment that would decide the outcome instead of the case.
constexpr const char* replaced_settings[] = {"LANG",
                                             "LANGUAGE",
                                             "LC_ALL",
                                             "LC_MESSAGES",
                                             "QT_QPA_PLATFORMTHEME",
                                             "QT_STYLE_OVERRIDE",
                                             "QT_SCALE_FACTOR",
                                             "QT_FONT_DPI",
                                             "XDG_CONFIG_HOME",
                                             "XDG_DATA_DIRS",
                                             "XDG_CURRENT_DESKTOP",
                                             "DESKTOP_SESSION"};

// Qt's Simplified Chinese captions of a line edit's context menu (qtbase_zh_CN).
const std::string chinese_context_menu = "撤消(&U)|重做(&R)|剪切(&T)|复制(&C)|粘贴(&P)|删除|全选";

// A caption without its keyboard mnemonic: "确定(&O)" -> "确定". Under the GTK theme Qt
// gives the OK button the mnemonic "&OK", which the translation keeps as "(&O)".
std::string without_mnemonic(std::string caption) {
    const std::size_t at = caption.rfind("(&");
    if (at != std::string::npos && caption.size() == at + 4 && caption.back() == ')')
        caption.resize(at);
    return caption;
}

struct LookCase {
    const char* name;
    std::map<std::string, std::string> settings;  // @ stands for the case's own folder
    double scale = 1;
    bool theme_icon = false;  // the icon theme holds a red icon for the program
};

struct Report {
    std::map<std::string, std::string> values;  // first word -> rest, for unique facts
    std::vector<std::string> fonts;             // "part size cjk family"
    std::vector<std::string> fits;              // "place needed room"
};

class DesktopLook : public testing::TestWithParam<LookCase> {
  protected:
    void SetUp() override {
        m_folder = fs::temp_directory_path() /
                   ("pricelookup-look-" + std::to_string(::getpid()) + "-" + GetParam().name);
        fs::remove_all(m_folder);
        // GTK reads the desktop's font from here when no settings daemon runs.
        fs::create_directories(m_folder / "config" / "gtk-3.0");
        fs::create_directories(m_folder / "share");
    }
    void TearDown() override { fs::remove_all(m_folder); }

    void write_gtk_font(const std::string& font) const {
        std::ofstream(m_folder / "config" / "gtk-3.0" / "settings.ini")
            << "[Settings]\ngtk-font-name=" << font << "\n";
    }

    void install_red_theme_icon() const {
        const fs::path theme = m_folder / "share" / "icons" / "hicolor";
        fs::create_directories(theme / "48x48" / "apps");
        std::ofstream(theme / "index.theme")
            << "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n"
               "[48x48/apps]\nSize=48\nContext=Applications\nType=Threshold\n";
        QImage red(48, 48, QImage::Format_RGB32);
        red.fill(QColor(255, 0, 0));
        ASSERT_TRUE(red.save(QString::fromStdString(
            (theme / "48x48" / "apps" / "net.pricelookup.PriceLookup.png").string())));
    }

    Report run_program(const std::map<std::string, std::string>& settings) const {
        const fs::path report_file = m_folder / "report.txt";
        std::vector<std::string> changes(std::begin(replaced_settings),
                                         std::end(replaced_settings));
        changes.push_back("PRICELOOKUP_LOOK_REPORT=" + report_file.string());
        changes.push_back("XDG_CONFIG_HOME=" + (m_folder / "config").string());
        changes.push_back("XDG_DATA_DIRS=" + (m_folder / "share").string() + ":/usr/share");
        for (auto [name, value] : settings) {
            for (std::size_t at = value.find('@'); at != std::string::npos; at = value.find('@')) {
                value.replace(at, 1, m_folder.string());
            }
            changes.push_back(name + "=" + value);
        }
        const pid_t pid = test::start_child({LOOK_DRIVER}, test::environment_with(changes));
        EXPECT_GT(pid, 0) << "the program did not start";
        const int status = test::wait_for_exit(pid, 90s);
        if (status == test::child_killed_after_limit) ADD_FAILURE() << "the program did not end";
        EXPECT_EQ(status, 0) << "status " << status;

        Report report;
        std::ifstream in(report_file);
        for (std::string line; std::getline(in, line);) {
            const std::size_t space = line.find(' ');
            const std::string key = line.substr(0, space);
            const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
            if (key == "font")
                report.fonts.push_back(rest);
            else if (key == "fit")
                report.fits.push_back(rest);
            else
                report.values[key] = rest;
        }
        return report;
    }

  private:
    fs::path m_folder;
};

TEST_P(DesktopLook, OwnFontTextsThatFitChineseQtTextsAndAnIcon) {
    const LookCase& c = GetParam();
    if (c.theme_icon) install_red_theme_icon();
    if (c.settings.count("QT_QPA_PLATFORMTHEME") != 0) {
        write_gtk_font(c.settings.count("PRICELOOKUP_GTK_FONT") != 0
                           ? c.settings.at("PRICELOOKUP_GTK_FONT")
                           : "Cantarell 11");
    }
    const Report report = run_program(c.settings);

    EXPECT_EQ(report.values.count("never"), 0u) << "the window was never shown";
    ASSERT_GE(report.fonts.size(), 8u);
    for (const std::string& font : report.fonts) {
        std::istringstream fields(font);
        std::string part;
        int pixels = 0, cjk = 0;
        fields >> part >> pixels >> cjk;
        EXPECT_EQ(pixels, 12) << font;
        EXPECT_EQ(cjk, 1) << font << ": a face without Chinese";
    }
    ASSERT_GE(report.fits.size(), 19u);
    for (const std::string& fit : report.fits) {
        std::istringstream fields(fit);
        std::string place;
        int needed = 0, room = 0;
        fields >> place >> needed >> room;
        EXPECT_GT(needed, 0) << fit;
        EXPECT_LE(needed, room) << place << " needs " << needed << " pixels, has " << room;
    }
    EXPECT_EQ(report.values.count("scale") ? std::stod(report.values.at("scale")) : 0.0, c.scale);

    EXPECT_EQ(without_mnemonic(
                  report.values.count("message_button") ? report.values.at("message_button") : ""),
              "确定");
    EXPECT_EQ(report.values.count("context_menu") ? report.values.at("context_menu") : "",
              chinese_context_menu);

    ASSERT_EQ(report.values.count("icon"), 1u);
    const std::string icon = report.values.at("icon");
    EXPECT_EQ(icon.substr(0, 2), "0 ") << "the window has no icon";
    if (c.theme_icon) {
        EXPECT_EQ(icon, "0 255,0,0") << "not the icon theme's icon";
    } else {
        EXPECT_NE(icon, "0 255,0,0");
        EXPECT_NE(icon, "0 0,0,0") << "an empty icon";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, DesktopLook,
    testing::Values(LookCase{"plain_x_c_locale", {{"LANG", "C"}}},
                    LookCase{"gtk_theme_cantarell_11",
                             {{"QT_QPA_PLATFORMTHEME", "gtk3"}, {"LANG", "C.UTF-8"}}},
                    LookCase{"gtk_theme_big_font",
                             {{"QT_QPA_PLATFORMTHEME", "gtk3"},
                              {"PRICELOOKUP_GTK_FONT", "DejaVu Sans 16"},
                              {"LANG", "en_US.UTF-8"}}},
                    // Qt scales by the font DPI as well: 192 is a scale of 2.
                    LookCase{"big_font_dpi", {{"QT_FONT_DPI", "192"}, {"LANG", "en_GB.UTF-8"}}, 2},
                    LookCase{"hidpi_scale_2", {{"QT_SCALE_FACTOR", "2"}, {"LANG", "C"}}, 2},
                    LookCase{"chinese_locale", {{"LANG", "zh_CN.UTF-8"}}},
                    LookCase{"icon_theme_has_the_icon", {{"LANG", "C"}}, 1, true}),
    [](const testing::TestParamInfo<LookCase>& param) { return std::string(param.param.name); });

}  // namespace
