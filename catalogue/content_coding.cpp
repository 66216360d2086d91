#include "catalogue/content_coding.h"

#include <array>

namespace pricelookup::catalogue {
namespace {

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != b[i]) return false;
    }
    return true;
}

// A q-value in thousandths: "1", "0.5", "0.125"; none when it is malformed.
std::optional<int> parse_qvalue(std::string_view text) {
    if (text.empty() || (text[0] != '0' && text[0] != '1')) return std::nullopt;
    int value = (text[0] - '0') * 1000;
    if (text.size() == 1) return value;
    if (text[1] != '.' || text.size() > 5) return std::nullopt;
    int scale = 100;
    for (const char c : text.substr(2)) {
        if (c < '0' || c > '9') return std::nullopt;
        value += (c - '0') * scale;
        scale /= 10;
    }
    return value > 1000 ? std::nullopt : std::optional<int>(value);
}

struct Weights {
    std::optional<int> gzip, br, any;  // none: not named
};

// The q of one list member "coding;q=0.5"; a member without q has 1, one with a
// malformed q counts as not named.
void weigh(std::string_view member, Weights& weights) {
    const std::size_t semicolon = member.find(';');
    const std::string_view name = trim(member.substr(0, semicolon));
    std::optional<int> q = 1000;
    if (semicolon != std::string_view::npos) {
        std::string_view parameter = trim(member.substr(semicolon + 1));
        if (parameter.size() < 2 || (parameter[0] != 'q' && parameter[0] != 'Q') ||
            parameter[1] != '=') {
            return;
        }
        q = parse_qvalue(trim(parameter.substr(2)));
        if (!q) return;
    }
    if (equals_ignoring_case(name, "gzip") || equals_ignoring_case(name, "x-gzip")) {
        weights.gzip = q;
    } else if (equals_ignoring_case(name, "br")) {
        weights.br = q;
    } else if (name == "*") {
        weights.any = q;
    }
}

}  // namespace

Coding choose_coding(std::optional<std::string_view> accept_encoding) {
    if (!accept_encoding) return Coding::identity;
    Weights weights;
    std::string_view rest = *accept_encoding;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        weigh(rest.substr(0, comma), weights);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    const int any = weights.any.value_or(0);
    const int br = weights.br.value_or(any);
    const int gzip = weights.gzip.value_or(any);
    if (br == 0 && gzip == 0) return Coding::identity;
    return br >= gzip ? Coding::br : Coding::gzip;
}

std::string_view coding_name(Coding coding) {
    switch (coding) {
        case Coding::gzip:
            return "gzip";
        case Coding::br:
            return "br";
        case Coding::identity:
            break;
    }
    return "identity";
}

}  // namespace pricelookup::catalogue
