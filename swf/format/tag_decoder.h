#pragma once

// Turns whole tags into the movie model. Used by MovieStream; works on one tag at a time so
// that a movie can be decoded while it downloads.

#include <cstddef>
#include <cstdint>
#include <span>

#include "swf/format/movie.h"

namespace swf {

struct TagHeader {
    std::uint16_t code = 0;
    std::size_t bodyLength = 0;
    std::size_t headerLength = 0;  // 2 (short form) or 6 (long form)
};

// Reads a tag header from the start of bytes; false if bytes end before it does.
bool readTagHeader(std::span<const std::uint8_t> bytes, TagHeader& out);

class TagDecoder {
  public:
    explicit TagDecoder(Movie& movie) : movie_(movie) {}

    // Decodes one tag of the main timeline; offset is where its header starts. Damage inside a
    // tag drops that tag with a warning. Returns false for End.
    bool decodeMainTag(const TagHeader& h, std::span<const std::uint8_t> body, std::size_t offset);
    // Ends the main timeline: tags after the last ShowFrame become a last frame.
    void finishMainTimeline();

  private:
    struct Tag {
        std::uint16_t code;
        std::span<const std::uint8_t> body;
        std::size_t offset;      // of the header
        std::size_t bodyOffset;  // of the body
    };

    void decode(const Tag& t);
    bool decodeControl(const Tag& t, Frame& frame);
    void decodeDefinition(const Tag& t);
    void define(Definition d, std::size_t offset);
    void warn(std::size_t offset, std::string message);
    void count(std::uint16_t code);

    SpriteDefinition sprite(const Tag& t);
    void applyFontInfo(const Tag& t, int version);
    void applyButtonCxform(const Tag& t);
    void applyButtonSound(const Tag& t);
    void applyFontName(const Tag& t);
    void applyAlignZones(const Tag& t);

    int version() const { return movie_.header.version; }

    Movie& movie_;
    Frame current_;
};

}  // namespace swf
