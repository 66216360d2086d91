// What the user sees of the preview, measured from outside on the X server: from the
// click on a result row to the picture's pixels on the screen, for the first picture
// (the web view is created by that click) and for later ones, in the real program
// with its own event loop, against a catalogue and picture servers on 127.0.0.1.
// Beside it, in the same run and alternated with it, the floor: a minimal program that
// is only a QWebEngineView created at the click, showing the same pictures. Also the
// start-up: the time from starting the process to its window on the screen, and the
// memory (PSS and RSS of the program and of the web engine's processes) a second after
// the window was shown, right before the first picture (the program: after a search
// has listed its rows) and a second after it, beside a plain Qt Widgets window of the
// same controls. As root, after the warm runs, as many runs start the program and the
// plain window with cold caches (the kernel's page cache dropped before each start):
// window shown and memory when shown. The medians end with the ratios of the program
// to the plain window and to the minimal web view.
//   scripts/measure-preview.sh [runs]          (an X server of its own; see docs/figures.md)
//   preview_on_screen_bench [runs] [--opengl]  (on the X server of $DISPLAY)
// --opengl adds the program as it ran before, on OpenGL: the user's own settings
// QSG_RHI_BACKEND=opengl and QT_XCB_GL_INTEGRATION=xcb_glx, which the program keeps.
// Every process it starts is ended before it ends; a run that cannot finish (no
// window, no picture within 30 s) ends the benchmark with exit status 1.

#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/preview/child_process.h"
#include "bench/preview/process_memory.h"
#include "bench/preview/x_screen.h"
#include "tests/support/listing_pages.h"
#include "tests/support/loopback_server.h"
#include "tests/view/support/picture_server.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using pricelookup::bench::ChildProcess;
using pricelookup::bench::Colour;
using pricelookup::bench::memory_of;
using pricelookup::bench::ProcessMemory;
using pricelookup::bench::XScreen;
using pricelookup::test::Entry;
using pricelookup::test::LoopbackServer;
using pricelookup::test::PictureServer;
using pricelookup::test::Reply;

// One colour per picture, each far from the one before it and from white and black.
constexpr std::array<Colour, 6> picture_colours{
    {{0, 139, 139}, {200, 60, 0}, {60, 0, 200}, {0, 160, 0}, {200, 0, 140}, {120, 120, 0}}};
constexpr auto picture_time_limit = 30s;

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what);
}

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

std::string png_of(Colour colour) {
    QImage image(320, 120, QImage::Format_RGB32);
    image.fill(QColor(colour.red, colour.green, colour.blue));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

bool near(Colour a, Colour b) {
    return std::abs(a.red - b.red) <= 8 && std::abs(a.green - b.green) <= 8 &&
           std::abs(a.blue - b.blue) <= 8;
}

// Clicks at `click` and watches the pixel at `look` until it shows `colour`; gives the time
// from the click to then.
double click_until_shown(XScreen& screen, int click_x, int click_y, int look_x, int look_y,
                         Colour colour) {
    const auto clicked = Clock::now();
    screen.click(click_x, click_y);
    while (!near(screen.pixel(look_x, look_y), colour)) {
        if (Clock::now() - clicked > picture_time_limit) {
            fail("a picture did not come within 30 s, at " + std::to_string(look_x) + "," +
                 std::to_string(look_y));
        }
        std::this_thread::sleep_for(1ms);
    }
    return ms(Clock::now() - clicked);
}

// ---- one measurement of one program ----

struct Figures {
    double window_shown = 0;        // ms from the start of the process
    ProcessMemory shown;            // when the window was on the screen
    double library_load = 0;        // ms the program took to load the web view's library
    double longest_load_step = 0;   // ms of its longest step between two turns of the loop
    double longest_read_ahead = 0;  // ms of the longest step reading its files ahead
    int files_read_ahead = 0;
    double first_picture = 0;
    std::vector<double> later_pictures;
    ProcessMemory started;  // a second after the window was shown (the program: before its search)
    ProcessMemory before;   // settled, right before the first click on a row
    ProcessMemory after;    // a second after the first picture was on the screen
};

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Setup {
    std::string program, floor, plain;
    std::vector<std::string> picture_urls;  // one per colour
    std::string page;                       // the catalogue's result page
};

Figures measure_program(XScreen& screen, const Setup& setup,
                        const std::map<std::string, std::string>& env) {
    LoopbackServer catalogue({Reply{
        pricelookup::test::http_response("HTTP/1.0 200 OK",
                                         {"Content-Type: text/html; charset=gbk",
                                          "Content-Length: " + std::to_string(setup.page.size())},
                                         setup.page)}});
    auto with_host = env;
    with_host["PRICELOOKUP_BENCH_CATALOGUE"] = "127.0.0.1:" + std::to_string(catalogue.port());
    ChildProcess child({setup.program}, with_host);
    Figures f;
    f.window_shown = ms(screen.wait_for_window(child.pid()) - child.started());
    f.shown = memory_of(child.pid());
    const std::vector<int> button = child.numbers_after("button", 30s);
    const std::vector<int> picture = child.numbers_after("picture", 30s);
    std::this_thread::sleep_for(1s);
    f.started = memory_of(child.pid());
    screen.click(button.at(0), button.at(1));
    const std::vector<int> rows = child.numbers_after("rows", 30s);
    if (rows.size() < 2 * picture_colours.size()) fail("too few rows listed");
    const std::vector<int> load = child.numbers_after("load", 30s);
    f.library_load = load.at(0) / 1000.0;
    f.longest_load_step = load.at(1) / 1000.0;
    f.longest_read_ahead = load.at(2) / 1000.0;
    f.files_read_ahead = load.at(3);
    std::this_thread::sleep_for(1s);
    f.before = memory_of(child.pid());
    for (std::size_t i = 0; i < picture_colours.size(); ++i) {
        const double t = click_until_shown(screen, rows[2 * i], rows[2 * i + 1], picture.at(0),
                                           picture.at(1), picture_colours[i]);
        if (i == 0) {
            f.first_picture = t;
            std::this_thread::sleep_for(1s);
            f.after = memory_of(child.pid());
        } else {
            f.later_pictures.push_back(t);
        }
        // The confirmation box the click opened goes with Return, as the user closes it.
        std::this_thread::sleep_for(300ms);
        screen.press_return();
        std::this_thread::sleep_for(300ms);
    }
    return f;
}

Figures measure_floor(XScreen& screen, const Setup& setup,
                      const std::map<std::string, std::string>& env) {
    std::vector<std::string> argv{setup.floor};
    argv.insert(argv.end(), setup.picture_urls.begin(), setup.picture_urls.end());
    ChildProcess child(argv, env);
    Figures f;
    f.window_shown = ms(screen.wait_for_window(child.pid()) - child.started());
    f.shown = memory_of(child.pid());
    const std::vector<int> target = child.numbers_after("target", 30s);
    const std::vector<int> picture = child.numbers_after("picture", 30s);
    std::this_thread::sleep_for(1s);
    f.started = memory_of(child.pid());
    std::this_thread::sleep_for(1s);  // as long as the program's search
    f.before = memory_of(child.pid());
    for (std::size_t i = 0; i < picture_colours.size(); ++i) {
        const double t = click_until_shown(screen, target.at(0), target.at(1), picture.at(0),
                                           picture.at(1), picture_colours[i]);
        if (i == 0) {
            f.first_picture = t;
            std::this_thread::sleep_for(1s);
            f.after = memory_of(child.pid());
        } else {
            f.later_pictures.push_back(t);
        }
        std::this_thread::sleep_for(600ms);
    }
    return f;
}

Figures measure_plain(XScreen& screen, const Setup& setup,
                      const std::map<std::string, std::string>& env) {
    ChildProcess child({setup.plain}, env);
    Figures f;
    f.window_shown = ms(screen.wait_for_window(child.pid()) - child.started());
    f.shown = memory_of(child.pid());
    std::this_thread::sleep_for(1s);
    f.started = memory_of(child.pid());
    std::this_thread::sleep_for(1s);
    f.before = memory_of(child.pid());
    return f;
}

int mib(long kib) {
    return static_cast<int>((kib + 512) / 1024);
}

std::string memory_text(const ProcessMemory& m) {
    char text[160];
    std::snprintf(text, sizeof text, "PSS %d RSS %d MiB + %d processes PSS %d RSS %d MiB",
                  mib(m.main_pss), mib(m.main_rss), m.others, mib(m.other_pss), mib(m.other_rss));
    return text;
}

void print_figures(const std::string& name, const Figures& f, bool pictures, bool start_only) {
    std::printf("  %-22s window %4.0f ms", name.c_str(), f.window_shown);
    std::printf("\n  %-22s shown:  %s", "", memory_text(f.shown).c_str());
    if (start_only) {
        std::printf("\n");
        std::fflush(stdout);
        return;
    }
    if (pictures) {
        std::printf("; first picture %5.0f ms, later %4.0f ms (median of %zu)", f.first_picture,
                    median(f.later_pictures), f.later_pictures.size());
    }
    if (f.library_load > 0) {
        std::printf(
            "; web view library loaded in %.1f ms, longest step %.1f ms; %d files read "
            "ahead, longest step %.2f ms",
            f.library_load, f.longest_load_step, f.files_read_ahead, f.longest_read_ahead);
    }
    std::printf("\n  %-22s start:  %s\n", "", memory_text(f.started).c_str());
    std::printf("  %-22s before: %s\n", "", memory_text(f.before).c_str());
    if (pictures) std::printf("  %-22s after:  %s\n", "", memory_text(f.after).c_str());
    std::fflush(stdout);
}

// Only the start: the window on the screen and the memory then, with cold caches.
Figures measure_cold_start(XScreen& screen, const std::string& program,
                           const std::map<std::string, std::string>& env) {
    ::sync();
    std::ofstream("/proc/sys/vm/drop_caches") << "3\n";
    ChildProcess child({program}, env);
    Figures f;
    f.window_shown = ms(screen.wait_for_window(child.pid()) - child.started());
    f.shown = memory_of(child.pid());
    return f;
}

struct Subject {
    std::string name;
    enum class Kind { program, floor, plain, program_cold, plain_cold } kind;
    std::map<std::string, std::string> env;
    std::vector<Figures> runs;
};

Figures measure(XScreen& screen, const Setup& setup, const Subject& subject) {
    switch (subject.kind) {
        case Subject::Kind::program:
            return measure_program(screen, setup, subject.env);
        case Subject::Kind::floor:
            return measure_floor(screen, setup, subject.env);
        case Subject::Kind::plain:
            return measure_plain(screen, setup, subject.env);
        case Subject::Kind::program_cold:
            return measure_cold_start(screen, setup.program, subject.env);
        case Subject::Kind::plain_cold:
            return measure_cold_start(screen, setup.plain, subject.env);
    }
    return {};
}

bool shows_pictures(const Subject& s) {
    return s.kind == Subject::Kind::program || s.kind == Subject::Kind::floor;
}

bool cold(const Subject& s) {
    return s.kind == Subject::Kind::program_cold || s.kind == Subject::Kind::plain_cold;
}

void print_medians(const Subject& s) {
    std::vector<double> shown_rss;
    for (const Figures& f : s.runs) shown_rss.push_back(mib(f.shown.main_rss));
    if (cold(s)) {
        std::vector<double> shown;
        for (const Figures& f : s.runs) shown.push_back(f.window_shown);
        std::printf("  %-22s window %4.0f ms; RSS when shown %.0f MiB\n", s.name.c_str(),
                    median(shown), median(shown_rss));
        return;
    }
    std::printf("  %-22s RSS when shown %.0f MiB\n", s.name.c_str(), median(shown_rss));
    std::vector<double> loads, steps, ahead;
    for (const Figures& f : s.runs) {
        if (f.library_load > 0) loads.push_back(f.library_load);
        if (f.library_load > 0) steps.push_back(f.longest_load_step);
        if (f.library_load > 0) ahead.push_back(f.longest_read_ahead);
    }
    if (!loads.empty()) {
        std::printf(
            "  %-22s web view library loaded on the GUI thread in %.1f ms (%.1f to %.1f), "
            "longest step between two turns of the event loop %.1f ms (%.1f to %.1f)\n",
            s.name.c_str(), median(loads), *std::min_element(loads.begin(), loads.end()),
            *std::max_element(loads.begin(), loads.end()), median(steps),
            *std::min_element(steps.begin(), steps.end()),
            *std::max_element(steps.begin(), steps.end()));
        std::printf("  %-22s its files read ahead at start, longest step %.2f ms (%.2f to %.2f)\n",
                    s.name.c_str(), median(ahead), *std::min_element(ahead.begin(), ahead.end()),
                    *std::max_element(ahead.begin(), ahead.end()));
    }
    std::vector<double> shown, first, later, start_rss, start_pss, before_rss, before_pss,
        after_rss, after_pss, after_other_pss, after_other_rss;
    for (const Figures& f : s.runs) {
        shown.push_back(f.window_shown);
        first.push_back(f.first_picture);
        later.push_back(median(f.later_pictures));
        start_pss.push_back(mib(f.started.main_pss));
        start_rss.push_back(mib(f.started.main_rss));
        before_pss.push_back(mib(f.before.main_pss));
        before_rss.push_back(mib(f.before.main_rss));
        after_pss.push_back(mib(f.after.main_pss));
        after_rss.push_back(mib(f.after.main_rss));
        after_other_pss.push_back(mib(f.after.other_pss));
        after_other_rss.push_back(mib(f.after.other_rss));
    }
    std::printf("  %-22s window %4.0f ms", s.name.c_str(), median(shown));
    if (shows_pictures(s)) {
        std::printf("; first picture %5.0f ms; later %4.0f ms", median(first), median(later));
    }
    std::printf("; at start PSS %.0f RSS %.0f MiB", median(start_pss), median(start_rss));
    std::printf("; before the first picture PSS %.0f RSS %.0f MiB", median(before_pss),
                median(before_rss));
    if (shows_pictures(s)) {
        std::printf("; after it PSS %.0f RSS %.0f MiB + web engine processes PSS %.0f RSS %.0f MiB",
                    median(after_pss), median(after_rss), median(after_other_pss),
                    median(after_other_rss));
    }
    std::printf("\n");
}

// The median of the runs' ratios of `of` to `to` in what `figure` reads.
template <typename Figure>
double ratio(const Subject& of, const Subject& to, Figure figure) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < of.runs.size() && i < to.runs.size(); ++i) {
        ratios.push_back(figure(of.runs[i]) / figure(to.runs[i]));
    }
    return median(ratios);
}

void print_start_ratios(const Subject& program, const Subject& plain) {
    const auto window = [](const Figures& f) { return f.window_shown; };
    const auto shown_rss = [](const Figures& f) { return static_cast<double>(f.shown.main_rss); };
    const auto before_rss = [](const Figures& f) { return static_cast<double>(f.before.main_rss); };
    std::printf(
        "  %s against %s, median of the runs' ratios: window shown %.2fx, RSS when shown %.2fx",
        program.name.c_str(), plain.name.c_str(), ratio(program, plain, window),
        ratio(program, plain, shown_rss));
    if (!cold(program)) {
        std::printf(", RSS right before the first picture %.2fx",
                    ratio(program, plain, before_rss));
    }
    std::printf("\n");
}

void print_ratios(const Subject& program, const Subject& floor) {
    std::vector<double> first, later;
    for (std::size_t i = 0; i < program.runs.size(); ++i) {
        first.push_back(program.runs[i].first_picture / floor.runs[i].first_picture);
        later.push_back(median(program.runs[i].later_pictures) /
                        median(floor.runs[i].later_pictures));
    }
    std::printf("  %s against %s, median of the runs' ratios: first picture %.2fx, later %.2fx\n",
                program.name.c_str(), floor.name.c_str(), median(first), median(later));
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    bool opengl = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--opengl") {
            opengl = true;
        } else {
            runs = std::max(1, std::atoi(argv[i]));
        }
    }
    pricelookup::test::clear_proxy_environment();
    // The web engine as the user runs it: with-xvfb.sh turns the GPU off for the tests,
    // measure-preview.sh hands the user's own setting through.
    if (const char* flags = std::getenv("PRICELOOKUP_BENCH_CHROMIUM_FLAGS")) {
        if (*flags == '\0') {
            ::unsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        } else {
            ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags, 1);
        }
    }

    try {
        std::vector<std::unique_ptr<PictureServer>> pictures;
        Setup setup{PROGRAM_UNDER_MEASURE, MINIMAL_WEB_VIEW, PLAIN_WIDGETS_WINDOW, {}, {}};
        std::vector<Entry> entries;
        for (std::size_t i = 0; i < picture_colours.size(); ++i) {
            pictures.push_back(
                std::make_unique<PictureServer>("image/png", png_of(picture_colours[i])));
            setup.picture_urls.push_back(pictures.back()->url("/picture.png"));
            Entry e;
            e.name = "TV " + std::to_string(i + 1);
            e.picture = setup.picture_urls.back();
            entries.push_back(e);
        }
        setup.page = "<html><body><ul>\n";
        for (const Entry& e : entries) setup.page += pricelookup::test::entry_markup(e);

        std::vector<Subject> subjects{{"program", Subject::Kind::program, {}, {}},
                                      {"minimal web view", Subject::Kind::floor, {}, {}}};
        if (opengl) {
            subjects.push_back(
                {"program on OpenGL",
                 Subject::Kind::program,
                 {{"QSG_RHI_BACKEND", "opengl"}, {"QT_XCB_GL_INTEGRATION", "xcb_glx"}},
                 {}});
        }
        subjects.push_back({"plain Qt Widgets", Subject::Kind::plain, {}, {}});
        // Dropping the page cache takes root.
        const bool can_go_cold = ::geteuid() == 0;
        if (can_go_cold) {
            subjects.push_back({"program, cold", Subject::Kind::program_cold, {}, {}});
            subjects.push_back({"plain Qt Widgets, cold", Subject::Kind::plain_cold, {}, {}});
        }

        XScreen screen;
        // Warm runs first, then cold ones: a cold start drops the page cache, and a
        // "warm" start after it would read its libraries (for the first picture, all of
        // the web engine's code and resources) from the disk again while the subject
        // after it found them cached. One round, not counted, fills the cache first.
        std::vector<Subject*> warm_subjects, cold_subjects;
        for (Subject& s : subjects) (cold(s) ? cold_subjects : warm_subjects).push_back(&s);
        std::printf("a round to fill the page cache, not counted\n");
        for (Subject* s : warm_subjects) {
            print_figures(s->name, measure(screen, setup, *s), shows_pictures(*s), false);
        }
        for (const auto& [phase, group] :
             {std::pair{"warm", warm_subjects}, std::pair{"cold", cold_subjects}}) {
            if (group.empty()) continue;
            for (int run = 0; run < runs; ++run) {
                std::printf("%s run %d of %d\n", phase, run + 1, runs);
                // Alternated: each program goes first in turn, so that neither always
                // meets the machine as the other left it.
                for (std::size_t k = 0; k < group.size(); ++k) {
                    Subject& s = *group[(k + static_cast<std::size_t>(run)) % group.size()];
                    s.runs.push_back(measure(screen, setup, s));
                    print_figures(s.name, s.runs.back(), shows_pictures(s), cold(s));
                }
            }
        }
        std::printf("medians of %d runs\n", runs);
        for (const Subject& s : subjects) print_medians(s);
        print_ratios(subjects[0], subjects[1]);
        if (opengl) print_ratios(subjects[2], subjects[1]);
        const auto named = [&subjects](Subject::Kind kind) -> const Subject* {
            for (const Subject& s : subjects) {
                if (s.kind == kind) return &s;
            }
            return nullptr;
        };
        print_start_ratios(subjects[0], *named(Subject::Kind::plain));
        if (can_go_cold) {
            print_start_ratios(*named(Subject::Kind::program_cold),
                               *named(Subject::Kind::plain_cold));
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "preview_on_screen_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
