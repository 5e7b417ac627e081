/*
 * Turns font definitions into EmbeddedFont objects on demand and answers lookups by id or by name
 * and style. Both lookups end in font(), which builds a font at the first request, keeps it in
 * fonts_ and notes ids without a definition in missing_. Glyph shapes are copied when the font is
 * made, but their paths are built later, when the font calls the builder handed to it.
 */
#include "swf/render/font_library.h"

#include "swf/render/shape_geometry.h"

namespace swf::render {
namespace {

// Any record that is not a style change is an edge, so a glyph made only of moves and style
// changes counts as having no outline.
bool hasOutline(const Shape& shape) {
    for (const auto& r : shape.records)
        if (r.type != ShapeRecord::Type::StyleChange) return true;
    return false;
}

QPainterPath glyphOutline(const Shape& shape) {
    QPainterPath outline;
    outline.setFillRule(Qt::OddEvenFill);
    ShapeGeometry geometry = buildShapeGeometry(shape);
    for (const auto& group : geometry.groups)
        for (const auto& fill : group.fills) outline.addPath(fill.path);
    return outline;
}

}  // namespace

QString fontName(const FontDefinition& definition) {
    QString name = QString::fromStdString(definition.name);
    while (name.endsWith(QChar(0))) name.chop(1);
    return name;
}

std::unique_ptr<EmbeddedFont> makeEmbeddedFont(const FontDefinition& d) {
    // Shared because std::function needs a copyable callable; the copies of the builder then refer
    // to one set of shapes, which lives as long as the last of them.
    auto shapes = std::make_shared<std::vector<Shape>>();
    shapes->reserve(d.glyphs.size());
    bool anyOutline = false;
    for (const auto& g : d.glyphs) {
        shapes->push_back(g.shape);
        // Glyph shapes carry no style table: their one fill is implied.
        Shape& shape = shapes->back();
        if (shape.styles.empty()) shape.styles.resize(1);
        if (shape.styles[0].fills.empty()) shape.styles[0].fills.resize(1);
        anyOutline = anyOutline || hasOutline(g.shape);
    }
    const double em = d.version >= 3 ? 20480 : 1024;
    auto font = std::make_unique<EmbeddedFont>(
        fontName(d), d.bold, d.italic, em, static_cast<int>(d.glyphs.size()),
        [shapes](int glyph) { return glyphOutline((*shapes)[static_cast<std::size_t>(glyph)]); });
    std::vector<char16_t> codes;
    codes.reserve(d.glyphs.size());
    for (const auto& g : d.glyphs) codes.push_back(static_cast<char16_t>(g.code));
    font->setCodes(std::move(codes));
    if (d.hasLayout) {
        std::vector<double> advances;
        advances.reserve(d.glyphs.size());
        for (const auto& g : d.glyphs) advances.push_back(g.advance);
        font->setLayout(std::move(advances),
                        {double(d.ascent), double(d.descent), double(d.leading)});
        for (const auto& k : d.kerning)
            font->addKerning(static_cast<char16_t>(k.left), static_cast<char16_t>(k.right),
                             k.adjustment);
    }
    // One glyph with an edge is enough to keep the font on its own outlines.
    font->setDrawsWithDeviceFont(!anyOutline);
    return font;
}

FontLibrary::FontLibrary(FindDefinition find, AllDefinitions all)
    : find_(std::move(find)), all_(std::move(all)) {}

FontLibrary::FontLibrary(const Dictionary& dictionary)
    : FontLibrary([&dictionary](std::uint16_t id) { return dictionary.get<FontDefinition>(id); },
                  [&dictionary] {
                      std::vector<const FontDefinition*> all;
                      for (const auto& [id, definition] : dictionary.entries())
                          if (auto* font = std::get_if<FontDefinition>(&definition))
                              all.push_back(font);
                      return all;
                  }) {}

const EmbeddedFont* FontLibrary::font(std::uint16_t id) {
    if (auto it = fonts_.find(id); it != fonts_.end()) return it->second.get();
    if (missing_.count(id)) return nullptr;
    const FontDefinition* d = find_ ? find_(id) : nullptr;
    if (!d) {
        // The miss is remembered, so this id keeps giving null even if a definition for it appears
        // later.
        missing_[id] = true;
        return nullptr;
    }
    return (fonts_[id] = makeEmbeddedFont(*d)).get();
}

const EmbeddedFont* FontLibrary::fontNamed(const QString& name, bool bold, bool italic) {
    if (!all_) return nullptr;
    const FontDefinition* best = nullptr;
    int bestScore = -1;
    for (const FontDefinition* d : all_()) {
        if (!d || fontName(*d).compare(name, Qt::CaseInsensitive) != 0) continue;
        // Fonts holding outlines win over name-only ones, then the matching style.
        int score = (d->bold == bold) + (d->italic == italic) + 4 * !d->glyphs.empty();
        // The strict comparison keeps the earlier definition on a tie. Glyphs add 4 and each
        // matching style flag 1, so a font with glyphs but neither flag right (4) beats a
        // name-only font with both right (2).
        if (score > bestScore) {
            best = d;
            bestScore = score;
        }
    }
    return best ? font(best->id) : nullptr;
}

}  // namespace swf::render
