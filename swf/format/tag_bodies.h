#pragma once

// Decoders of single tag bodies into model structures. Each reads from a Reader positioned at
// the start of the body and throws FormatError on damage. swfVersion decides text encoding and
// a few version-dependent layouts.

#include "swf/format/definitions.h"
#include "swf/format/movie.h"
#include "swf/format/reader.h"
#include "swf/format/timeline.h"

namespace swf::tags {

ShapeDefinition defineShape(Reader& r, int shapeVersion);
MorphShapeDefinition defineMorphShape(Reader& r, int morphVersion);

BitmapDefinition defineBits(Reader& r, BitmapKind kind);

FontDefinition defineFont(Reader& r);
FontDefinition defineFont2(Reader& r, int fontVersion, int swfVersion);  // DefineFont2/3
FontDefinition defineFont4(Reader& r, int swfVersion);
// DefineFontInfo 1 and 2 applied to their font.
void fontInfo(Reader& r, int infoVersion, int swfVersion, FontDefinition& font);
void fontAlignZones(Reader& r, FontDefinition& font);

TextDefinition defineText(Reader& r, int textVersion);
EditTextDefinition defineEditText(Reader& r, int swfVersion);

ButtonDefinition defineButton(Reader& r);
ButtonDefinition defineButton2(Reader& r);
std::array<ButtonSound, 4> buttonSounds(Reader& r);

SoundDefinition defineSound(Reader& r);
SoundStreamHead soundStreamHead(Reader& r, int headVersion);
VideoStreamDefinition defineVideoStream(Reader& r);

PlaceObject placeObject(Reader& r, int placeVersion, int swfVersion);
RemoveObject removeObject(Reader& r, int removeVersion);
FrameLabel frameLabel(Reader& r, int swfVersion);

}  // namespace swf::tags
