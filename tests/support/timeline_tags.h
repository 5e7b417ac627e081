#pragma once

// Whole tags (code and body) for movies written as tables of frames: each frame a list of
// tags. Built on the record writers of swf_writer.h; the shorthands name the display-list
// forms of PlaceObject (place, move, replace) as tests think of them.

#include <cstdint>
#include <string>
#include <vector>

#include "swf_writer.h"

namespace swf::testing {

struct Tag {
    std::uint16_t code = 0;
    Bytes body;
};

// PlaceObject, PlaceObject2 or PlaceObject3 by p.version.
Tag placeTag(const Place& p);
// Places a character at a depth, at (x, y) twips.
Tag placeTag(std::uint16_t depth, std::uint16_t characterId, std::int32_t x = 0,
             std::int32_t y = 0);
// Moves what is at a depth to (x, y).
Tag moveTag(std::uint16_t depth, std::int32_t x, std::int32_t y);
// Replaces the character at a depth, keeping its other properties.
Tag replaceTag(std::uint16_t depth, std::uint16_t characterId);
Tag removeTag(std::uint16_t depth);                              // RemoveObject2
Tag removeTag1(std::uint16_t characterId, std::uint16_t depth);  // RemoveObject
Tag labelTag(const std::string& name);
// A DoAction of the given action bytes; the End action is appended.
Tag actionTag(const Bytes& actions);

// A rectangle from (0,0) to (width,height) twips filled with one solid colour.
Tag rectShapeTag(std::uint16_t id, std::int32_t width, std::int32_t height, Color color = {});
// A sprite of the given frames; each frame's tags are followed by a ShowFrame.
Tag spriteTag(std::uint16_t id, const std::vector<std::vector<Tag>>& frames);

struct ButtonRecordSpec {
    std::uint8_t states = 1;  // 1 up, 2 over, 4 down, 8 hit
    std::uint16_t characterId = 0;
    std::uint16_t depth = 1;
    Matrix matrix;
};
// DefineButton2 without actions.
Tag buttonTag(std::uint16_t id, const std::vector<ButtonRecordSpec>& records);

// Appends tags to a movie, and a ShowFrame after them.
void addFrame(MovieBuilder& movie, const std::vector<Tag>& tags);

}  // namespace swf::testing
