// Round trips of every tag kind through the writer's samples and the reader.

#include <gtest/gtest.h>

#include "swf/format/movie.h"
#include "swf/format/tag_codes.h"
#include "swf_samples.h"

namespace swf {
namespace {

class EveryTag : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { movie_ = new Movie(parseMovie(testing::sampleMovie())); }
    static void TearDownTestSuite() {
        delete movie_;
        movie_ = nullptr;
    }
    static const Movie& m() { return *movie_; }

    template <class T>
    static const T& def(std::uint16_t id) {
        const T* d = movie_->dictionary.get<T>(id);
        if (!d) {
            ADD_FAILURE() << "no definition " << id << " of the expected kind";
            static const T empty{};
            return empty;
        }
        return *d;
    }

    template <class T>
    static std::vector<const T*> control() {
        std::vector<const T*> out;
        for (const Frame& f : movie_->timeline.frames)
            for (const ControlTag& t : f.tags)
                if (const T* c = std::get_if<T>(&t)) out.push_back(c);
        return out;
    }

  private:
    static inline Movie* movie_ = nullptr;
};

TEST_F(EveryTag, AllDecodeWithoutWarningsInEachCompression) {
    for (auto c :
         {testing::Compression::None, testing::Compression::Zlib, testing::Compression::Lzma}) {
        Movie movie = parseMovie(testing::sampleMovie(c, 13));
        for (const Warning& w : movie.warnings) ADD_FAILURE() << w.offset << ": " << w.message;
        EXPECT_EQ(movie.unknownTags, 0u);
        for (const auto& sample : testing::sampleTags()) {
            ASSERT_NE(tagName(sample.code), nullptr) << sample.name;
            EXPECT_EQ(tagName(sample.code), sample.name);
            EXPECT_GE(movie.tagCounts[sample.code], 1u) << sample.name;
        }
        EXPECT_EQ(movie.dictionary.size(), m().dictionary.size());
    }
}

TEST_F(EveryTag, MovieLevelTags) {
    EXPECT_FALSE(m().attributes.actionScript3);
    EXPECT_TRUE(m().attributes.useNetwork);
    EXPECT_TRUE(m().attributes.hasMetadata);
    EXPECT_EQ(m().metadata, "<x/>");
    EXPECT_EQ(*m().background, (Rgba{0x33, 0x66, 0x99, 255}));
    EXPECT_EQ(m().jpegTables.size(), 4u);
    ASSERT_EQ(m().exports.size(), 2u);
    EXPECT_EQ(m().exports[1].id, 40);
    EXPECT_EQ(m().exports[1].name, "button");
    ASSERT_EQ(m().imports.size(), 2u);
    EXPECT_EQ(m().imports[0].url, "lib.swf");
    EXPECT_EQ(m().imports[1].assets[0].name, "other");
    EXPECT_TRUE(m().protect);
    EXPECT_EQ(m().protectPasswordHash, "$1$");
    EXPECT_TRUE(m().debuggerEnabled);
    EXPECT_EQ(m().maxRecursionDepth, 256);
    EXPECT_EQ(m().scriptTimeoutSeconds, 15);
    ASSERT_EQ(m().scenes.size(), 1u);
    EXPECT_EQ(m().scenes[0].name, "Scene 1");
    EXPECT_EQ(m().sceneFrameLabels[0].name, "start");
    ASSERT_EQ(m().abcBlocks.size(), 1u);
    EXPECT_EQ(m().abcBlocks[0].flags, 1u);
    EXPECT_EQ(m().abcBlocks[0].name, "frame1");
    EXPECT_EQ(m().abcBlocks[0].data.size(), 4u);
    ASSERT_EQ(m().symbolClasses.size(), 2u);
    EXPECT_EQ(m().symbolClasses[0].name, "Main");
    EXPECT_EQ(m().scalingGrids.at(1), (Rect{40, 360, 40, 360}));
    EXPECT_EQ(m().textSettings.at(33).useFlashType, 1);
    EXPECT_EQ(m().textSettings.at(33).gridFit, 2);
    EXPECT_FLOAT_EQ(m().textSettings.at(33).thickness, 0.5f);
    ASSERT_TRUE(m().productInfo);
    EXPECT_EQ(m().productInfo->majorVersion, 10);
    EXPECT_EQ(m().productInfo->build, 1234u);
    EXPECT_EQ(m().productInfo->compileDate, 0x125F5E1000u);
}

TEST_F(EveryTag, Bitmaps) {
    const auto& jpeg = def<BitmapDefinition>(10);
    EXPECT_EQ(jpeg.kind, BitmapKind::Jpeg);
    EXPECT_EQ(jpeg.data.size(), 8u);
    EXPECT_EQ(def<BitmapDefinition>(11).kind, BitmapKind::Jpeg2);
    const auto& j3 = def<BitmapDefinition>(12);
    EXPECT_EQ(j3.kind, BitmapKind::Jpeg3);
    EXPECT_EQ(j3.data.size(), 8u);
    EXPECT_FALSE(j3.alpha.empty());
    const auto& j4 = def<BitmapDefinition>(13);
    EXPECT_EQ(j4.kind, BitmapKind::Jpeg4);
    EXPECT_DOUBLE_EQ(j4.deblocking, 1.5);
    EXPECT_EQ(j4.data, j3.data);
    const auto& mapped = def<BitmapDefinition>(14);
    EXPECT_EQ(mapped.kind, BitmapKind::Lossless);
    EXPECT_EQ(mapped.losslessFormat, 3);
    EXPECT_EQ(mapped.width, 2);
    EXPECT_EQ(mapped.height, 2);
    EXPECT_EQ(mapped.colorTableSize, 2);
    const auto& argb = def<BitmapDefinition>(20);
    EXPECT_EQ(argb.kind, BitmapKind::Lossless2);
    EXPECT_EQ(argb.losslessFormat, 5);
    EXPECT_EQ(argb.colorTableSize, 0);
    EXPECT_FALSE(argb.data.empty());
}

TEST_F(EveryTag, MorphShapes) {
    const auto& m1 = def<MorphShapeDefinition>(5);
    EXPECT_EQ(m1.endBounds, (Rect{0, 800, 0, 800}));
    ASSERT_EQ(m1.fills.size(), 1u);
    EXPECT_EQ(m1.fills[0].start.color, (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(m1.fills[0].end.color, (Rgba{0, 0, 255, 0}));
    ASSERT_EQ(m1.lines.size(), 1u);
    EXPECT_EQ(m1.lines[0].start.width, 20);
    EXPECT_EQ(m1.lines[0].end.width, 80);
    EXPECT_EQ(m1.startEdges.records.size(), m1.endEdges.records.size());
    EXPECT_EQ(m1.startEdges.records.size(), 5u);
    const auto& m2 = def<MorphShapeDefinition>(6);
    EXPECT_EQ(m2.version, 2);
    EXPECT_EQ(m2.lines[0].start.join, JoinStyle::Bevel);
    EXPECT_EQ(m2.lines[0].end.join, JoinStyle::Bevel);
    EXPECT_EQ(m2.lines[0].end.width, 80);
}

TEST_F(EveryTag, ShapesOfEachVersion) {
    EXPECT_EQ(def<ShapeDefinition>(1).version, 1);
    EXPECT_EQ(def<ShapeDefinition>(2).shape.styles[0].fills[0].type, FillType::LinearGradient);
    EXPECT_EQ(def<ShapeDefinition>(3).shape.styles[0].fills[0].bitmapId, 20);
    const auto& s4 = def<ShapeDefinition>(4);
    EXPECT_EQ(s4.shape.styles.size(), 2u);
    EXPECT_EQ(s4.shape.styles[0].fills[0].type, FillType::FocalGradient);
    EXPECT_DOUBLE_EQ(s4.shape.styles[0].fills[0].gradient.focalPoint, 0.5);
    ASSERT_EQ(s4.shape.styles[0].lines.size(), 2u);
    EXPECT_TRUE(s4.shape.styles[0].lines[1].fill);
    EXPECT_DOUBLE_EQ(s4.shape.styles[0].lines[1].miterLimit, 4.0);
}

TEST_F(EveryTag, FontsAndTheirCompanions) {
    const auto& f1 = def<FontDefinition>(31);
    EXPECT_EQ(f1.version, 1);
    EXPECT_EQ(f1.name, "Sample");  // from DefineFontInfo
    ASSERT_EQ(f1.glyphs.size(), 2u);
    EXPECT_EQ(f1.glyphs[0].code, 'A');
    EXPECT_FALSE(f1.glyphs[0].shape.records.empty());
    const auto& f2 = def<FontDefinition>(30);
    EXPECT_EQ(f2.version, 2);
    EXPECT_EQ(f2.name, "Sample");
    ASSERT_EQ(f2.glyphs.size(), 2u);
    EXPECT_EQ(f2.glyphs[1].code, 'B');
    EXPECT_TRUE(f2.hasLayout);
    EXPECT_EQ(f2.ascent, 900);
    EXPECT_EQ(f2.descent, 200);
    EXPECT_EQ(f2.glyphs[0].advance, 700);
    ASSERT_EQ(f2.kerning.size(), 1u);
    EXPECT_EQ(f2.kerning[0].adjustment, -30);
    const auto& f3 = def<FontDefinition>(32);
    EXPECT_EQ(f3.version, 3);
    EXPECT_EQ(f3.name, "Sample Sans");  // DefineFontName
    EXPECT_EQ(f3.copyright, "(c) nobody");
    EXPECT_EQ(f3.alignZoneHint, 1);
    ASSERT_EQ(f3.alignZones.size(), 2u);
    EXPECT_FLOAT_EQ(f3.alignZones[1].zones[1].range, 1.0f);
    EXPECT_TRUE(f3.alignZones[1].maskX);
}

TEST_F(EveryTag, Texts) {
    const auto& t1 = def<TextDefinition>(33);
    ASSERT_EQ(t1.records.size(), 1u);
    EXPECT_EQ(t1.records[0].fontId, 30);
    EXPECT_EQ(t1.records[0].height, 240);
    EXPECT_EQ(t1.records[0].color, (Rgba{0x11, 0x22, 0x33, 255}));
    EXPECT_EQ(t1.records[0].xOffset, 20);
    ASSERT_EQ(t1.records[0].glyphs.size(), 2u);
    EXPECT_EQ(t1.records[0].glyphs[1].index, 1u);
    EXPECT_EQ(t1.records[0].glyphs[1].advance, 600);
    EXPECT_EQ(def<TextDefinition>(34).version, 2);
    const auto& e = def<EditTextDefinition>(35);
    EXPECT_EQ(e.fontId, 30);
    EXPECT_EQ(e.fontHeight, 240);
    EXPECT_EQ(e.maxLength, 20);
    EXPECT_EQ(e.align, TextAlign::Center);
    EXPECT_TRUE(e.html);
    EXPECT_TRUE(e.readOnly);
    EXPECT_EQ(e.variableName, "field");
    EXPECT_EQ(e.initialText, "Hello \xC3\xA9");
}

TEST_F(EveryTag, ButtonsWithCxformAndSounds) {
    const auto& b1 = def<ButtonDefinition>(40);
    ASSERT_EQ(b1.records.size(), 1u);
    EXPECT_EQ(b1.records[0].colorTransform.greenMult, 128);  // DefineButtonCxform
    ASSERT_EQ(b1.actions.size(), 1u);
    EXPECT_EQ(b1.actions[0].conditions, ButtonAction::kOverDownToOverUp);
    ASSERT_TRUE(b1.sounds);
    EXPECT_EQ((*b1.sounds)[0].soundId, 0);
    EXPECT_EQ((*b1.sounds)[3].soundId, 50);
    EXPECT_EQ((*b1.sounds)[3].info.loopCount, 3);
    const auto& b2 = def<ButtonDefinition>(41);
    EXPECT_TRUE(b2.trackAsMenu);
    ASSERT_EQ(b2.records.size(), 2u);
    EXPECT_EQ(b2.records[1].states, ButtonRecord::kHitTest);
    EXPECT_EQ(b2.records[1].colorTransform.redAdd, 10);
    EXPECT_EQ(b2.records[1].blendMode, BlendMode::Multiply);
    EXPECT_EQ(b2.records[1].filters.size(), 1u);
    ASSERT_EQ(b2.actions.size(), 2u);
    EXPECT_EQ(b2.actions[0].conditions, ButtonAction::kIdleToOverUp);
    EXPECT_EQ(b2.actions[0].actions, (std::vector<std::uint8_t>{0x06, 0x00}));
    EXPECT_EQ(b2.actions[1].conditions, ButtonAction::kOverDownToIdle);
    EXPECT_EQ(b2.actions[1].keyCode, 65);
}

TEST_F(EveryTag, SoundsVideoAndBinaryData) {
    const auto& s = def<SoundDefinition>(50);
    EXPECT_EQ(s.format, SoundFormat::UncompressedLittleEndian);
    EXPECT_EQ(soundRateHz(s.rateCode), 11025);
    EXPECT_TRUE(s.is16Bit);
    EXPECT_FALSE(s.stereo);
    EXPECT_EQ(s.sampleCount, 4u);
    EXPECT_EQ(s.data.size(), 8u);
    const auto& v = def<VideoStreamDefinition>(60);
    EXPECT_EQ(v.frameCount, 2);
    EXPECT_EQ(v.width, 16);
    EXPECT_EQ(v.deblocking, 1);
    EXPECT_TRUE(v.smoothing);
    EXPECT_EQ(v.codec, 4);
    EXPECT_EQ(def<BinaryDataDefinition>(70).data, (std::vector<std::uint8_t>{'d', 'a', 't', 'a'}));

    auto starts = control<StartSound>();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0]->soundId, 50);
    EXPECT_EQ(starts[0]->info.inPoint, 10u);
    ASSERT_EQ(starts[0]->info.envelope.size(), 2u);
    EXPECT_EQ(starts[0]->info.envelope[1].position44, 44100u);
    EXPECT_EQ(starts[1]->className, "Chime");
    auto heads = control<SoundStreamHead>();
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_EQ(heads[0]->samplesPerBlock, 1470);
    EXPECT_TRUE(heads[0]->stereo);
    EXPECT_EQ(heads[1]->format, 2);
    EXPECT_EQ(heads[1]->latencySeek, -10);
    EXPECT_EQ(control<SoundStreamBlock>().at(0)->data.size(), 4u);
    EXPECT_EQ(control<VideoFrame>().at(0)->streamId, 60);
    EXPECT_EQ(control<VideoFrame>().at(0)->data.size(), 3u);
    EXPECT_EQ(control<SetTabIndex>().at(0)->tabIndex, 5);
    EXPECT_EQ(control<DoInitAction>().at(0)->spriteId, 90);
}

TEST_F(EveryTag, PlaceObject3FiltersDecoded) {
    auto places = control<PlaceObject>();
    ASSERT_EQ(places.size(), 3u);
    const PlaceObject& p3 = *places[2];
    EXPECT_EQ(p3.version, 3);
    EXPECT_EQ(p3.blendMode, BlendMode::Layer);
    EXPECT_NEAR(p3.matrix->rotateSkew0, 0.5, 1e-6);
    ASSERT_TRUE(p3.filters);
    ASSERT_EQ(p3.filters->size(), 6u);
    const auto& shadow = std::get<DropShadowFilter>((*p3.filters)[0]);
    EXPECT_EQ(shadow.color.a, 128);
    EXPECT_NEAR(shadow.angle, 0.785, 1e-4);
    EXPECT_DOUBLE_EQ(shadow.distance, 5.0);
    EXPECT_TRUE(shadow.compositeSource);
    const auto& glow = std::get<GlowFilter>((*p3.filters)[1]);
    EXPECT_TRUE(glow.inner);
    EXPECT_EQ(glow.passes, 2);
    EXPECT_DOUBLE_EQ(glow.strength, 2.0);
    const auto& bevel = std::get<BevelFilter>((*p3.filters)[2]);
    EXPECT_TRUE(bevel.onTop);
    EXPECT_EQ(bevel.highlightColor, (Rgba{255, 255, 255, 255}));
    const auto& gg = std::get<GradientFilter>((*p3.filters)[3]);
    EXPECT_FALSE(gg.bevel);
    ASSERT_EQ(gg.stops.size(), 2u);
    EXPECT_EQ(gg.stops[1].ratio, 255);
    EXPECT_EQ(gg.stops[1].color, (Rgba{255, 0, 0, 255}));
    const auto& conv = std::get<ConvolutionFilter>((*p3.filters)[4]);
    EXPECT_EQ(conv.columns, 3);
    EXPECT_EQ(conv.matrix.size(), 9u);
    EXPECT_FLOAT_EQ(conv.divisor, 9.0f);
    EXPECT_TRUE(conv.clamp);
    EXPECT_FALSE(conv.preserveAlpha);
    const auto& cm = std::get<ColorMatrixFilter>((*p3.filters)[5]);
    EXPECT_FLOAT_EQ(cm.matrix[19], 0.25f);
    const PlaceObject& p2 = *places[1];
    EXPECT_EQ(p2.ratio, 32768);
    EXPECT_EQ(p2.clipDepth, 3);
    ASSERT_EQ(p2.clipActions.size(), 2u);
    EXPECT_EQ(p2.clipActions[1].keyCode, 32);
}

TEST_F(EveryTag, SpriteTimeline) {
    const auto& s = def<SpriteDefinition>(90);
    ASSERT_EQ(s.timeline.frames.size(), 2u);
    EXPECT_EQ(m().timeline.frames.size(), 3u);
}

}  // namespace
}  // namespace swf
