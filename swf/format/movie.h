#pragma once

// The decoded movie: what the player, renderer and tools build on, without knowing tag bytes.
//
//   swf::Movie m = swf::parseMovie(bytes);          // whole file at once
//
//   swf::MovieStream s;                               // bytes arriving in chunks
//   s.feed(chunk); ... s.framesLoaded() ...; s.finish();
//
// Fatal problems (see error.h) throw swf::FormatError; damage after the header ends the tag
// stream at the last whole tag and is listed in Movie::warnings.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "swf/format/definitions.h"
#include "swf/format/error.h"
#include "swf/format/header.h"
#include "swf/format/limits.h"
#include "swf/format/timeline.h"

namespace swf {

// Character definitions by id. A duplicate id keeps the first definition.
class Dictionary {
  public:
    // False (and nothing changes) if the id is already defined.
    bool add(Definition d);
    const Definition* find(std::uint16_t id) const;
    template <class T>
    const T* get(std::uint16_t id) const {
        const Definition* d = find(id);
        return d ? std::get_if<T>(d) : nullptr;
    }
    template <class T>
    T* getMutable(std::uint16_t id) {
        auto it = entries_.find(id);
        return it == entries_.end() ? nullptr : std::get_if<T>(&it->second);
    }
    std::size_t size() const { return entries_.size(); }
    const std::map<std::uint16_t, Definition>& entries() const { return entries_; }

  private:
    std::map<std::uint16_t, Definition> entries_;
};

struct FileAttributes {
    bool useDirectBlit = false, useGpu = false, hasMetadata = false, actionScript3 = false,
         useNetwork = false;
};

struct AssetName {
    std::uint16_t id = 0;
    std::string name;
};

struct ImportAssets {
    std::string url;
    std::vector<AssetName> assets;
};

struct AbcBlock {
    std::uint32_t flags = 0;  // 1: lazy initialisation
    std::string name;
    std::vector<std::uint8_t> data;
};

struct Scene {
    std::uint32_t frameOffset = 0;
    std::string name;
};
struct SceneFrameLabel {
    std::uint32_t frame = 0;
    std::string name;
};

struct ProductInfo {
    std::uint32_t productId = 0, edition = 0;
    std::uint8_t majorVersion = 0, minorVersion = 0;
    std::uint64_t build = 0, compileDate = 0;  // compile date in milliseconds since 1970
};

struct TextRenderSettings {  // CSMTextSettings
    std::uint8_t useFlashType = 0;
    std::uint8_t gridFit = 0;
    float thickness = 0, sharpness = 0;
};

struct TagCount {
    std::uint16_t code = 0;
    std::size_t count = 0;
};

struct Movie {
    Header header;
    std::size_t actualLength = 0;    // uncompressed bytes actually present (capped)
    std::optional<Rgba> background;  // the first SetBackgroundColor
    Dictionary dictionary;
    Timeline timeline;
    FileAttributes attributes;
    std::vector<std::uint8_t> jpegTables;
    std::vector<AssetName> exports;
    std::vector<ImportAssets> imports;
    std::vector<AbcBlock> abcBlocks;
    std::vector<AssetName> symbolClasses;  // id 0 is the main timeline's class
    std::string metadata;
    bool protect = false;
    std::string protectPasswordHash;
    bool debuggerEnabled = false;
    std::string debuggerPasswordHash;
    std::optional<std::uint16_t> maxRecursionDepth, scriptTimeoutSeconds;
    std::map<std::uint16_t, Rect> scalingGrids;
    std::map<std::uint16_t, TextRenderSettings> textSettings;
    std::vector<Scene> scenes;
    std::vector<SceneFrameLabel> sceneFrameLabels;
    std::optional<ProductInfo> productInfo;

    std::map<std::uint16_t, std::size_t> tagCounts;  // by tag code, sprites' tags included
    std::size_t unknownTags = 0;
    std::vector<Warning> warnings;
    // Decoding stopped at ReadLimits::maxMovieMemory: what came before is whole, the rest is
    // left out (and a warning says where).
    bool outOfMemory = false;

    bool isActionScript3() const { return attributes.actionScript3; }
};

// Parses a whole file. Throws FormatError for a file that cannot be read at all.
Movie parseMovie(std::span<const std::uint8_t> bytes, const ReadLimits& limits = {});

// Incremental parsing of a file that arrives in pieces. Whole tags are decoded as soon as their
// bytes are there, so the movie can start once the frames it needs are complete.
class MovieStream {
  public:
    explicit MovieStream(ReadLimits limits = {});
    ~MovieStream();
    MovieStream(MovieStream&&) noexcept;
    MovieStream& operator=(MovieStream&&) noexcept;

    // Adds bytes of the file. Throws FormatError for a fatal header problem; later damage
    // becomes a warning and further bytes are ignored.
    void feed(std::span<const std::uint8_t> bytes);
    // Declares that no more bytes will come; an unfinished tag or a missing End becomes a
    // warning.
    void finish();

    bool headerReady() const;
    // Whole frames of the main timeline decoded so far.
    std::size_t framesLoaded() const;
    // True once the End tag of the main timeline was read, damage stopped the stream, or finish()
    // was called.
    bool done() const;

    // The movie as far as decoded. Valid after headerReady(); it grows with each feed().
    const Movie& movie() const;
    // Moves the movie out; the stream ignores any later bytes.
    Movie take();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace swf
