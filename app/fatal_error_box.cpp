#include "app/fatal_error_box.h"

#include <unistd.h>

#include <QMessageBox>
#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

#include "lifecycle/fatal_error_message.h"
#include "ui/qt_text.h"

namespace pricelookup::app {
namespace {

// The program's own fatal messages, as it passes them in GBK and as they are shown.
constexpr std::array known_messages{lifecycle::fatal_text::main_window_not_created,
                                    lifecycle::fatal_text::control_window_missing};

bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The digits of an allocation failure message, or nothing when it is not one.
std::optional<std::string_view> allocation_failure_bytes(std::string_view message) {
    if (!message.starts_with(lifecycle::allocation_failure_prefix) ||
        !message.ends_with(lifecycle::allocation_failure_suffix)) {
        return std::nullopt;
    }
    message.remove_prefix(lifecycle::allocation_failure_prefix.size());
    message.remove_suffix(lifecycle::allocation_failure_suffix.size());
    if (message.empty() ||
        !std::all_of(message.begin(), message.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return message;
}

// Hands the pieces of the text to `put_utf8` (the fixed texts, UTF-8) and `put_ascii`
// (ASCII) in order; a message of neither kind goes to `put_gbk` with its label (UTF-8).
// Line ends are LF.
template <typename PutUtf8, typename PutAscii, typename PutGbk>
void text_pieces(std::int32_t code, std::string_view message, PutUtf8 put_utf8, PutAscii put_ascii,
                 PutGbk put_gbk) {
    put_utf8(lifecycle::fatal_text::first_line.utf8);
    put_ascii("\n\n");
    if (code != 0) {
        std::array<char, 16> digits{};
        const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), code).ptr;
        put_utf8(lifecycle::fatal_text::code_label.utf8);
        put_ascii(std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
        put_ascii("\n\n");
    }
    if (message.empty()) return;
    const auto known = std::find_if(known_messages.begin(), known_messages.end(),
                                    [message](const gbk::TwoForms& m) { return m.gbk == message; });
    if (known != known_messages.end()) {
        put_utf8(lifecycle::fatal_text::message_label.utf8);
        put_utf8(known->utf8);
    } else if (const auto bytes = allocation_failure_bytes(message)) {
        put_utf8(lifecycle::fatal_text::message_label.utf8);
        put_utf8(lifecycle::fatal_text::allocation_prefix.utf8);
        put_ascii(*bytes);
        put_utf8(lifecycle::fatal_text::allocation_suffix.utf8);
    } else if (is_ascii(message)) {
        put_utf8(lifecycle::fatal_text::message_label.utf8);
        put_ascii(message);
    } else {
        put_gbk(lifecycle::fatal_text::message_label.utf8, message);
    }
    put_ascii("\n");
}

QString qstring(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// A line of UTF-8 in a fixed buffer; what does not fit is cut off.
class LineBuffer {
  public:
    void add_ascii(std::string_view text) {
        for (const char c : text) add_byte(c == '\n' || c == '\r' ? ' ' : c);
    }
    void add_utf8(std::string_view text) {
        for (const char c : text) add_byte(c);
    }
    std::string_view text() const { return {m_bytes.data(), m_size}; }

  private:
    void add_byte(char byte) {
        if (m_size < m_bytes.size()) m_bytes[m_size++] = byte;
    }
    std::array<char, 1024> m_bytes{};
    std::size_t m_size = 0;
};

}  // namespace

QString fatal_error_box_text(std::int32_t code, std::string_view message) {
    QString text;
    text_pieces(
        code, message, [&text](std::string_view piece) { text += qstring(piece); },
        [&text](std::string_view piece) {
            text += QLatin1String(piece.data(), static_cast<qsizetype>(piece.size()));
        },
        [&text](std::string_view label, std::string_view gbk) {
            // The message's own CR LF ends become LF, as the toolkit breaks lines at LF.
            text += qstring(label);
            text += ui::to_qstring(gbk).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        });
    return text;
}

void show_fatal_error_box(std::int32_t code, std::string_view message) {
    QMessageBox box(QMessageBox::Critical, qstring(lifecycle::fatal_text::caption.utf8),
                    fatal_error_box_text(code, message), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void write_fatal_error_line(std::int32_t code, std::string_view message) noexcept {
    LineBuffer line;
    bool pieces_before = false;
    auto separate = [&line, &pieces_before] {
        if (pieces_before) line.add_ascii(" ");
    };
    text_pieces(
        code, message,
        [&](std::string_view piece) {
            // A label or the first line starts a new part of the one line.
            if (piece == lifecycle::fatal_text::code_label.utf8 ||
                piece == lifecycle::fatal_text::message_label.utf8) {
                separate();
            }
            line.add_utf8(piece);
            pieces_before = true;
        },
        [&](std::string_view piece) {
            if (piece.find_first_not_of('\n') == std::string_view::npos) return;
            line.add_ascii(piece);
        },
        [](std::string_view, std::string_view) {});
    std::string_view text = line.text();
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // Best effort: standard error may be closed, and nothing is left to tell then.
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, text.data(), text.size());
    [[maybe_unused]] const auto ended = ::write(STDERR_FILENO, "\n", 1);
}

}  // namespace pricelookup::app
