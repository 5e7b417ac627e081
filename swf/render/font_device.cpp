#include "swf/render/font_device.h"

#include <QGuiApplication>
#include <algorithm>
#include <cmath>

namespace swf::render {
namespace {

// Above this the font system gets slow and memory-hungry; larger text is rare and is drawn at
// this size (the field still clips it).
constexpr int kMaxPixelSize = 20000;

}  // namespace

bool deviceFontsAvailable() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance());
}

int deviceFontPixelSize(double emTwips) {
    if (!std::isfinite(emTwips)) return 1;
    return std::clamp(static_cast<int>(std::lround(emTwips)), 1, kMaxPixelSize);
}

QFont deviceFont(const TextStyle& style) {
    QFont font;
    const QString& face = style.face;
    // The generic names first ask for the faces a movie's author most likely saw (installed
    // as metric-compatible fonts), then for the system's generic family.
    if (face == QLatin1String("_sans") || face.isEmpty()) {
        font.setFamilies({QStringLiteral("Arial"), QStringLiteral("sans-serif")});
        font.setStyleHint(QFont::SansSerif);
    } else if (face == QLatin1String("_serif")) {
        font.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("serif")});
        font.setStyleHint(QFont::Serif);
    } else if (face == QLatin1String("_typewriter")) {
        font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("monospace")});
        font.setStyleHint(QFont::TypeWriter);
    } else {
        font.setFamilies({face, QStringLiteral("sans-serif")});
        font.setStyleHint(QFont::SansSerif);
    }
    font.setPixelSize(deviceFontPixelSize(style.size));
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setKerning(style.kerning);
    if (style.letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing,
                              style.letterSpacing * font.pixelSize() / std::max(style.size, 1.0));
    font.setUnderline(false);  // underlines are drawn by the field so they span whole lines
    // Unhinted metrics scale linearly, so text measured in twips lands where it is drawn at any
    // zoom.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::ForceOutline));
    return font;
}

}  // namespace swf::render
