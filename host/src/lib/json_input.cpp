#include "lib/json_input.h"

#include <cmath>
#include <cstdlib>

#include <locale.h>

#include "lib/utf8.h"

namespace korvane {
namespace {

using nlohmann::json;

constexpr std::size_t kMaxProblemBytes = 200;
constexpr const char* kLargestDouble = "1.7976931348623157e308";

// True when `token` is a number as JSON writes one: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool is_json_number(std::string_view token) {
    std::size_t i = 0;
    auto digits = [&] {
        const std::size_t start = i;
        while (i < token.size() && token[i] >= '0' && token[i] <= '9') ++i;
        return i > start;
    };
    if (i < token.size() && token[i] == '-') ++i;
    if (i < token.size() && token[i] == '0') {
        ++i;
    } else if (!digits()) {
        return false;
    }
    if (i < token.size() && token[i] == '.') {
        ++i;
        if (!digits()) return false;
    }
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
        if (!digits()) return false;
    }
    return i == token.size();
}

bool overflows_double(std::string_view token) {
    // The C locale: the decimal point is "." whatever the program's locale says.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    const std::string copy(token);
    return std::isinf(strtod_l(copy.c_str(), nullptr, c_locale));
}

// `text` with every number outside strings that a double cannot hold replaced by the largest
// double of its sign. Only well-formed numbers are touched, so the text stays exactly as
// valid or as invalid as it was.
std::string clamp_overflowing_numbers(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool in_string = false;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\' && i + 1 < text.size()) {
                out.append(text.substr(i, 2));
                i += 2;
                continue;
            }
            if (c == '"') in_string = false;
            out += c;
            ++i;
            continue;
        }
        if (c == '"') {
            in_string = true;
            out += c;
            ++i;
            continue;
        }
        if (c != '-' && (c < '0' || c > '9')) {
            out += c;
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && std::string_view("0123456789+-.eE").find(text[end]) != std::string_view::npos) ++end;
        const std::string_view token = text.substr(i, end - i);
        if (is_json_number(token) && overflows_double(token)) {
            if (token[0] == '-') out += '-';
            out += kLargestDouble;
        } else {
            out.append(token);
        }
        i = end;
    }
    return out;
}

// The parser's message without its "[json.exception…] " label, cut to a short, valid text
// (the message quotes the bytes last read, which may be anything).
std::string problem_text(const json::exception& error) {
    std::string message = error.what();
    if (const std::size_t label_end = message.find("] "); message.starts_with("[json.exception.") && label_end != std::string::npos)
        message.erase(0, label_end + 2);
    if (message.size() > kMaxProblemBytes) {
        message.resize(kMaxProblemBytes);
        make_utf8_lossy(message);
        message += "…";
    } else {
        make_utf8_lossy(message);
    }
    return message;
}

// nlohmann's identifier for a number beyond the range of a double.
constexpr int kNumberOverflow = 406;

JsonInput parse_bounded(std::string_view text, bool& number_overflow) {
    bool too_deep = false;
    // A container that would lie deeper than the limit is dropped before it is built; the
    // rest of the text is still checked.
    const json::parser_callback_t refuse_deep = [&](int depth, json::parse_event_t event, json&) {
        const bool opens = event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
        if (opens && depth >= kMaxJsonDepth) {
            too_deep = true;
            return false;
        }
        return true;
    };
    JsonInput input;
    try {
        input.value = json::parse(text, refuse_deep);
        input.status = too_deep ? JsonInput::Status::too_deep : JsonInput::Status::ok;
    } catch (const json::exception& error) {
        input.status = too_deep ? JsonInput::Status::too_deep : JsonInput::Status::invalid;
        input.problem = problem_text(error);
        number_overflow = error.id == kNumberOverflow;
    }
    return input;
}

// The value of the four hexadecimal digits at `pos`, or -1.
int hex4_at(std::string_view text, std::size_t pos) {
    if (pos + 4 > text.size()) return -1;
    int value = 0;
    for (std::size_t i = pos; i < pos + 4; ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return -1;
        value = value * 16 + digit;
    }
    return value;
}

bool is_high_surrogate(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::optional<std::string> replace_lone_surrogate_escapes(std::string_view text) {
    std::string out;
    bool replaced = false;
    bool in_string = false;
    std::size_t copied = 0;  // text before this is in `out` already
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!in_string) {
            in_string = c == '"';
            continue;
        }
        if (c == '"') {
            in_string = false;
            continue;
        }
        if (c != '\\' || i + 1 >= text.size()) continue;
        if (text[i + 1] != 'u') {
            ++i;  // any other escape, "\\" included, is two characters
            continue;
        }
        const int unit = hex4_at(text, i + 2);
        if (is_high_surrogate(unit) && text.substr(i + 6, 2) == "\\u" && is_low_surrogate(hex4_at(text, i + 8))) {
            i += 11;  // a well-formed pair
            continue;
        }
        if (!is_high_surrogate(unit) && !is_low_surrogate(unit)) {
            i += 1;
            continue;
        }
        out.append(text.substr(copied, i - copied));
        out += "\\ufffd";
        copied = i + 6;
        i += 5;
        replaced = true;
    }
    if (!replaced) return std::nullopt;
    out.append(text.substr(copied));
    return out;
}

JsonInput parse_json_input(std::string_view text) {
    bool number_overflow = false;
    JsonInput input = parse_bounded(text, number_overflow);
    // nlohmann refuses a number beyond the range of a double and with it the whole text; that
    // rare case is parsed again with such numbers clamped.
    if (number_overflow) {
        JsonInput clamped = parse_bounded(clamp_overflowing_numbers(text), number_overflow);
        if (clamped.status != JsonInput::Status::invalid) return clamped;
    }
    return input;
}

}  // namespace korvane
