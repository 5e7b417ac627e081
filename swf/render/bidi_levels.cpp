#include "swf/render/bidi_levels.h"

#include <algorithm>

namespace swf::render {
namespace {

enum class Kind : std::uint8_t { L, R, EN, AN, ES, ET, CS, NSM, Neutral };

Kind kindOf(QChar::Direction d) {
    switch (d) {
        case QChar::DirL:
            return Kind::L;
        case QChar::DirR:
        case QChar::DirAL:
            return Kind::R;
        case QChar::DirEN:
            return Kind::EN;
        case QChar::DirAN:
            return Kind::AN;
        case QChar::DirES:
            return Kind::ES;
        case QChar::DirET:
            return Kind::ET;
        case QChar::DirCS:
            return Kind::CS;
        case QChar::DirNSM:
            return Kind::NSM;
        default:
            return Kind::Neutral;
    }
}

bool isStrongForNeutrals(Kind k) {
    return k == Kind::L || k == Kind::R || k == Kind::EN || k == Kind::AN;
}

// Numbers count as right to left for the neutrals around them.
bool rightToLeft(Kind k) {
    return k == Kind::R || k == Kind::EN || k == Kind::AN;
}

}  // namespace

BidiLevels bidiLevels(const QString& text) {
    BidiLevels out;
    const auto n = static_cast<std::size_t>(text.size());
    std::vector<Kind> kinds(n);
    std::vector<bool> arabic(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        // A surrogate pair takes its character's direction in both halves.
        char32_t c = text[static_cast<qsizetype>(i)].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n &&
            text[static_cast<qsizetype>(i + 1)].isLowSurrogate())
            c = QChar::surrogateToUcs4(text[static_cast<qsizetype>(i)],
                                       text[static_cast<qsizetype>(i + 1)]);
        else if (QChar::isLowSurrogate(c) && i > 0) {
            kinds[i] = kinds[i - 1];
            arabic[i] = arabic[i - 1];
            continue;
        }
        const QChar::Direction d = QChar::direction(c);
        kinds[i] = kindOf(d);
        arabic[i] = d == QChar::DirAL;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (kinds[i] == Kind::L || kinds[i] == Kind::R) {
            out.base = kinds[i] == Kind::R ? 1 : 0;
            break;
        }
    }
    const Kind baseKind = out.base ? Kind::R : Kind::L;
    // W1: marks take the type before them. W2, W3: numbers after Arabic letters are Arabic.
    Kind lastStrong = baseKind;
    bool lastArabic = false;
    for (std::size_t i = 0; i < n; ++i) {
        if (kinds[i] == Kind::NSM) kinds[i] = i > 0 ? kinds[i - 1] : baseKind;
        if (kinds[i] == Kind::L || kinds[i] == Kind::R) {
            lastStrong = kinds[i];
            lastArabic = arabic[i];
        }
        if (kinds[i] == Kind::EN && lastStrong == Kind::R && lastArabic) kinds[i] = Kind::AN;
    }
    // W4: one separator between two numbers of a kind joins them.
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const Kind a = kinds[i - 1], z = kinds[i + 1];
        if (kinds[i] == Kind::ES && a == Kind::EN && z == Kind::EN) kinds[i] = Kind::EN;
        if (kinds[i] == Kind::CS && a == z && (a == Kind::EN || a == Kind::AN)) kinds[i] = a;
    }
    // W5: terminators next to European numbers are numbers; W6: other separators are neutral.
    for (std::size_t i = 0; i < n; ++i) {
        if (kinds[i] != Kind::ET) continue;
        std::size_t j = i;
        while (j < n && kinds[j] == Kind::ET) ++j;
        const bool number = (i > 0 && kinds[i - 1] == Kind::EN) || (j < n && kinds[j] == Kind::EN);
        for (std::size_t k = i; k < j; ++k) kinds[k] = number ? Kind::EN : Kind::Neutral;
        i = j - 1;
    }
    for (Kind& k : kinds)
        if (k == Kind::ES || k == Kind::CS || k == Kind::ET) k = Kind::Neutral;
    // W7: European numbers after left-to-right text are left to right.
    lastStrong = baseKind;
    for (Kind& k : kinds) {
        if (k == Kind::L || k == Kind::R) lastStrong = k;
        if (k == Kind::EN && lastStrong == Kind::L) k = Kind::L;
    }
    // N1, N2: neutrals between the same direction take it; others the paragraph's.
    for (std::size_t i = 0; i < n; ++i) {
        if (isStrongForNeutrals(kinds[i])) continue;
        std::size_t j = i;
        while (j < n && !isStrongForNeutrals(kinds[j])) ++j;
        const bool before = i > 0 ? rightToLeft(kinds[i - 1]) : out.base == 1;
        const bool after = j < n ? rightToLeft(kinds[j]) : out.base == 1;
        const Kind k = before == after ? (before ? Kind::R : Kind::L) : baseKind;
        for (std::size_t m = i; m < j; ++m) kinds[m] = k;
        i = j - 1;
    }
    // I1, I2.
    out.levels.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Kind k = kinds[i];
        std::uint8_t level = out.base;
        if (out.base == 0)
            level = k == Kind::R ? 1 : (k == Kind::AN || k == Kind::EN) ? 2 : 0;
        else
            level = k == Kind::R ? 1 : 2;
        out.levels[i] = level;
        if (level != 0) out.mixed = true;
    }
    return out;
}

std::vector<std::size_t> visualOrder(const std::vector<std::uint8_t>& levels) {
    std::vector<std::size_t> order(levels.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    if (levels.empty()) return order;
    const std::uint8_t highest = *std::max_element(levels.begin(), levels.end());
    std::uint8_t lowestOdd = 255;
    for (std::uint8_t l : levels)
        if (l % 2 == 1) lowestOdd = std::min(lowestOdd, l);
    if (lowestOdd == 255) lowestOdd = static_cast<std::uint8_t>(highest + 1);
    // From the highest level down to the lowest odd one, every run at that level or above is
    // reversed.
    for (int level = highest; level >= lowestOdd; --level) {
        for (std::size_t i = 0; i < order.size();) {
            if (levels[order[i]] < level) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < order.size() && levels[order[j]] >= level) ++j;
            std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i),
                         order.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
    }
    return order;
}

}  // namespace swf::render
