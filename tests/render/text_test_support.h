#pragma once

// Helpers shared by the text tests: a QGuiApplication for device fonts, and measures of where ink
// landed in a rendered image.

#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <memory>
#include <random>
#include <vector>

#include "swf/render/font_embedded.h"
#include "swf/render/text_style.h"

namespace swf::render::testing {

inline void ensureGuiApplication() {
    if (QGuiApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "test_render";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);  // lives for the whole test run
}

inline TextStyle textStyle(const QString& face, double size, QRgb color = 0xff000000) {
    TextStyle s;
    s.face = face;
    s.size = size;
    s.color = color;
    return s;
}

// True when a pixel differs clearly from the background colour.
inline bool isInk(QRgb pixel, QRgb background) {
    return std::abs(qRed(pixel) - qRed(background)) + std::abs(qGreen(pixel) - qGreen(background)) +
               std::abs(qBlue(pixel) - qBlue(background)) +
               std::abs(qAlpha(pixel) - qAlpha(background)) >
           96;
}

// The box of every ink pixel within an area of the image (empty when there is none).
inline QRect inkBox(const QImage& image, QRgb background, QRect area = {}) {
    if (area.isNull()) area = image.rect();
    area &= image.rect();
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (isInk(image.pixel(x, y), background)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (left == INT_MAX) return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Runs of rows that hold ink, top to bottom: one per line of text.
inline std::vector<std::pair<int, int>> inkBands(const QImage& image, QRgb background) {
    std::vector<std::pair<int, int>> bands;
    bool inBand = false;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x) ink = isInk(image.pixel(x, y), background);
        if (ink && !inBand) bands.push_back({y, y});
        if (ink) bands.back().second = y;
        inBand = ink;
    }
    return bands;
}

// Markup soup from a fixed seed: tags, attributes, entities, line ends and text in random order.
inline QString markupSoup(unsigned seed, int pieces) {
    static const char* bits[] = {"<p align=\"center\">",
                                 "</p>",
                                 "<b>",
                                 "</b>",
                                 "<i>",
                                 "<u>",
                                 "<font size=\"",
                                 "\">",
                                 "<font size=\"-90\">",
                                 "</font>",
                                 "<font face=\"Squares\" size=\"+40\" letterspacing=\"-500\">",
                                 "<br>",
                                 "<li>",
                                 "</li>",
                                 "<textformat indent=\"-5000\" "
                                 "leading=\"-3000\" leftmargin=\"9999\">",
                                 "</textformat>",
                                 "&amp;",
                                 "&#",
                                 "&#x1F600;",
                                 ";",
                                 "<",
                                 ">",
                                 "\r",
                                 "\n",
                                 " ",
                                 "AAAA",
                                 "A",
                                 "*",
                                 "\xc3\xa9",
                                 "\"",
                                 "'",
                                 "=",
                                 "<!--",
                                 "-->",
                                 "</",
                                 "<font color=\"#zz\">",
                                 "\t"};
    std::mt19937 random(seed);
    QString out;
    for (int i = 0; i < pieces; ++i)
        out += QString::fromUtf8(bits[random() % (sizeof bits / sizeof *bits)]);
    return out;
}

// A font of squares: 'A' is a filled 800 x 800 square on the baseline with an advance of 1000,
// ' ' advances 400, '*' is a 200 x 200 square advancing 300. EM square 1024, ascent 800,
// descent 200, so at an EM height of 1024 twips one font unit is one twip.
inline std::unique_ptr<EmbeddedFont> squareFont(const QString& name = QStringLiteral("Squares")) {
    auto font = std::make_unique<EmbeddedFont>(name, false, false, 1024, 3, [](int glyph) {
        QPainterPath path;
        if (glyph == 0) path.addRect(0, -800, 800, 800);
        if (glyph == 2) path.addRect(0, -200, 200, 200);
        return path;
    });
    font->setCodes({u'A', u' ', u'*'});
    font->setLayout({1000, 400, 300}, {800, 200, 0});
    return font;
}

}  // namespace swf::render::testing
