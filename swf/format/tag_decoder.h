#pragma once

// Turns whole tags into the movie model. Used by MovieStream; works on one tag at a time so
// that a movie can be decoded while it downloads.

#include <cstddef>
#include <cstdint>
#include <span>

#include "swf/format/memory_budget.h"
#include "swf/format/movie.h"
#include "swf/format/reader.h"

namespace swf {

struct TagHeader {
    std::uint16_t code = 0;
    std::size_t bodyLength = 0;
    std::size_t headerLength = 0;  // 2 (short form) or 6 (long form)
};

// Reads a tag header from the start of bytes; false if bytes end before it does.
bool readTagHeader(std::span<const std::uint8_t> bytes, TagHeader& out);

// The most frames a timeline that declares `declared` keeps.
std::size_t frameLimit(std::size_t declared, const ReadLimits& limits);
// The memory budget of a movie once `stored` bytes of its file have been read.
std::size_t movieMemoryFor(std::size_t stored, const ReadLimits& limits);

class TagDecoder {
  public:
    TagDecoder(Movie& movie, const ReadLimits& limits)
        : movie_(movie), limits_(limits), budget_(movieMemoryFor(0, limits)) {}

    // Decodes one tag of the main timeline; offset is where its header starts. Damage inside a
    // tag drops that tag with a warning. Returns false for End, and when the movie may hold no
    // more: its memory budget is spent or its timeline has all the frames it may have (both
    // say so in a warning).
    bool decodeMainTag(const TagHeader& h, std::span<const std::uint8_t> body, std::size_t offset);
    // Ends the main timeline: tags after the last ShowFrame become a last frame.
    void finishMainTimeline();
    // Adds a warning to the movie, up to ReadLimits::maxWarnings of them.
    void warn(std::size_t offset, std::string message);
    // What the movie's structures have taken of its memory budget.
    const MemoryBudget& budget() const { return budget_; }
    // The file's bytes as stored that have been read so far; the budget grows with them.
    void storedBytesRead(std::size_t stored) { budget_.setLimit(movieMemoryFor(stored, limits_)); }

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
    void count(std::uint16_t code);
    // Ends a frame of a timeline; false when the timeline may have no more frames.
    bool showFrame(Timeline& timeline, Frame& frame, std::size_t tagOffset, std::size_t nextOffset,
                   const std::string& whose);
    Reader reader(const Tag& t) { return Reader(t.body, t.bodyOffset, &budget_); }
    // Counts a dropped tag; true once there were too many for decoding to go on.
    bool tooManyDropped(std::size_t offset);

    SpriteDefinition sprite(const Tag& t);
    void applyFontInfo(const Tag& t, int version);
    void applyButtonCxform(const Tag& t);
    void applyButtonSound(const Tag& t);
    void applyFontName(const Tag& t);
    void applyAlignZones(const Tag& t);

    int version() const { return movie_.header.version; }

    Movie& movie_;
    ReadLimits limits_;
    MemoryBudget budget_;
    std::size_t warningsLeftOut_ = 0;
    std::size_t tagsDropped_ = 0;
    Frame current_;
};

}  // namespace swf
