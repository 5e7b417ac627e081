/*
 * Decodes plain and morph shape definitions: bounds first, then styles and edges through the
 * records functions. The version decides which extra fields are present.
 */
#include "swf/format/records.h"
#include "swf/format/tag_bodies.h"

namespace swf::tags {

ShapeDefinition defineShape(Reader& r, int shapeVersion) {
    ShapeDefinition d;
    d.version = shapeVersion;
    d.id = r.u16();
    d.bounds = r.rect();
    // Versions below 4 store no edge bounds, so the shape bounds stand in and consumers can use
    // edgeBounds for all versions.
    d.edgeBounds = d.bounds;
    if (shapeVersion >= 4) {
        d.edgeBounds = r.rect();
        // Five unused bits that complete the byte with the three flags.
        r.ub(5);
        d.usesFillWindingRule = r.flag();
        d.usesNonScalingStrokes = r.flag();
        d.usesScalingStrokes = r.flag();
    }
    d.shape = records::shapeWithStyle(r, shapeVersion);
    return d;
}

MorphShapeDefinition defineMorphShape(Reader& r, int morphVersion) {
    MorphShapeDefinition d;
    d.version = morphVersion;
    d.id = r.u16();
    d.startBounds = r.rect();
    d.endBounds = r.rect();
    d.startEdgeBounds = d.startBounds;
    d.endEdgeBounds = d.endBounds;
    if (morphVersion >= 2) {
        d.startEdgeBounds = r.rect();
        d.endEdgeBounds = r.rect();
        r.ub(6);
        d.usesNonScalingStrokes = r.flag();
        d.usesScalingStrokes = r.flag();
    }
    std::uint32_t endEdgesOffset = r.u32();
    // The offset counts from just after its own field, so this position must be taken before the
    // styles are read.
    std::size_t afterOffset = r.position();
    d.fills = records::morphFillStyles(r);
    d.lines = records::morphLineStyles(r, morphVersion);
    d.startEdges = records::shapeWithoutStyle(r);
    // The end edges start where the stored offset says, whatever the start edges left over.
    std::size_t endStart = afterOffset + endEdgesOffset;
    // With afterOffset 40 and offset 100 the end edges start at 140; if the start edges stopped at
    // 138, two bytes are skipped. An offset that is zero, points backwards or passes the end is
    // ignored, and reading goes on where the start edges stopped.
    if (endEdgesOffset != 0 && endStart >= r.position() && endStart - r.position() <= r.remaining())
        r.skip(endStart - r.position());
    d.endEdges = records::shapeWithoutStyle(r);
    return d;
}

}  // namespace swf::tags
