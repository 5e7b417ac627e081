#pragma once

// The embedded fonts of a movie, made ready for text: each font definition becomes an
// EmbeddedFont once, its glyph outlines built from the glyph shapes on first use. Fonts are found
// by id (static text, edit text) and by name and style (faces named in edit text HTML).

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "swf/format/definitions.h"
#include "swf/format/movie.h"
#include "swf/render/font_embedded.h"

namespace swf::render {

// An EmbeddedFont from a font definition. Glyph shapes are kept by the font, so the definition
// need not outlive it.
std::unique_ptr<EmbeddedFont> makeEmbeddedFont(const FontDefinition& definition);

// The font name as text, without the terminating zeros some movies leave in it.
QString fontName(const FontDefinition& definition);

class FontLibrary {
  public:
    using FindDefinition = std::function<const FontDefinition*(std::uint16_t id)>;
    using AllDefinitions = std::function<std::vector<const FontDefinition*>()>;

    FontLibrary(FindDefinition find, AllDefinitions all);
    // The fonts of a movie's dictionary, which must outlive the library.
    explicit FontLibrary(const Dictionary& dictionary);

    // Null when the id names no font.
    const EmbeddedFont* font(std::uint16_t id);
    // The font of that name (case-insensitive) with the closest style, or null.
    const EmbeddedFont* fontNamed(const QString& name, bool bold, bool italic);

  private:
    FindDefinition find_;
    AllDefinitions all_;
    std::map<std::uint16_t, std::unique_ptr<EmbeddedFont>> fonts_;
    std::map<std::uint16_t, bool> missing_;
};

}  // namespace swf::render
