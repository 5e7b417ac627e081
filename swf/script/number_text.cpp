#include "swf/script/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace swf::script {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

}  // namespace

std::string formatNumber(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    if (d == 0) return "0";
    if (std::fabs(d) < 1e15 && d == std::trunc(d)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", d);
        return buf;
    }
    // 15 significant digits, then the shortest form of those digits.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", d);
    std::string s(buf);
    const std::size_t e = s.find('e');
    const int exponent = std::atoi(s.c_str() + e + 1);
    std::string digits;
    const bool negative = s[0] == '-';
    for (std::size_t i = negative ? 1 : 0; i < e; ++i) {
        if (s[i] != '.') digits += s[i];
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out = negative ? "-" : "";
    if (exponent >= 15 || exponent < -6) {
        out += digits[0];
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += exponent >= 0 ? "e+" : "e-";
        out += std::to_string(std::abs(exponent));
    } else if (exponent < 0) {
        out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
        const auto whole = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= whole) {
            out += digits + std::string(whole - digits.size(), '0');
        } else {
            out += digits.substr(0, whole) + "." + digits.substr(whole);
        }
    }
    return out;
}

std::string formatNumberRadix(double d, int radix) {
    if (radix == 10 || radix < 2 || radix > 36 || std::isnan(d) || std::isinf(d)) {
        return formatNumber(d);
    }
    double v = std::trunc(std::fabs(d));
    if (v == 0) return "0";
    std::string out;
    while (v >= 1 && out.size() < 1100) {
        const int digit = static_cast<int>(std::fmod(v, radix));
        out.insert(out.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[digit]);
        v = std::floor(v / radix);
    }
    if (d < 0) out.insert(out.begin(), '-');
    return out;
}

double parseNumber(std::string_view text, double empty) {
    std::string_view s = trim(text);
    if (s.empty()) return empty;
    bool negative = false;
    std::string_view body = s;
    if (body[0] == '-' || body[0] == '+') {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    if (body.size() > 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) {
        double v = 0;
        for (char c : body.substr(2)) {
            const int dv = digitValue(c);
            if (dv >= 16) return std::numeric_limits<double>::quiet_NaN();
            v = v * 16 + dv;
        }
        return negative ? -v : v;
    }
    // A leading zero makes a run of octal digits octal ("044" is 36), as ActionScript 2
    // reads it; "09" and "0.5" are decimal.
    if (body.size() > 1 && body[0] == '0' &&
        body.find_first_not_of("01234567") == std::string_view::npos) {
        double v = 0;
        for (char c : body) v = v * 8 + (c - '0');
        return negative ? -v : v;
    }
    if (body == "Infinity") {
        return negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    }
    // Digits, an optional fraction and exponent; nothing else.
    std::size_t i = 0;
    bool digits = false;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, digits = true;
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, digits = true;
    }
    if (!digits) return std::numeric_limits<double>::quiet_NaN();
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < body.size() && (body[j] == '+' || body[j] == '-')) ++j;
        const std::size_t expStart = j;
        while (j < body.size() && body[j] >= '0' && body[j] <= '9') ++j;
        if (j == expStart) return std::numeric_limits<double>::quiet_NaN();
        i = j;
    }
    if (i != body.size()) return std::numeric_limits<double>::quiet_NaN();
    const std::string copy(s);
    return std::strtod(copy.c_str(), nullptr);
}

double parseIntPrefix(std::string_view text, int radix) {
    std::string_view s = text;
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (radix == 0) {
        if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
            radix = 16;
            s.remove_prefix(2);
        } else if (s.size() >= 2 && s[0] == '0') {
            // A leading zero reads as octal, as in the classic player.
            radix = 8;
        } else {
            radix = 10;
        }
    } else if (radix == 16 && s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
    }
    if (radix < 2 || radix > 36) return std::numeric_limits<double>::quiet_NaN();
    double v = 0;
    bool any = false;
    for (char c : s) {
        const int dv = digitValue(c);
        if (dv >= radix) break;
        v = v * radix + dv;
        any = true;
    }
    if (!any) return std::numeric_limits<double>::quiet_NaN();
    return negative ? -v : v;
}

double parseFloatPrefix(std::string_view text) {
    std::string_view s = text;
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    if (s.substr(i).starts_with("Infinity")) {
        return s[0] == '-' ? -std::numeric_limits<double>::infinity()
                           : std::numeric_limits<double>::infinity();
    }
    const std::size_t start = i;
    bool digits = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, digits = true;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, digits = true;
    }
    if (!digits) return std::numeric_limits<double>::quiet_NaN();
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        const std::size_t expStart = j;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
        if (j > expStart) i = j;
    }
    (void)start;
    const std::string copy(s.substr(0, i));
    return std::strtod(copy.c_str(), nullptr);
}

}  // namespace swf::script
