/*
 * Checks how parseMovie turns a tag stream into frames, a dictionary of definitions and a list of
 * warnings. The tests build their files in memory with MovieBuilder, parse them and read control
 * tags back through tagAt. Shapes and sprites take no slot in a frame's tags: they go to the
 * dictionary and leave their id in definedIds, so the indexes passed to tagAt skip them. For
 * damaged streams, the tests expect warnings and the frames read so far, not an exception, once
 * the header is complete.
 */
#include <gtest/gtest.h>

#include "swf/format/movie.h"
#include "swf_writer.h"

namespace swf {
namespace {

using testing::Bytes;
using testing::Fill;
using testing::MovieBuilder;
using testing::Place;
using testing::ShapeDesc;

// The four edges sum to zero, so the outline closes where it began.
Bytes square(std::uint16_t id) {
    ShapeDesc d;
    d.fills = {Fill::solid({0, 128, 0, 255})};
    d.moveStyle(0, 0, 1, 0, -1).lineBy(200, 0).lineBy(0, 200).lineBy(-200, 0).lineBy(0, -200);
    return testing::defineShape(id, {0, 200, 0, 200}, d, 1);
}

// Gives the tag at index i as a T, or a default T after recording a failure. An ASSERT macro would
// need a void function, so the failure is non-fatal and the test goes on with default fields. The
// fallback is static because a reference is returned and must outlive the call.
template <class T>
const T& tagAt(const Frame& f, std::size_t i) {
    static const T empty{};
    if (i >= f.tags.size()) {
        ADD_FAILURE() << "frame has only " << f.tags.size() << " tags";
        return empty;
    }
    const T* t = std::get_if<T>(&f.tags[i]);
    if (!t) ADD_FAILURE() << "tag " << i << " has another kind";
    return t ? *t : empty;
}

TEST(Timeline, PlaceObjectKindsKeepEveryField) {
    Place p1;
    p1.version = 1;
    p1.characterId = 1;
    p1.depth = 3;
    p1.matrix.translateX = 400;
    p1.hasColorTransform = true;
    p1.colorTransform.hasAdd = true;
    p1.colorTransform.add[0] = 50;

    Place p2;
    p2.depth = 4;
    p2.characterId = 1;
    p2.hasMatrix = true;
    p2.matrix.scaleX = 2;
    p2.matrix.scaleY = 0.5;
    p2.hasColorTransform = true;
    p2.colorTransform.hasMult = true;
    p2.colorTransform.mult[3] = 128;
    p2.ratio = 65535;
    // The escapes are the UTF-8 form of one accented letter; p is not a hex digit, so it ends the
    // second escape. Version 8 text is UTF-8 and must come back byte for byte.
    p2.name = "cl\xC3\xADp";
    p2.clipDepth = 10;
    // Bit 1 is enter frame, bit 17 is key press and bit 0 is load. The second handler has key code
    // 13 because it includes key press, and allClipEvents must be the union of both masks,
    // 0x20003.
    p2.clipActions = {{1u << 1, 0, {0x07, 0x00}}, {(1u << 17) | (1u << 0), 13, {0x06, 0x00}}};

    Place move;
    move.version = 3;
    // A move changes what already stands at its depth, here p2 at depth 4, so no character id is
    // set and characterId must be empty after parsing.
    move.move = true;
    move.depth = 4;
    move.blendMode = 3;
    move.cacheAsBitmap = 1;
    move.className = "Star";
    // One blur filter: id 1, blurX 4.0, blurY 2.0, 3 passes.
    move.filterList = {1, 1, 0, 0, 4, 0, 0, 0, 2, 0, 0x18};

    Bytes file = MovieBuilder()
                     .version(8)
                     .tag(testing::kDefineShape, square(1))
                     .tag(testing::kPlaceObject, testing::placeObject(p1))
                     .tag(testing::kPlaceObject2, testing::placeObject(p2))
                     .showFrame()
                     .tag(testing::kPlaceObject3, testing::placeObject(move))
                     .tag(testing::kRemoveObject, testing::removeObject(1, 3))
                     .tag(testing::kRemoveObject2, testing::removeObject2(4))
                     .showFrame()
                     .build();
    Movie m = parseMovie(file);
    ASSERT_TRUE(m.warnings.empty()) << m.warnings.front().message;
    ASSERT_EQ(m.timeline.frames.size(), 2u);
    const Frame& f1 = m.timeline.frames[0];
    EXPECT_EQ(f1.definedIds, std::vector<std::uint16_t>{1});

    const auto& a = tagAt<PlaceObject>(f1, 0);
    EXPECT_EQ(a.version, 1);
    EXPECT_EQ(a.characterId, 1);
    EXPECT_EQ(a.depth, 3);
    ASSERT_TRUE(a.matrix);
    EXPECT_EQ(a.matrix->translateX, 400);
    ASSERT_TRUE(a.colorTransform);
    EXPECT_EQ(a.colorTransform->redAdd, 50);

    const auto& b = tagAt<PlaceObject>(f1, 1);
    EXPECT_FALSE(b.move);
    EXPECT_DOUBLE_EQ(b.matrix->scaleX, 2.0);
    EXPECT_DOUBLE_EQ(b.matrix->scaleY, 0.5);
    EXPECT_EQ(b.colorTransform->alphaMult, 128);
    EXPECT_EQ(b.ratio, 65535);
    EXPECT_EQ(b.name, "cl\xC3\xADp");
    EXPECT_EQ(b.clipDepth, 10);
    ASSERT_EQ(b.clipActions.size(), 2u);
    EXPECT_EQ(b.allClipEvents, kClipEnterFrame | kClipKeyPress | kClipLoad);
    EXPECT_EQ(b.clipActions[0].events, kClipEnterFrame);
    EXPECT_EQ(b.clipActions[0].actions, (std::vector<std::uint8_t>{0x07, 0x00}));
    EXPECT_EQ(b.clipActions[1].keyCode, 13);
    EXPECT_EQ(b.clipActions[1].actions, (std::vector<std::uint8_t>{0x06, 0x00}));

    const Frame& f2 = m.timeline.frames[1];
    const auto& c = tagAt<PlaceObject>(f2, 0);
    EXPECT_TRUE(c.move);
    EXPECT_FALSE(c.characterId);
    EXPECT_EQ(c.className, "Star");
    EXPECT_EQ(c.blendMode, BlendMode::Multiply);
    EXPECT_EQ(c.cacheAsBitmap, true);
    ASSERT_TRUE(c.filters);
    ASSERT_EQ(c.filters->size(), 1u);
    // The filter list holds a count of 1 and the filter id 1, then two little-endian 16.16
    // numbers: 0, 0, 4, 0 is 4.0 and 0, 0, 2, 0 is 2.0. The passes sit in the upper five bits of
    // the last byte: 0x18 >> 3 = 3.
    const auto* blur = std::get_if<BlurFilter>(&(*c.filters)[0]);
    ASSERT_NE(blur, nullptr);
    EXPECT_DOUBLE_EQ(blur->blurX, 4.0);
    EXPECT_DOUBLE_EQ(blur->blurY, 2.0);
    EXPECT_EQ(blur->passes, 3);
    // RemoveObject names both a character and a depth, while RemoveObject2 has only a depth; both
    // arrive as one type, told apart by version.
    EXPECT_EQ(tagAt<RemoveObject>(f2, 1).characterId, 1);
    EXPECT_EQ(tagAt<RemoveObject>(f2, 1).depth, 3);
    EXPECT_EQ(tagAt<RemoveObject>(f2, 2).version, 2);
    EXPECT_EQ(tagAt<RemoveObject>(f2, 2).depth, 4);
}

// SWF 5 stores clip event masks in 16 bits and later versions in 32, so the version given to
// placeObject must match the one in the header. With the wrong width, everything after the first
// mask would be misread.
TEST(Timeline, ClipActionsOfSwf5Use16BitEvents) {
    Place p;
    p.depth = 1;
    p.characterId = 1;
    p.clipActions = {{1u << 4, 0, {0x81, 0x02, 0x00, 0x05, 0x00, 0x00}}};  // mouse down
    Bytes file = MovieBuilder()
                     .version(5)
                     .tag(testing::kPlaceObject2, testing::placeObject(p, 5))
                     .showFrame()
                     .build();
    Movie m = parseMovie(file);
    ASSERT_TRUE(m.warnings.empty()) << m.warnings.front().message;
    const auto& place = tagAt<PlaceObject>(m.timeline.frames[0], 0);
    ASSERT_EQ(place.clipActions.size(), 1u);
    EXPECT_EQ(place.clipActions[0].events, kClipMouseDown);
    // The zeros inside the first record, which has length 2 and operand 5, must not end the list
    // early; only the last byte is the end marker.
    EXPECT_EQ(place.clipActions[0].actions.size(), 6u);
}

TEST(Timeline, FrameLabelsAndActionsInOrder) {
    Bytes file = MovieBuilder()
                     .version(6)
                     .tag(testing::kFrameLabel, testing::frameLabel("intro"))
                     .tag(testing::kDoAction, {0x07, 0x00})
                     .showFrame()
                     .tag(testing::kFrameLabel, testing::frameLabel("anchor", true))
                     .showFrame()
                     .build();
    Movie m = parseMovie(file);
    ASSERT_EQ(m.timeline.frames.size(), 2u);
    EXPECT_EQ(tagAt<FrameLabel>(m.timeline.frames[0], 0).name, "intro");
    EXPECT_FALSE(tagAt<FrameLabel>(m.timeline.frames[0], 0).namedAnchor);
    EXPECT_EQ(tagAt<DoAction>(m.timeline.frames[0], 1).actions,
              (std::vector<std::uint8_t>{0x07, 0x00}));
    EXPECT_TRUE(tagAt<FrameLabel>(m.timeline.frames[1], 0).namedAnchor);
}

TEST(Timeline, LabelTextFollowsTheMovieVersion) {
    struct Case {
        int version;
        Bytes label;
        std::string utf8;
    };
    const Case cases[] = {
        {5, {'c', 0xE9, 0x80, 0}, "c\xC3\xA9\xE2\x82\xAC"},  // Windows-1252
        {6, {'c', 0xC3, 0xA9, 0}, "c\xC3\xA9"},              // UTF-8
    };
    for (const auto& c : cases) {
        Movie m = parseMovie(
            MovieBuilder().version(c.version).tag(testing::kFrameLabel, c.label).build());
        // No showFrame() is called, yet one frame is expected: tags still pending when the movie
        // ends form a frame of their own.
        ASSERT_EQ(m.timeline.frames.size(), 1u);
        EXPECT_EQ(tagAt<FrameLabel>(m.timeline.frames[0], 0).name, c.utf8) << c.version;
    }
}

TEST(Timeline, SpritesHaveTheirOwnFrames) {
    Place p;
    p.depth = 1;
    p.characterId = 1;
    Bytes inner;
    testing::appendTag(inner, testing::kPlaceObject2, testing::placeObject(p));
    testing::appendTag(inner, testing::kShowFrame, {});
    testing::appendTag(inner, testing::kFrameLabel, testing::frameLabel("two"));
    testing::appendTag(inner, testing::kDefineShape, square(9));  // not allowed inside
    testing::appendTag(inner, testing::kRemoveObject2, testing::removeObject2(1));
    testing::appendTag(inner, testing::kShowFrame, {});
    Bytes file = MovieBuilder()
                     .tag(testing::kDefineShape, square(1))
                     .tag(testing::kDefineSprite, testing::defineSprite(2, 2, inner))
                     .showFrame()
                     .build();
    Movie m = parseMovie(file);
    const auto* sprite = m.dictionary.get<SpriteDefinition>(2);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->timeline.declaredFrameCount, 2);
    ASSERT_EQ(sprite->timeline.frames.size(), 2u);
    EXPECT_EQ(tagAt<PlaceObject>(sprite->timeline.frames[0], 0).characterId, 1);
    EXPECT_EQ(tagAt<FrameLabel>(sprite->timeline.frames[1], 0).name, "two");
    EXPECT_EQ(tagAt<RemoveObject>(sprite->timeline.frames[1], 1).depth, 1);
    EXPECT_EQ(m.dictionary.find(9), nullptr);
    ASSERT_EQ(m.warnings.size(), 1u);  // the shape inside the sprite
    // Tag code 2 is DefineShape. The refused one inside the sprite is counted too, giving 1 + 1 =
    // 2.
    EXPECT_EQ(m.tagCounts[static_cast<std::uint16_t>(2)], 2u);
}

TEST(Timeline, DuplicateIdKeepsTheFirstDefinition) {
    ShapeDesc big;
    big.fills = {Fill::solid({})};
    Bytes file = MovieBuilder()
                     .tag(testing::kDefineShape, square(1))
                     .tag(testing::kDefineShape, testing::defineShape(1, {0, 999, 0, 999}, big, 1))
                     .showFrame()
                     .build();
    Movie m = parseMovie(file);
    const auto* s = m.dictionary.get<ShapeDefinition>(1);
    ASSERT_NE(s, nullptr);
    // 200 comes from square(1); the second definition would have given 999. That one adds a
    // warning, and id 1 is listed just once for the frame.
    EXPECT_EQ(s->bounds.xMax, 200);
    ASSERT_EQ(m.warnings.size(), 1u);
    EXPECT_EQ(m.timeline.frames[0].definedIds.size(), 1u);
}

// A short header packs the length into 6 bits, and the value 63 there means that a 32-bit length
// follows. So 62 is the longest short body, while passing true to tag() forces the long form on
// bodies that would fit the short one.
TEST(Timeline, ShortAndLongTagHeadersReadAlike) {
    Bytes file = MovieBuilder()
                     .tag(testing::kSetBackgroundColor, {1, 2, 3}, true)
                     .tag(testing::kShowFrame, {}, true)
                     .tag(testing::kDoAction, Bytes(62, 0))  // 62 fits the short form
                     .tag(testing::kDoAction, Bytes(63, 0))  // 63 needs the long form
                     .showFrame()
                     .build();
    Movie m = parseMovie(file);
    ASSERT_TRUE(m.warnings.empty());
    ASSERT_EQ(m.timeline.frames.size(), 2u);
    EXPECT_EQ(*m.background, (Rgba{1, 2, 3, 255}));
    // Header of 21 bytes, then 6 + 3 and 6 bytes of long-form tags.
    EXPECT_EQ(m.timeline.frames[0].offset, 21u);
    // A frame's offset is where its first tag starts: 21 + 9 + 6 = 36, right after the ShowFrame
    // that closed the one before.
    EXPECT_EQ(m.timeline.frames[1].offset, 36u);
    EXPECT_EQ(tagAt<DoAction>(m.timeline.frames[1], 0).actions.size(), 62u);
    EXPECT_EQ(tagAt<DoAction>(m.timeline.frames[1], 1).actions.size(), 63u);
}

// One unknown tag has a short header and the other, with 100 bytes, a long one. The background
// after them shows that reading resumed at the right byte. An unknown code is not damage, so no
// warning is expected.
TEST(Timeline, UnknownTagsAreCountedAndSkipped) {
    Bytes file = MovieBuilder()
                     .tag(200, {1, 2, 3})
                     .tag(1000, Bytes(100, 7))
                     .background(4, 5, 6)
                     .showFrame()
                     .build();
    Movie m = parseMovie(file);
    EXPECT_EQ(m.unknownTags, 2u);
    EXPECT_TRUE(m.background);
    EXPECT_TRUE(m.warnings.empty());
}

// Cutting a small movie at every byte never throws past the header, keeps the tags before the
// cut and reports damage for every cut that is not at a tag boundary after End.
TEST(Timeline, TruncatedAtEveryPosition) {
    Place p;
    p.depth = 1;
    p.characterId = 1;
    p.hasMatrix = true;
    p.matrix.translateX = 100;
    for (auto compression : {testing::Compression::None, testing::Compression::Zlib}) {
        MovieBuilder b;
        b.compression(compression)
            .background(1, 1, 1)
            .tag(testing::kDefineShape, square(1))
            .tag(testing::kPlaceObject2, testing::placeObject(p))
            .showFrame()
            .tag(testing::kRemoveObject2, testing::removeObject2(1))
            .showFrame();
        Bytes file = b.build();
        Movie whole = parseMovie(file);
        ASSERT_TRUE(whole.warnings.empty());
        // A compressed header needs a few bytes of the zlib stream before it can be read.
        std::size_t headerBytes = compression == testing::Compression::None ? 21 : 24;
        for (std::size_t cut = 0; cut < file.size(); ++cut) {
            Bytes part(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
            try {
                Movie m = parseMovie(part);
                // Cutting only a zlib stream's checksum loses nothing of the movie.
                bool complete = m.actualLength == whole.actualLength &&
                                m.timeline.frames.size() == whole.timeline.frames.size();
                EXPECT_TRUE(complete || !m.warnings.empty()) << cut << " of " << file.size();
                EXPECT_LE(m.timeline.frames.size(), 2u);
                // The shape comes before the first placement and ShowFrame, so a result with a
                // frame but no shape would have lost an earlier tag while keeping a later one.
                if (m.timeline.frames.size() >= 1) {
                    EXPECT_NE(m.dictionary.find(1), nullptr) << cut;
                }
            } catch (const FormatError& e) {
                EXPECT_LT(cut, headerBytes) << "cut at " << cut << ": " << e.what();
            }
        }
    }
}

TEST(Timeline, TagLongerThanTheFileStopsTheStream) {
    Bytes bad;
    testing::appendTag(bad, testing::kDoAction, Bytes(10, 0));
    bad[2] = 0xFF;  // long header with a huge length
    bad[3] = 0xFF;
    bad[4] = 0xFF;
    bad[5] = 0x7F;
    Bytes head;
    testing::appendTag(head, testing::kDoAction, Bytes(70, 0), true);
    // Bytes 2 to 5 are the little-endian length. The builder wrote 70, so bytes 3 and 4 are zero
    // and the two patches give 0x7F0000FF, far beyond the file.
    head[2] = 0xFF;
    head[5] = 0x7F;
    Bytes file = MovieBuilder().showFrame().raw(head).showFrame().build();
    Movie m = parseMovie(file);
    // The ShowFrame after the damaged tag must not be reached, since without a usable length there
    // is no way to find the next tag.
    EXPECT_EQ(m.timeline.frames.size(), 1u);
    ASSERT_FALSE(m.warnings.empty());
    // The header takes 21 bytes and the first ShowFrame 2, so the warning points at the start of
    // the damaged tag's header, not at its body.
    EXPECT_EQ(m.warnings[0].offset, 21u + 2u);
}

}  // namespace
}  // namespace swf
