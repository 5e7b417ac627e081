// Text drawing costs: a frame of a full field in a system font, the same field laid out, a
// frame of 2,000 embedded glyphs, a live field given 10,000 characters of HTML anew every
// frame (read, laid out and drawn), all at 800 x 600; and the layout of one paragraph of as
// many style runs as a field keeps, each a few words, which costs what the words do (a
// segment measured against every run was seconds); and HTML of tags that never close, read by
// the live field's reader and the renderer's, which costs what its length does (each '<' tried
// to the end was minutes for 200 KB): the time per megabyte stays the same at every size.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "bench_application.h"
#include "swf/format/movie.h"
#include "swf/player/display_list.h"
#include "swf/player/html_text.h"
#include "swf/player/text_field.h"
#include "swf/render/edit_text_instance.h"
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

void BM_ManyRunsParagraphLayout(benchmark::State& state) {
    if (!ensureBenchApplication()) return state.SkipWithError("no GUI application");
    TextParagraph paragraph;
    for (int i = 0; i < 8192; ++i) {
        TextSpan span;
        span.style.face = QStringLiteral("_sans");
        span.style.size = 160 + 20 * (i % 2);
        span.text = QStringLiteral("ab cd ef gh ij kl mn op qr st ");
        paragraph.spans.push_back(std::move(span));
    }
    const StyledText text = {paragraph};
    EditTextLayoutOptions options = fieldOptions();
    for (auto _ : state) benchmark::DoNotOptimize(layoutEditText(text, options));
}
BENCHMARK(BM_ManyRunsParagraphLayout)->Unit(benchmark::kMillisecond);

// 10,000 characters of HTML (tags included), ending in `mark` so that each frame's text is new.
std::string tenThousandCharactersOfHtml(char mark) {
    std::string html;
    while (html.size() < 9990)
        html +=
            "<p>The quick brown fox <b>jumps</b> over the <font color=\"#cc0000\">lazy</font>"
            " dog.</p>";
    html.resize(9990);
    html += "<p>end ";
    html += mark;
    html += "</p>";
    return html;
}

void BM_LiveHtmlFieldFrame(benchmark::State& state) {
    if (!ensureBenchApplication()) return state.SkipWithError("no GUI application");
    swf::EditTextDefinition definition;
    definition.bounds = swf::Rect{0, 800 * 20, 0, 600 * 20};
    definition.html = definition.multiline = definition.wordWrap = true;
    swf::DisplayObject owner;
    swf::TextField field(owner, definition, "_sans", 8);
    const std::string html[2] = {tenThousandCharactersOfHtml('a'),
                                 tenThousandCharactersOfHtml('b')};
    swf::Movie movie;
    FontLibrary fonts(movie.dictionary);
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    int frame = 0;
    for (auto _ : state) {
        field.setHtmlText(html[frame++ % 2]);
        const EditTextDisplay display = prepareTextField(field, fonts);
        image.fill(Qt::white);
        QPainter p(&image);
        p.scale(1 / 20.0, 1 / 20.0);
        paintTextField(p, display, field, PaintContext{});
    }
}
BENCHMARK(BM_LiveHtmlFieldFrame)->Unit(benchmark::kMillisecond);

// Tags opened and never closed, a quote in each, with one quote and '>' at the very end.
std::string unclosedTags(std::size_t bytes) {
    std::string html;
    while (html.size() < bytes) html += "<a x=\"<b y=<i ";
    return html + "\">";
}

void BM_UnclosedTagsLiveRead(benchmark::State& state) {
    const std::string html = unclosedTags(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(swf::readHtmlText(html, swf::TextFormat{}));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}
BENCHMARK(BM_UnclosedTagsLiveRead)->Arg(250'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_UnclosedTagsRendererRead(benchmark::State& state) {
    const QString html =
        QString::fromStdString(unclosedTags(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(parseHtmlText(html, TextStyle{}, {}));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}
BENCHMARK(BM_UnclosedTagsRendererRead)->Arg(250'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
