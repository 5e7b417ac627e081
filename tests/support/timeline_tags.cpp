#include "timeline_tags.h"

namespace swf::testing {

Tag placeTag(const Place& p) {
    const std::uint16_t code = p.version == 1   ? kPlaceObject
                               : p.version == 2 ? kPlaceObject2
                                                : kPlaceObject3;
    return {code, placeObject(p)};
}

namespace {

Place translatedTo(std::uint16_t depth, std::int32_t x, std::int32_t y) {
    Place p;
    p.depth = depth;
    p.hasMatrix = true;
    p.matrix.translateX = x;
    p.matrix.translateY = y;
    return p;
}

}  // namespace

Tag placeTag(std::uint16_t depth, std::uint16_t characterId, std::int32_t x, std::int32_t y) {
    Place p = translatedTo(depth, x, y);
    p.characterId = characterId;
    return placeTag(p);
}

Tag moveTag(std::uint16_t depth, std::int32_t x, std::int32_t y) {
    Place p = translatedTo(depth, x, y);
    p.move = true;
    return placeTag(p);
}

Tag replaceTag(std::uint16_t depth, std::uint16_t characterId) {
    Place p;
    p.move = true;
    p.depth = depth;
    p.characterId = characterId;
    return placeTag(p);
}

Tag removeTag(std::uint16_t depth) {
    return {kRemoveObject2, removeObject2(depth)};
}

Tag removeTag1(std::uint16_t characterId, std::uint16_t depth) {
    return {kRemoveObject, removeObject(characterId, depth)};
}

Tag labelTag(const std::string& name) {
    return {kFrameLabel, frameLabel(name)};
}

Tag actionTag(const Bytes& actions) {
    Bytes body = actions;
    body.push_back(0);
    return {kDoAction, body};
}

Tag rectShapeTag(std::uint16_t id, std::int32_t width, std::int32_t height, Color color) {
    ShapeDesc shape;
    shape.fills = {Fill::solid(color)};
    shape.moveStyle(0, 0, -1, 1, -1)
        .lineBy(width, 0)
        .lineBy(0, height)
        .lineBy(-width, 0)
        .lineBy(0, -height);
    return {kDefineShape, defineShape(id, Rect{0, width, 0, height}, shape, 1)};
}

Tag spriteTag(std::uint16_t id, const std::vector<std::vector<Tag>>& frames) {
    Bytes tags;
    for (const auto& frame : frames) {
        for (const Tag& t : frame) appendTag(tags, t.code, t.body);
        appendTag(tags, kShowFrame, {});
    }
    return {kDefineSprite, defineSprite(id, static_cast<std::uint16_t>(frames.size()), tags)};
}

Tag buttonTag(std::uint16_t id, const std::vector<ButtonRecordSpec>& records) {
    BitWriter w;
    w.u16(id);
    w.u8(0);   // not tracked as a menu
    w.u16(0);  // no actions
    for (const ButtonRecordSpec& r : records) {
        w.u8(r.states & 0x0f);
        w.u16(r.characterId);
        w.u16(r.depth);
        writeMatrix(w, r.matrix);
        writeColorTransform(w, ColorTransform{}, true);
    }
    w.u8(0);
    return {kDefineButton2, w.data()};
}

void addFrame(MovieBuilder& movie, const std::vector<Tag>& tags) {
    for (const Tag& t : tags) movie.tag(t.code, t.body);
    movie.showFrame();
}

}  // namespace swf::testing
