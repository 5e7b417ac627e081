// What each form of PlaceObject and RemoveObject carries onto the display list.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

#include "player_fixture.h"

namespace swf::testing {
namespace {

constexpr std::uint16_t kSquare = 1, kWide = 2;

std::unique_ptr<Player> oneFrame(std::vector<Tag> tags) {
    MovieBuilder m;
    tags.insert(tags.begin(), {rectShapeTag(kSquare, 200, 200), rectShapeTag(kWide, 400, 100)});
    addFrame(m, tags);
    return playerFor(m.build());
}

// A colour transform with multiply and add terms for red, green, blue, alpha.
ColorTransform colorTransform(std::array<std::int16_t, 4> mult, std::array<std::int16_t, 4> add) {
    ColorTransform c;
    c.hasMult = c.hasAdd = true;
    std::copy(mult.begin(), mult.end(), c.mult);
    std::copy(add.begin(), add.end(), c.add);
    return c;
}

TEST(Placement, PlaceObject2CarriesMatrixColourRatioNameAndClipDepth) {
    Place p;
    p.depth = 3;
    p.characterId = kSquare;
    p.hasMatrix = true;
    p.matrix = {
        .scaleX = 2.0, .scaleY = 0.5, .rotateSkew0 = 0.25, .translateX = -40, .translateY = 60};
    p.hasColorTransform = true;
    p.colorTransform = colorTransform({128, 256, 256, 64}, {0, -10, 20, 0});
    p.ratio = 32768;
    p.name = "mask";
    p.clipDepth = 7;
    auto player = oneFrame({placeTag(p)});
    const DisplayObject* o = player->displayList().at(3);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->definition, player->definition(kSquare));
    EXPECT_NE(o->as<ShapeDefinition>(), nullptr);
    EXPECT_EQ(player->definitionAs<ShapeDefinition>(kSquare), o->as<ShapeDefinition>());
    EXPECT_EQ(player->definitionAs<SpriteDefinition>(kSquare), nullptr);
    EXPECT_DOUBLE_EQ(o->matrix.scaleX, 2.0);
    EXPECT_DOUBLE_EQ(o->matrix.scaleY, 0.5);
    EXPECT_DOUBLE_EQ(o->matrix.rotateSkew0, 0.25);
    EXPECT_EQ(o->matrix.translateX, -40);
    EXPECT_EQ(o->matrix.translateY, 60);
    EXPECT_EQ(o->colorTransform.redMult, 128);
    EXPECT_EQ(o->colorTransform.alphaMult, 64);
    EXPECT_EQ(o->colorTransform.greenAdd, -10);
    EXPECT_EQ(o->colorTransform.blueAdd, 20);
    EXPECT_EQ(o->ratio, 32768);
    EXPECT_EQ(o->name, "mask");
    EXPECT_EQ(o->clipDepth, 7);
}

TEST(Placement, PlaceObject3CarriesBlendFiltersAndBitmapCaching) {
    Place p;
    p.version = 3;
    p.characterId = kSquare;
    p.blendMode = 3;  // multiply
    p.cacheAsBitmap = 1;
    // Two blur filters (id 1): blur x and y in 16.16, then passes in the top five bits.
    p.filterList = {2, 1, 0, 0, 4, 0, 0, 0, 4, 0, 1 << 3, 1, 0, 0, 2, 0, 0, 0, 2, 0, 1 << 3};
    auto player = oneFrame({placeTag(p)});
    const DisplayObject* o = player->displayList().at(1);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->blendMode, BlendMode::Multiply);
    EXPECT_TRUE(o->cacheAsBitmap);
    ASSERT_EQ(o->filters.size(), 2u);
    const auto* blur = std::get_if<BlurFilter>(&o->filters[1]);
    ASSERT_NE(blur, nullptr);
    EXPECT_DOUBLE_EQ(blur->blurX, 2.0);
}

TEST(Placement, AMoveChangesOnlyWhatItGives) {
    Place first;
    first.characterId = kSquare;
    first.hasMatrix = true;
    first.matrix.translateX = 100;
    first.name = "kept";
    first.hasColorTransform = true;
    first.colorTransform = colorTransform({10, 256, 256, 256}, {0, 0, 0, 0});
    Place recolour;
    recolour.move = true;
    recolour.hasColorTransform = true;
    recolour.colorTransform = colorTransform({256, 256, 20, 256}, {0, 0, 0, 0});
    MovieBuilder m;
    addFrame(m, {rectShapeTag(kSquare, 200, 200), rectShapeTag(kWide, 400, 100), placeTag(first)});
    addFrame(m, {placeTag(recolour)});
    addFrame(m, {replaceTag(1, kWide)});
    auto player = playerFor(m.build());
    player->advance();
    const DisplayObject* o = player->displayList().at(1);
    EXPECT_EQ(o->matrix.translateX, 100);
    EXPECT_EQ(o->name, "kept");
    EXPECT_EQ(o->colorTransform.redMult, 256);
    EXPECT_EQ(o->colorTransform.blueMult, 20);
    player->advance();
    o = player->displayList().at(1);
    EXPECT_EQ(o->characterId, kWide);
    EXPECT_EQ(o->matrix.translateX, 100);
    EXPECT_EQ(o->colorTransform.blueMult, 20);
}

TEST(Placement, PlaceObject1AndRemoveObject1) {
    Place p;
    p.version = 1;
    p.depth = 2;
    p.characterId = kWide;
    p.matrix.translateX = 33;
    p.hasColorTransform = true;
    p.colorTransform = colorTransform({256, 0, 256, 256}, {0, 0, 0, 0});
    MovieBuilder m;
    addFrame(m, {rectShapeTag(kWide, 400, 100), placeTag(p)});
    addFrame(m, {removeTag1(kWide, 2)});
    auto player = playerFor(m.build());
    const DisplayObject* o = player->displayList().at(2);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->matrix.translateX, 33);
    EXPECT_EQ(o->colorTransform.greenMult, 0);
    player->advance();
    EXPECT_TRUE(player->displayList().empty());
}

TEST(Placement, TagsThatNameNothingChangeNothing) {
    auto player = oneFrame({moveTag(4, 10, 10),  // moving an empty depth
                            placeTag(5, 999),    // an undefined character
                            removeTag(6),        // removing an empty depth
                            placeTag(1, kSquare)});
    EXPECT_EQ(describe(player->displayList()), "d1 c1 #4 @0,0 s1 r0\n");
    EXPECT_EQ(player->warnings().undefinedCharacters, (std::set<std::uint16_t>{999}));
}

TEST(Placement, AReplaceOnAnEmptyDepthPlaces) {
    auto player = oneFrame({replaceTag(7, kWide)});
    ASSERT_NE(player->displayList().at(7), nullptr);
    EXPECT_EQ(player->displayList().at(7)->characterId, kWide);
}

TEST(Placement, PlacingOnAnOccupiedDepthMakesANewInstance) {
    MovieBuilder m;
    addFrame(m, {rectShapeTag(kSquare, 200, 200), rectShapeTag(kWide, 400, 100),
                 placeTag(1, kSquare, 10, 0)});
    addFrame(m, {placeTag(1, kWide)});
    auto player = playerFor(m.build());
    const std::uint64_t id = player->displayList().at(1)->id;
    player->advance();
    EXPECT_NE(player->displayList().at(1)->id, id);
    EXPECT_EQ(player->displayList().at(1)->characterId, kWide);
    EXPECT_EQ(player->displayList().at(1)->matrix.translateX, 0);
}

TEST(Stage, HeaderFieldsAndBackground) {
    MovieBuilder m;
    m.stage({0, 640 * 20, 0, 480 * 20}).frameRate(12).background(10, 20, 30);
    addFrame(m, {});
    auto player = playerFor(m.build());
    EXPECT_EQ(player->stageRect().width(), 640 * 20);
    EXPECT_EQ(player->stageRect().height(), 480 * 20);
    EXPECT_DOUBLE_EQ(player->frameRate(), 12.0);
    EXPECT_EQ(player->backgroundColor(), (Rgba{10, 20, 30, 255}));
    MovieBuilder plain;
    addFrame(plain, {});
    EXPECT_EQ(playerFor(plain.build())->backgroundColor(), (Rgba{255, 255, 255, 255}));
}

}  // namespace
}  // namespace swf::testing
