/*
 * Turns the tags of a movie, handed over one at a time, into frames, dictionary entries and
 * movie-wide fields. decodeMainTag tries decodeControl first, which fills a frame, and passes what
 * that refuses to decode, which stores definitions and settings; a sprite's body is walked by its
 * own loop over the same decodeControl. Shared state is the movie, the frame being filled, the
 * memory budget and the counts of warnings and dropped tags. Order matters: tags that amend a font
 * or button look it up in the dictionary, so its definition has to come first. A damaged tag costs
 * only itself, while running out of budget ends decoding with what is there so far.
 */
#include "swf/format/tag_decoder.h"

#include "swf/format/reader.h"
#include "swf/format/records.h"
#include "swf/format/tag_bodies.h"
#include "swf/format/tag_codes.h"

namespace swf {

// Splits a header into code and length without looking at the body; true means only that the
// header itself fits, so the caller has to check bodyLength. On false, out may be partly filled.
// Example: bytes 0x43 0x02 make 0x0243, which is code 9 with a body of 3 bytes.
bool readTagHeader(std::span<const std::uint8_t> bytes, TagHeader& out) {
    if (bytes.size() < 2) return false;
    std::uint16_t codeAndLength = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
    out.code = codeAndLength >> 6;
    out.bodyLength = codeAndLength & 0x3F;
    out.headerLength = 2;
    // 63 in the six length bits is no length but the sign that a 32-bit one follows, so a body of
    // exactly 63 bytes needs the long form too. Each byte is widened before the shift, as an int
    // could not hold a top byte of 0x80 or more moved up by 24.
    if (out.bodyLength == 0x3F) {
        if (bytes.size() < 6) return false;
        out.bodyLength = std::size_t{bytes[2]} | (std::size_t{bytes[3]} << 8) |
                         (std::size_t{bytes[4]} << 16) | (std::size_t{bytes[5]} << 24);
        out.headerLength = 6;
    }
    return true;
}

namespace {

// Names a tag for warnings. The null test has to stay, since a std::string must not be built from
// a null pointer; a code 700 without a name gives "tag 700".
std::string tagLabel(std::uint16_t code) {
    const char* name = tagName(code);
    return name ? name : "tag " + std::to_string(code);
}

}  // namespace

// Allows twice the declared count, or the declared count plus extraFrames where that is more, so a
// timeline that declares few or no frames still gets some. With extraFrames 100, declaring 10
// allows 110 and declaring 500 allows 1000.
std::size_t frameLimit(std::size_t declared, const ReadLimits& limits) {
    return declared + std::max(declared, limits.extraFrames);
}

// The budget grows with the stored size from movieMemoryBase up to the cap, and never passes it.
// With cap 100, base 20 and 10 per byte, the room is 80: 5 stored bytes give 70, while 8 or more
// give 100.
std::size_t movieMemoryFor(std::size_t stored, const ReadLimits& limits) {
    const std::size_t cap = limits.maxMovieMemory;
    if (limits.movieMemoryBase >= cap) return cap;
    const std::size_t room = cap - limits.movieMemoryBase;
    // At least 1, because the next line divides by it.
    const std::size_t perByte = std::max<std::size_t>(limits.movieMemoryPerByte, 1);
    // Comparing by division keeps the product from overflowing: the multiplication is reached only
    // when stored * perByte is below room.
    return stored >= room / perByte ? cap : limits.movieMemoryBase + stored * perByte;
}

// With maxWarnings 2, the third call appends "1 more warnings left out" and the fourth rewrites
// that line to say 2. The rewriting relies on that line staying last in the list, so later
// warnings should go through here and not be pushed directly. Its offset remains that of the first
// warning left out.
void TagDecoder::warn(std::size_t offset, std::string message) {
    std::vector<Warning>& list = movie_.warnings;
    if (list.size() < limits_.maxWarnings) {
        list.push_back({offset, std::move(message)});
        return;
    }
    // One last line, kept up to date, says how many were left out.
    ++warningsLeftOut_;
    const std::string more = std::to_string(warningsLeftOut_) + " more warnings left out";
    if (warningsLeftOut_ == 1)
        list.push_back({offset, more});
    else
        list.back().message = more;
}

// Closes a frame for the main timeline and for sprites alike. On true, frame is empty again and
// starts at nextOffset, just past the ShowFrame tag. On false nothing was moved, so the caller has
// to clear the frame itself or its final flush would still append it beyond the limit.
bool TagDecoder::showFrame(Timeline& timeline, Frame& frame, std::size_t tagOffset,
                           std::size_t nextOffset, const std::string& whose) {
    const std::size_t limit = frameLimit(timeline.declaredFrameCount, limits_);
    if (timeline.frames.size() >= limit) {
        warn(tagOffset, whose + " has more than " + std::to_string(limit) +
                            " frames (it declares " + std::to_string(timeline.declaredFrameCount) +
                            "); the frames after are left out");
        return false;
    }
    // Charged before the move: if this throws, the frame still holds its tags and
    // finishMainTimeline can keep them.
    budget_.charge(sizeof(Frame), tagOffset);
    timeline.frames.push_back(std::move(frame));
    // A moved-from frame has no dependable contents, so it is replaced before the next tag is put
    // in.
    frame = Frame{};
    frame.offset = nextOffset;
    return true;
}

// Runs before a tag is decoded, for main and sprite tags, so dropped and ignored ones are
// included. unknownTags counts occurrences, not distinct codes.
void TagDecoder::count(std::uint16_t code) {
    ++movie_.tagCounts[code];
    if (tagName(code) == nullptr) ++movie_.unknownTags;
}

// Returns false when the caller should feed no more tags: at End, past the frame limit, after too
// many damaged tags, or when the budget is spent. The inner try deals with damage to a single tag;
// the outer one also covers showFrame and receives the TooLarge errors that the inner handler
// passes on.
bool TagDecoder::decodeMainTag(const TagHeader& h, std::span<const std::uint8_t> body,
                               std::size_t offset) {
    count(h.code);
    Tag t{h.code, body, offset, offset + h.headerLength};
    try {
        switch (static_cast<TagCode>(h.code)) {
            case TagCode::End:
                finishMainTimeline();
                return false;
            case TagCode::ShowFrame:
                if (showFrame(movie_.timeline, current_, offset,
                              offset + h.headerLength + h.bodyLength, "the movie"))
                    return true;
                current_ = Frame{};  // what the frame held is left out with it
                return false;
            default:
                break;
        }
        // Offset 0 stands for not set yet. Later frames already got theirs from showFrame, so this
        // serves a fresh frame, which starts at its first tag other than ShowFrame or End.
        if (current_.offset == 0) current_.offset = offset;
        try {
            if (!decodeControl(t, current_)) decode(t);
        } catch (const FormatError& e) {
            // Must come before the warning: treated as plain damage, an exhausted budget would
            // only drop this tag and decoding would go on.
            if (e.kind() == ErrorKind::TooLarge) throw;
            warn(offset, tagLabel(h.code) + " dropped: " + e.what());
            if (tooManyDropped(offset)) {
                finishMainTimeline();
                return false;
            }
        }
    } catch (const FormatError& e) {
        if (e.kind() != ErrorKind::TooLarge) throw;
        // Out of memory budget: what is whole stays, nothing more is decoded.
        movie_.outOfMemory = true;
        warn(offset, tagLabel(h.code) + " and everything after it left out: " + e.detail());
        finishMainTimeline();
        return false;
    }
    return true;
}

// The count is shared by the main timeline and the sprites. The first 10,000 drops return false;
// the 10,001st returns true and warns, and later ones return true without repeating the warning.
bool TagDecoder::tooManyDropped(std::size_t offset) {
    // Each damaged tag costs an exception; a file of nothing else would take minutes.
    constexpr std::size_t kMaxDroppedTags = 10'000;
    if (++tagsDropped_ <= kMaxDroppedTags) return false;
    if (tagsDropped_ == kMaxDroppedTags + 1)
        warn(offset, "more than " + std::to_string(kMaxDroppedTags) +
                         " damaged tags; the rest of the movie is left out");
    return true;
}

// Keeps tags and definitions that no ShowFrame followed as a last frame; a frame with neither adds
// nothing. It bypasses showFrame, so neither the frame limit nor the budget can stop it while
// decoding is being wound up. The reset makes a second call add nothing.
void TagDecoder::finishMainTimeline() {
    if (!current_.tags.empty() || !current_.definedIds.empty())
        movie_.timeline.frames.push_back(std::move(current_));
    current_ = Frame{};
}

// Decodes the tags that may stand in the main timeline and in a sprite. For other codes it returns
// false with the frame untouched, so the caller can still handle the tag. Each body is parsed
// before its push_back, so damage midway leaves no partial entry in the frame.
bool TagDecoder::decodeControl(const Tag& t, Frame& frame) {
    Reader r = reader(t);
    int v = version();
    switch (static_cast<TagCode>(t.code)) {
        case TagCode::PlaceObject:
            frame.tags.push_back(tags::placeObject(r, 1, v));
            break;
        case TagCode::PlaceObject2:
            frame.tags.push_back(tags::placeObject(r, 2, v));
            break;
        case TagCode::PlaceObject3:
            frame.tags.push_back(tags::placeObject(r, 3, v));
            break;
        case TagCode::RemoveObject:
            frame.tags.push_back(tags::removeObject(r, 1));
            break;
        case TagCode::RemoveObject2:
            frame.tags.push_back(tags::removeObject(r, 2));
            break;
        case TagCode::FrameLabel:
            frame.tags.push_back(tags::frameLabel(r, v));
            break;
        case TagCode::DoAction:
            frame.tags.push_back(DoAction{r.rest()});
            break;
        case TagCode::StartSound: {
            StartSound s;
            s.soundId = r.u16();
            s.info = records::soundInfo(r);
            frame.tags.push_back(std::move(s));
            break;
        }
        case TagCode::StartSound2: {
            StartSound s;
            s.className = r.string(v);
            s.info = records::soundInfo(r);
            frame.tags.push_back(std::move(s));
            break;
        }
        case TagCode::SoundStreamHead:
            frame.tags.push_back(tags::soundStreamHead(r, 1));
            break;
        case TagCode::SoundStreamHead2:
            frame.tags.push_back(tags::soundStreamHead(r, 2));
            break;
        case TagCode::SoundStreamBlock:
            frame.tags.push_back(SoundStreamBlock{r.rest()});
            break;
        case TagCode::VideoFrame: {
            // Movie clips that hold a video carry its frames in their own timeline.
            VideoFrame f;
            f.streamId = r.u16();
            f.frameNumber = r.u16();
            f.data = r.rest();
            frame.tags.push_back(std::move(f));
            break;
        }
        default:
            return false;
    }
    // Reached only for tags that were stored. If the budget ends here in the main timeline, the
    // tag is already in the frame and is kept with it.
    r.charge(sizeof(ControlTag));
    return true;
}

// Adds a finished definition to the dictionary and notes its id in the current frame. When an id
// comes twice the first definition stays, and the frame does not list the id again.
void TagDecoder::define(Definition d, std::size_t offset) {
    // Taken now because d is moved from below, while both outcomes still need the id.
    std::uint16_t id = definitionId(d);
    // The dictionary's node around the definition, and its id in the frame.
    budget_.charge(sizeof(Definition) + 4 * sizeof(void*) + sizeof(id), offset);
    if (movie_.dictionary.add(std::move(d))) {
        current_.definedIds.push_back(id);
    } else {
        warn(offset,
             "character " + std::to_string(id) + " is defined again; the first definition is kept");
    }
}

// Walks the tags nested in the sprite's body. Control tags go into the sprite's own frames;
// others, definitions included, are ignored with a warning, so sprites cannot nest. Damage to an
// inner tag drops that tag alone, but an exhausted budget leaves through here, and the sprite is
// then never defined.
SpriteDefinition TagDecoder::sprite(const Tag& t) {
    Reader r = reader(t);
    SpriteDefinition s;
    s.id = r.u16();
    s.timeline.declaredFrameCount = r.u16();
    Frame frame;
    std::span<const std::uint8_t> rest = t.body.subspan(r.position());
    std::size_t pos = 0;
    while (pos < rest.size()) {
        TagHeader h;
        // r is not read again after the id and frame count, so r.offset() stays at the start of
        // rest and pos can be added to it.
        std::size_t offset = r.offset() + pos;
        // The order of the two tests matters: once the header is known to fit, the subtraction
        // cannot wrap below zero. With 16 bytes left and a 2-byte header, a body of 14 passes and
        // one of 15 ends the loop.
        if (!readTagHeader(rest.subspan(pos), h) ||
            h.bodyLength > rest.size() - pos - h.headerLength) {
            warn(offset, "sprite " + std::to_string(s.id) + ": tag runs past the sprite's end");
            break;
        }
        count(h.code);
        Tag inner{h.code, rest.subspan(pos + h.headerLength, h.bodyLength), offset,
                  offset + h.headerLength};
        // Advanced before the tag is handled, so the continue below and a dropped tag both move on
        // to the next one. A header is at least 2 bytes, so the loop always makes progress.
        pos += h.headerLength + h.bodyLength;
        if (h.code == static_cast<std::uint16_t>(TagCode::End)) break;
        if (h.code == static_cast<std::uint16_t>(TagCode::ShowFrame)) {
            if (!showFrame(s.timeline, frame, offset, offset + h.headerLength + h.bodyLength,
                           "sprite " + std::to_string(s.id))) {
                frame = Frame{};
                break;
            }
            continue;
        }
        if (frame.offset == 0) frame.offset = offset;
        try {
            if (!decodeControl(inner, frame))
                warn(offset,
                     tagLabel(h.code) + " inside sprite " + std::to_string(s.id) + " ignored");
        } catch (const FormatError& e) {
            if (e.kind() == ErrorKind::TooLarge) throw;
            warn(offset,
                 tagLabel(h.code) + " in sprite " + std::to_string(s.id) + " dropped: " + e.what());
            if (tooManyDropped(offset)) break;
        }
    }
    // Tags after the last ShowFrame still form a frame. Unlike the main timeline there are no
    // definedIds to check, since nothing is defined inside a sprite.
    if (!frame.tags.empty()) s.timeline.frames.push_back(std::move(frame));
    return s;
}

// Handles tags outside decodeControl's set, so those met inside a sprite never get here. The
// sprite and apply functions take t instead of r, because each opens its own reader at the start
// of the body.
void TagDecoder::decode(const Tag& t) {
    Reader r = reader(t);
    int v = version();
    Movie& m = movie_;
    switch (static_cast<TagCode>(t.code)) {
        case TagCode::SetBackgroundColor:
            // The first background colour holds; later ones are not even read. JPEGTables below
            // likewise keeps the first tables that are not empty.
            if (!m.background) m.background = r.rgb();
            break;
        case TagCode::DefineShape:
            define(tags::defineShape(r, 1), t.offset);
            break;
        case TagCode::DefineShape2:
            define(tags::defineShape(r, 2), t.offset);
            break;
        case TagCode::DefineShape3:
            define(tags::defineShape(r, 3), t.offset);
            break;
        case TagCode::DefineShape4:
            define(tags::defineShape(r, 4), t.offset);
            break;
        case TagCode::DefineMorphShape:
            define(tags::defineMorphShape(r, 1), t.offset);
            break;
        case TagCode::DefineMorphShape2:
            define(tags::defineMorphShape(r, 2), t.offset);
            break;
        case TagCode::DefineSprite:
            define(sprite(t), t.offset);
            break;
        case TagCode::DefineBits:
            define(tags::defineBits(r, BitmapKind::Jpeg), t.offset);
            break;
        case TagCode::DefineBitsJPEG2:
            define(tags::defineBits(r, BitmapKind::Jpeg2), t.offset);
            break;
        case TagCode::DefineBitsJPEG3:
            define(tags::defineBits(r, BitmapKind::Jpeg3), t.offset);
            break;
        case TagCode::DefineBitsJPEG4:
            define(tags::defineBits(r, BitmapKind::Jpeg4), t.offset);
            break;
        case TagCode::DefineBitsLossless:
            define(tags::defineBits(r, BitmapKind::Lossless), t.offset);
            break;
        case TagCode::DefineBitsLossless2:
            define(tags::defineBits(r, BitmapKind::Lossless2), t.offset);
            break;
        case TagCode::JPEGTables:
            if (m.jpegTables.empty()) m.jpegTables = r.rest();
            break;
        case TagCode::DefineFont:
            define(tags::defineFont(r), t.offset);
            break;
        case TagCode::DefineFont2:
            define(tags::defineFont2(r, 2, v), t.offset);
            break;
        case TagCode::DefineFont3:
            define(tags::defineFont2(r, 3, v), t.offset);
            break;
        case TagCode::DefineFont4:
            define(tags::defineFont4(r, v), t.offset);
            break;
        case TagCode::DefineFontInfo:
            applyFontInfo(t, 1);
            break;
        case TagCode::DefineFontInfo2:
            applyFontInfo(t, 2);
            break;
        case TagCode::DefineFontName:
            applyFontName(t);
            break;
        case TagCode::DefineFontAlignZones:
            applyAlignZones(t);
            break;
        case TagCode::DefineText:
            define(tags::defineText(r, 1), t.offset);
            break;
        case TagCode::DefineText2:
            define(tags::defineText(r, 2), t.offset);
            break;
        case TagCode::DefineEditText:
            define(tags::defineEditText(r, v), t.offset);
            break;
        case TagCode::DefineButton:
            define(tags::defineButton(r), t.offset);
            break;
        case TagCode::DefineButton2:
            define(tags::defineButton2(r), t.offset);
            break;
        case TagCode::DefineButtonCxform:
            applyButtonCxform(t);
            break;
        case TagCode::DefineButtonSound:
            applyButtonSound(t);
            break;
        case TagCode::DefineSound:
            define(tags::defineSound(r), t.offset);
            break;
        case TagCode::DefineVideoStream:
            define(tags::defineVideoStream(r), t.offset);
            break;
        case TagCode::DefineBinaryData: {
            BinaryDataDefinition d;
            d.id = r.u16();
            // The four bytes after the id are read past and not kept; the data starts behind them.
            r.u32();
            d.data = r.rest();
            define(std::move(d), t.offset);
            break;
        }
        case TagCode::DoInitAction: {
            DoInitAction a;
            a.spriteId = r.u16();
            a.actions = r.rest();
            // Charged before the push, unlike in decodeControl: when the budget ends here, the tag
            // is left out of the frame.
            r.charge(sizeof(ControlTag));
            current_.tags.push_back(std::move(a));
            break;
        }
        case TagCode::SetTabIndex: {
            SetTabIndex s;
            s.depth = r.u16();
            s.tabIndex = r.u16();
            r.charge(sizeof(ControlTag));
            current_.tags.push_back(s);
            break;
        }
        case TagCode::ExportAssets:
        case TagCode::ImportAssets:
        // The three tags share one list of ids and names. Both imports put a URL before it, and
        // ImportAssets2 has two more bytes between URL and count.
        case TagCode::ImportAssets2: {
            ImportAssets imp;
            bool isImport = t.code != static_cast<std::uint16_t>(TagCode::ExportAssets);
            if (isImport) imp.url = r.string(v);
            if (t.code == static_cast<std::uint16_t>(TagCode::ImportAssets2)) r.skip(2);
            std::size_t n = r.u16();
            // 3 is the least an entry can take: two bytes of id and the terminator of an empty
            // name, so 100 entries need at least 300 bytes. The count comes from the file, so it
            // goes through this call before memory is reserved for it.
            r.expectItems<AssetName>(n, 3);
            // Collected locally first, so a tag damaged halfway through its list adds no names to
            // the movie.
            std::vector<AssetName> names;
            names.reserve(n);
            for (std::size_t i = 0; i < n; ++i) {
                AssetName a;
                a.id = r.u16();
                a.name = r.string(v);
                names.push_back(std::move(a));
            }
            if (isImport) {
                imp.assets = std::move(names);
                m.imports.push_back(std::move(imp));
            } else {
                m.exports.insert(m.exports.end(), names.begin(), names.end());
            }
            break;
        }
        case TagCode::SymbolClass: {
            std::size_t n = r.u16();
            r.expectItems<AssetName>(n, 3);
            for (std::size_t i = 0; i < n; ++i) {
                AssetName a;
                a.id = r.u16();
                a.name = r.string(v);
                // Unlike the asset lists above, entries go straight into the movie, so those read
                // before a damaged one remain.
                m.symbolClasses.push_back(std::move(a));
            }
            break;
        }
        case TagCode::FileAttributes: {
            std::uint8_t f = r.u8();
            // Each mask picks one bit, and any nonzero result becomes true: 0x18 sets hasMetadata
            // and actionScript3 and clears the other three.
            m.attributes.useDirectBlit = f & 0x40;
            m.attributes.useGpu = f & 0x20;
            m.attributes.hasMetadata = f & 0x10;
            m.attributes.actionScript3 = f & 0x08;
            m.attributes.useNetwork = f & 0x01;
            break;
        }
        case TagCode::Metadata:
            m.metadata = r.string(v);
            break;
        case TagCode::Protect:
            m.protect = true;
            // The length decides the layout. An empty body protects without a password hash; 1 or
            // 2 bytes are read as the string itself; from 3 bytes on, the first two are skipped
            // and the string follows.
            if (r.remaining() > 2) {
                r.u16();
                m.protectPasswordHash = r.string(v);
            } else if (!r.atEnd()) {
                m.protectPasswordHash = r.string(v);
            }
            break;
        case TagCode::EnableDebugger:
        case TagCode::EnableDebugger2:
            m.debuggerEnabled = true;
            if (t.code == static_cast<std::uint16_t>(TagCode::EnableDebugger2)) r.u16();
            if (!r.atEnd()) m.debuggerPasswordHash = r.string(v);
            break;
        case TagCode::ScriptLimits:
            m.maxRecursionDepth = r.u16();
            m.scriptTimeoutSeconds = r.u16();
            break;
        case TagCode::DefineScalingGrid: {
            std::uint16_t id = r.u16();
            // try_emplace keeps the first grid for an id. The rectangle is read either way, so
            // damage in a repeated one is still reported.
            m.scalingGrids.try_emplace(id, r.rect());
            break;
        }
        case TagCode::DefineSceneAndFrameLabelData: {
            std::size_t scenes = r.encodedU32();
            // 2 is the least a scene can take: one byte for the shortest encoded number and one
            // for an empty name's terminator. The same holds for the labels, whose count can be
            // found only after the scenes have been read.
            r.expectItems<Scene>(scenes, 2);
            for (std::size_t i = 0; i < scenes; ++i) {
                Scene s;
                s.frameOffset = r.encodedU32();
                s.name = r.string(v);
                m.scenes.push_back(std::move(s));
            }
            std::size_t labels = r.encodedU32();
            r.expectItems<SceneFrameLabel>(labels, 2);
            for (std::size_t i = 0; i < labels; ++i) {
                SceneFrameLabel l;
                l.frame = r.encodedU32();
                l.name = r.string(v);
                m.sceneFrameLabels.push_back(std::move(l));
            }
            break;
        }
        case TagCode::DoABC: {
            AbcBlock b;
            b.flags = r.u32();
            b.name = r.string(v);
            b.data = r.rest();
            m.abcBlocks.push_back(std::move(b));
            break;
        }
        case TagCode::DoABCLegacy:
            // The legacy tag has neither flags nor a name, so its whole body is the data.
            m.abcBlocks.push_back(AbcBlock{0, {}, r.rest()});
            break;
        case TagCode::CSMTextSettings: {
            std::uint16_t id = r.u16();
            TextRenderSettings s;
            s.useFlashType = static_cast<std::uint8_t>(r.ub(2));
            s.gridFit = static_cast<std::uint8_t>(r.ub(3));
            // The two fields take 5 bits; the other 3 bits of the byte are passed over so that the
            // floats start on a byte boundary.
            r.align();
            s.thickness = r.f32();
            s.sharpness = r.f32();
            m.textSettings.try_emplace(id, s);
            break;
        }
        case TagCode::ProductInfo: {
            ProductInfo p;
            p.productId = r.u32();
            p.edition = r.u32();
            p.majorVersion = r.u8();
            p.minorVersion = r.u8();
            p.build = r.u32();
            // The low half comes first in the file. The reads need separate statements, since the
            // operands of | have no fixed order of evaluation and the halves could be swapped. A
            // low half of 5 and a high half of 1 give 4294967301.
            p.build |= std::uint64_t{r.u32()} << 32;
            p.compileDate = r.u32();
            p.compileDate |= std::uint64_t{r.u32()} << 32;
            m.productInfo = p;
            break;
        }
        case TagCode::DebugID:
            break;
        default:
            break;  // unknown tags are counted and skipped
    }
}

// An undefined font gives a warning and no exception, so it does not count towards the limit on
// damaged tags. The same holds for the other apply functions.
void TagDecoder::applyFontInfo(const Tag& t, int version) {
    Reader r = reader(t);
    std::uint16_t id = r.u16();
    FontDefinition* font = movie_.dictionary.getMutable<FontDefinition>(id);
    if (!font) {
        warn(t.offset, "font information for undefined font " + std::to_string(id));
        return;
    }
    // Decoded into a copy, so an exception midway leaves the font in the dictionary as it was.
    FontDefinition updated = *font;
    // The parameter hides the method of the same name, hence this->: the first version is that of
    // the tag, the second that of the movie.
    tags::fontInfo(r, version, this->version(), updated);
    *font = std::move(updated);
}

void TagDecoder::applyFontName(const Tag& t) {
    Reader r = reader(t);
    std::uint16_t id = r.u16();
    FontDefinition* font = movie_.dictionary.getMutable<FontDefinition>(id);
    if (!font) {
        warn(t.offset, "font name for undefined font " + std::to_string(id));
        return;
    }
    std::string name = r.string(version());
    std::string copyright = r.atEnd() ? std::string() : r.string(version());
    font->name = std::move(name);
    font->copyright = std::move(copyright);
}

void TagDecoder::applyAlignZones(const Tag& t) {
    Reader r = reader(t);
    std::uint16_t id = r.u16();
    FontDefinition* font = movie_.dictionary.getMutable<FontDefinition>(id);
    if (!font) {
        warn(t.offset, "align zones for undefined font " + std::to_string(id));
        return;
    }
    // A copy again, for the same reason as in applyFontInfo: zones read before the damage must not
    // stay behind in the font.
    FontDefinition updated = *font;
    tags::fontAlignZones(r, updated);
    *font = std::move(updated);
}

void TagDecoder::applyButtonCxform(const Tag& t) {
    Reader r = reader(t);
    std::uint16_t id = r.u16();
    ButtonDefinition* button = movie_.dictionary.getMutable<ButtonDefinition>(id);
    if (!button) {
        warn(t.offset, "colour transform for undefined button " + std::to_string(id));
        return;
    }
    ColorTransform c = r.colorTransform(false);
    // The tag holds a single transform, which replaces that of every record of the button. It is
    // read in full before the loop, so damage leaves the records unchanged.
    for (ButtonRecord& rec : button->records) rec.colorTransform = c;
}

void TagDecoder::applyButtonSound(const Tag& t) {
    Reader r = reader(t);
    std::uint16_t id = r.u16();
    ButtonDefinition* button = movie_.dictionary.getMutable<ButtonDefinition>(id);
    if (!button) {
        warn(t.offset, "sounds for undefined button " + std::to_string(id));
        return;
    }
    // Assigned only once buttonSounds has returned, so a damaged tag keeps the earlier sounds,
    // while a later intact one replaces the whole set.
    button->sounds = tags::buttonSounds(r);
}

}  // namespace swf
