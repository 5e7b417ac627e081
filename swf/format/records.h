#pragma once

// Decoding of the records shared by several tags: styles, shapes, filters, sound info, clip
// actions, button records. Each throws FormatError on damage.

#include <cstdint>
#include <vector>

#include "swf/format/definitions.h"
#include "swf/format/reader.h"

namespace swf::records {

// shapeVersion: 1..4 for DefineShape N (fonts and morph edges read as 1 or 3, see below).
FillStyle fillStyle(Reader& r, int shapeVersion);
std::vector<FillStyle> fillStyles(Reader& r, int shapeVersion);
std::vector<LineStyle> lineStyles(Reader& r, int shapeVersion);
Gradient gradient(Reader& r, int shapeVersion, bool focal);

// SHAPEWITHSTYLE: style tables then records.
Shape shapeWithStyle(Reader& r, int shapeVersion);
// SHAPE: records only (glyphs, morph edges); style indices refer to tables held elsewhere.
Shape shapeWithoutStyle(Reader& r);

MorphFillStyle morphFillStyle(Reader& r);
std::vector<MorphFillStyle> morphFillStyles(Reader& r);
std::vector<MorphLineStyle> morphLineStyles(Reader& r, int morphVersion);

std::vector<Filter> filterList(Reader& r);
// Values 0 and out-of-range ones read as Normal.
BlendMode blendMode(std::uint8_t v);
SoundInfo soundInfo(Reader& r);
// CLIPACTIONS of PlaceObject2/3; swfVersion picks 16- or 32-bit event flags.
void clipActions(Reader& r, int swfVersion, std::uint32_t& allEvents,
                 std::vector<ClipAction>& actions);
// Button records up to their terminating zero; buttonVersion 2 adds colour transforms etc.
std::vector<ButtonRecord> buttonRecords(Reader& r, int buttonVersion);

}  // namespace swf::records
