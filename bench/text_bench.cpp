// Text drawing costs: a frame of a full field in a system font, the same field laid out, and a
// frame of 2,000 embedded glyphs, all at 800 x 600.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "bench_application.h"
#include "swf/render/edit_text_layout.h"
#include "swf/render/html_text_parser.h"
#include "swf/render/text_painter.h"

namespace {

using namespace swf::render;

StyledText fieldText() {
    QString html;
    for (int i = 0; i < 60; ++i)
        html += QStringLiteral(
            "<p>The quick brown fox <b>jumps</b> over the lazy dog, "
            "<font color=\"#cc0000\">again</font> and again.</p>");
    TextStyle base;
    base.face = QStringLiteral("_sans");
    base.size = 240;
    return parseHtmlText(html, base, {});
}

EditTextLayoutOptions fieldOptions() {
    EditTextLayoutOptions o;
    o.bounds = QRectF(0, 0, 800 * 20, 600 * 20);
    o.multiline = true;
    o.wordWrap = true;
    return o;
}

void drawFrames(benchmark::State& state, const EditTextLayout& layout) {
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(1 / 20.0, 1 / 20.0);
        paintEditText(p, layout, {true, true});
    }
}

void BM_DeviceFieldFrame(benchmark::State& state) {
    if (!ensureBenchApplication()) return state.SkipWithError("no GUI application");
    EditTextLayout layout = layoutEditText(fieldText(), fieldOptions());
    drawFrames(state, layout);
}
BENCHMARK(BM_DeviceFieldFrame)->Unit(benchmark::kMillisecond);

void BM_DeviceFieldLayout(benchmark::State& state) {
    if (!ensureBenchApplication()) return state.SkipWithError("no GUI application");
    StyledText text = fieldText();
    EditTextLayoutOptions options = fieldOptions();
    for (auto _ : state) benchmark::DoNotOptimize(layoutEditText(text, options));
}
BENCHMARK(BM_DeviceFieldLayout)->Unit(benchmark::kMillisecond);

void BM_EmbeddedGlyphsFrame(benchmark::State& state) {
    // A font of 26 letter-like glyphs: a box with a counter, eight edges each.
    EmbeddedFont font(QStringLiteral("Boxes"), false, false, 1024, 27, [](int glyph) {
        QPainterPath p;
        if (glyph < 26) {
            p.addRect(0, -700, 500 + glyph * 10, 700);
            p.addRect(120, -580, 260, 460);
        }
        return p;
    });
    std::vector<char16_t> codes;
    for (char16_t c = u'a'; c <= u'z'; ++c) codes.push_back(c);
    codes.push_back(u' ');
    font.setCodes(codes);
    font.setLayout(std::vector<double>(27, 600), {800, 200, 0});
    QString text;
    for (int i = 0; i < 2000; ++i) text += i % 7 == 6 ? QChar(u' ') : QChar(u'a' + i % 26);
    TextStyle style;
    style.face = font.name();
    style.size = 240;
    EditTextLayoutOptions options = fieldOptions();
    options.embeddedFonts = true;
    options.findFont = [&](const TextStyle&) { return &font; };
    EditTextLayout layout = layoutEditText(plainStyledText(text, style, {}), options);
    drawFrames(state, layout);
}
BENCHMARK(BM_EmbeddedGlyphsFrame)->Unit(benchmark::kMillisecond);

}  // namespace
