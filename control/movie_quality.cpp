/*
 * Translates between the settings' numbers and names, MovieQuality and the renderer's quality. One
 * table serves both name lookups, so a name from qualityName reads back as the same quality.
 */
#include "control/movie_quality.h"

#include <array>
#include <utility>

namespace control {

namespace {
constexpr std::array<std::pair<MovieQuality, const char*>, 6> kNames{{
    {MovieQuality::Low, "Low"},
    {MovieQuality::Medium, "Medium"},
    {MovieQuality::High, "High"},
    {MovieQuality::Best, "Best"},
    {MovieQuality::AutoLow, "AutoLow"},
    {MovieQuality::AutoHigh, "AutoHigh"},
}};
}  // namespace

std::optional<MovieQuality> qualityFromNumber(std::int32_t number) {
    if (number == 0) return MovieQuality::Low;
    // Medium, Best and the automatic settings have no number and can be reached by name only.
    if (number == 1) return MovieQuality::High;
    return std::nullopt;
}

std::optional<MovieQuality> qualityFromName(const QString& name) {
    const QString wanted = name.trimmed();
    for (const auto& [quality, text] : kNames)
        if (wanted.compare(QLatin1String(text), Qt::CaseInsensitive) == 0) return quality;
    return std::nullopt;
}

QString qualityName(MovieQuality quality) {
    for (const auto& [q, text] : kNames)
        if (q == quality) return QLatin1String(text);
    return {};
}

DrawQuality drawQuality(MovieQuality quality, bool keepingUp) {
    switch (quality) {
        case MovieQuality::Low:
            return DrawQuality::Low;
        case MovieQuality::Medium:
            return DrawQuality::Medium;
        case MovieQuality::High:
            return DrawQuality::High;
        case MovieQuality::Best:
            return DrawQuality::Best;
        case MovieQuality::AutoLow:
        case MovieQuality::AutoHigh:
            // Both automatic settings give the same answer here; they differ only through the
            // keepingUp the caller passes at the start.
            return keepingUp ? DrawQuality::High : DrawQuality::Low;
    }
    // Reached only by a value outside the enumeration. Leaving out a default label lets compilers
    // warn when a new quality is not handled.
    return DrawQuality::High;
}

}  // namespace control
