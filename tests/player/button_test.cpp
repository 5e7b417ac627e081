// Buttons under the pointer: the state each tracking state shows (with DefineButtonCxform),
// hit testing on the hit state's real shapes through matrices and masks, which object takes
// the pointer, the transitions of push buttons and menu items, their sounds, buttons that
// leave while the pointer holds them, the cursor, and dragging through the player's API.

#include <gtest/gtest.h>

#include "player_fixture.h"
#include "swf/player/movie_clip.h"

namespace swf::testing {
namespace {

// SWF coordinates are in twentieths of a pixel. The helpers below take whole or fractional pixels
// and multiply by this once, so test positions can be written in pixels.
constexpr int kPx = 20;

// Up, over and down show shapes 1, 2 and 3 (40x40 pixels); the hit state is shape 4, a
// 40-pixel square with a 10-pixel hole in its middle.
std::vector<Tag> buttonParts() {
    ShapeDesc ring;
    ring.fills = {Fill::solid({0, 0, 0})};
    // Both squares are drawn the same way round, right, down, left and up, with the same fill. The
    // inner one becomes a hole only because areas covered twice count as outside, so the ring also
    // checks that rule in the hit test.
    auto square = [&](int x, int y, int side) {
        ring.moveStyle(x * kPx, y * kPx, 0, 1, -1)
            .lineBy(side * kPx, 0)
            .lineBy(0, side * kPx)
            .lineBy(-side * kPx, 0)
            .lineBy(0, -side * kPx);
    };
    square(0, 0, 40);
    square(15, 15, 10);
    return {rectShapeTag(1, 40 * kPx, 40 * kPx, Color{255, 0, 0}),
            rectShapeTag(2, 40 * kPx, 40 * kPx, Color{0, 255, 0}),
            rectShapeTag(3, 40 * kPx, 40 * kPx, Color{0, 0, 255}),
            Tag{32, defineShape(4, Rect{0, 40 * kPx, 0, 40 * kPx}, ring, 3)}};
}

// Builds a button whose four states each hold one character. The state bit doubles while the
// character counts up, so states 1, 2, 4 and 8 (up, over, down and hit) get shapes 1 to 4. The
// tests can then tell the state from the character shown.
Tag buttonDef(std::uint16_t id, bool menu, std::vector<ButtonCondition> conditions = {}) {
    std::vector<ButtonRecord> records;
    for (std::uint8_t state = 1, ch = 1; state <= 8; state <<= 1, ++ch) {
        ButtonRecord r;
        r.states = state;
        r.characterId = ch;
        records.push_back(r);
    }
    return Tag{34, defineButton2(id, menu, records, conditions)};
}

// A clipDepth makes the placed character a mask for the depths above it up to that one; the
// default of -1 leaves it an ordinary character.
Tag placeAt(std::uint16_t depth, std::uint16_t id, const std::string& name, Matrix m,
            int clipDepth = -1) {
    Place p;
    p.depth = depth;
    p.characterId = id;
    p.name = name;
    p.hasMatrix = true;
    p.matrix = m;
    p.clipDepth = clipDepth;
    return placeTag(p);
}

Matrix at(int xPx, int yPx) {
    Matrix m;
    m.translateX = xPx * kPx;
    m.translateY = yPx * kPx;
    return m;
}

// Puts all tags into a single frame on a stage of 400 by 300 pixels. Definitions must come before
// the placements that use them, which is why the tests start from buttonParts.
std::unique_ptr<Player> movieOf(std::vector<Tag> tags) {
    MovieBuilder b;
    b.stage(Rect{0, 400 * kPx, 0, 300 * kPx});
    addFrame(b, tags);
    return playerFor(b.build());
}

// The character the button at a depth of the main timeline shows.
int shown(Player& player, int depth) {
    // Looking at the first child is enough, as each state of these buttons holds one character. 0
    // means that there is no button at this depth or that it shows nothing.
    const DisplayObject* button = player.displayList().at(depth);
    if (!button || !button->children() || button->children()->empty()) return 0;
    return button->children()->begin()->characterId;
}

void moveTo(Player& player, double xPx, double yPx) {
    player.pointerMove(xPx * kPx, yPx * kPx);
}

// The pointer goes through hover, press, drag off, drag back, release and leaving the stage. While
// the button is held, dragging off shows the over state and not the up state, and coming back
// shows down again without a new press.
TEST(Buttons, EachTrackingStateShowsItsOwnStateList) {
    auto tags = buttonParts();
    tags.push_back(buttonDef(10, false));
    tags.push_back(placeAt(1, 10, "b", at(100, 100)));
    auto player = movieOf(tags);
    EXPECT_EQ(shown(*player, 1), 1);
    moveTo(*player, 105, 105);
    EXPECT_EQ(shown(*player, 1), 2);
    player->pointerDown();
    EXPECT_EQ(shown(*player, 1), 3);
    moveTo(*player, 300, 105);  // dragged off: the over state
    EXPECT_EQ(shown(*player, 1), 2);
    moveTo(*player, 105, 105);
    EXPECT_EQ(shown(*player, 1), 3);
    player->pointerUp();
    EXPECT_EQ(shown(*player, 1), 2);
    player->pointerLeave();
    EXPECT_EQ(shown(*player, 1), 1);
}

TEST(Buttons, TheHitStateShapeDecidesNotItsBoundsNorTheShownState) {
    auto tags = buttonParts();
    tags.push_back(buttonDef(10, false));
    tags.push_back(placeAt(1, 10, "b", at(100, 100)));
    auto player = movieOf(tags);
    struct Case {
        double x, y;
        bool over;
    };
    // The button covers 100..140 both ways and its hole 115..125. Points lie just on either side
    // of these edges: 114 is still in the ring and 116 in the hole, and 99.5 shows that fractions
    // of a pixel count.
    const Case cases[] = {
        {101, 101, true},  {139, 139, true},   {120, 120, false},  // the hole in the ring
        {116, 124, false}, {114, 120, true},   {141, 120, false},
        {99, 120, false},  {120, 99.5, false}, {126, 120, true},
    };
    for (const Case& c : cases) {
        moveTo(*player, c.x, c.y);
        EXPECT_EQ(shown(*player, 1), c.over ? 2 : 1) << c.x << "," << c.y;
    }
}

TEST(Buttons, HitsFollowScaleRotationAndTheMasksOverThem) {
    // The button doubled and turned a quarter clockwise about its corner at (200, 100): it
    // covers x 120..200, y 100..180. A sprite holds a second one under a mask that shows only
    // the left half of it.
    auto tags = buttonParts();
    tags.push_back(buttonDef(10, false));
    // With no scale and skews of 2 and -2 a point (x, y) of the button lands at (200 - 2y, 100 +
    // 2x). The far corner (40, 40) comes to (120, 180), and the hole covers x 150..170 and y
    // 130..150.
    Matrix turned;
    turned.scaleX = turned.scaleY = 0;
    turned.rotateSkew0 = 2;
    turned.rotateSkew1 = -2;
    turned.translateX = 200 * kPx;
    turned.translateY = 100 * kPx;
    tags.push_back(placeAt(1, 10, "turned", turned));
    tags.push_back(rectShapeTag(5, 20 * kPx, 40 * kPx, Color{9, 9, 9}));
    // The mask at depth 1 clips up to depth 2, where the inner button sits. The mask is 20 pixels
    // wide and the button 40.
    tags.push_back(
        spriteTag(6, {{placeAt(1, 5, "mask", at(0, 0), 2), placeAt(2, 10, "inner", at(0, 0))}}));
    tags.push_back(placeAt(2, 6, "masked", at(300, 200)));
    auto player = movieOf(tags);
    auto overTurned = [&](double x, double y) {
        moveTo(*player, x, y);
        return shown(*player, 1) == 2;
    };
    // Undoing the matrix gives the point (1, 1) of the button, just inside its corner; the next
    // one gives (39, 39), just inside the opposite corner.
    EXPECT_TRUE(overTurned(198, 102));
    EXPECT_TRUE(overTurned(122, 178));
    EXPECT_FALSE(overTurned(160, 140));  // the hole, doubled
    EXPECT_FALSE(overTurned(202, 140));
    EXPECT_FALSE(overTurned(140, 98));

    auto innerShown = [&](double x, double y) {
        moveTo(*player, x, y);
        // The inner button sits one level down, at depth 2 of the sprite, where shown cannot reach
        // it.
        const DisplayObject* inner = player->displayList().at(2)->children()->at(2);
        return inner->children()->begin()->characterId;
    };
    EXPECT_EQ(innerShown(305, 205), 2);
    // In the sprite this is (35, 5): part of the button's ring, but past the mask's right edge at
    // 20.
    EXPECT_EQ(innerShown(335, 205), 1);  // under the button, outside the mask
    EXPECT_EQ(innerShown(305, 235), 2);
}

TEST(Buttons, TheTopmostButtonTakesThePointerAndShapesInFrontDoNotHideIt) {
    auto tags = buttonParts();
    tags.push_back(buttonDef(10, false));
    // The low button covers x 100..140 and the high one 120..160, so they share 120..140. The
    // cover is a plain shape in front of the low button and takes no pointer.
    tags.push_back(placeAt(1, 10, "low", at(100, 100)));
    tags.push_back(placeAt(2, 10, "high", at(120, 100)));
    tags.push_back(placeAt(3, 1, "cover", at(100, 100)));
    auto player = movieOf(tags);
    moveTo(*player, 125, 105);  // both are under it
    EXPECT_EQ(shown(*player, 2), 2);
    EXPECT_EQ(shown(*player, 1), 1);
    moveTo(*player, 105, 105);  // only the low one, under the covering shape
    // The high button must go back to its up state as the low one takes over.
    EXPECT_EQ(shown(*player, 2), 1);
    EXPECT_EQ(shown(*player, 1), 2);
}

TEST(Buttons, AButtonColourTransformTintsItsStates) {
    MovieBuilder b;
    for (const Tag& t : buttonParts()) b.tag(t.code, t.body);
    ButtonRecord up;
    up.characterId = 1;
    b.tag(7, defineButton(10, {up}, {}));
    BitWriter cx;
    // The body names its button by id, then gives the transform. It travels in a tag of its own,
    // apart from the button's definition.
    cx.u16(10);
    ColorTransform tint;
    tint.hasAdd = true;
    tint.add[0] = 0, tint.add[1] = 100, tint.add[2] = -50;
    writeColorTransform(cx, tint, false);
    b.tag(23, cx.data());
    addFrame(b, {placeAt(1, 10, "b", at(0, 0))});
    auto player = playerFor(b.build());
    // The tint is expected on the character inside the button, not on the button itself, which
    // keeps the transform of its placement.
    const DisplayObject& child = *player->displayList().at(1)->children()->begin();
    EXPECT_EQ(child.colorTransform.greenAdd, 100);
    EXPECT_EQ(child.colorTransform.blueAdd, -50);
}

// Records the transitions the script runner hears, as "name:transition".
class TransitionLog : public SimpleFrameScripts {
  public:
    explicit TransitionLog(std::string& log) : log_(log) {}
    void buttonEvent(DisplayObject& target, ButtonTransition t) override {
        // The names stand in the order of the transition bits, bit 0 first, so a change to the
        // enum must be matched here.
        static const char* const names[] = {"rollOver",       "rollOut",      "press",
                                            "release",        "dragOut",      "dragOver",
                                            "releaseOutside", "menuDragOver", "menuDragOut"};
        // Finds the index of the single set bit: a value of 4 stops at bit 2, press. The loop ends
        // only on an exact match, so t must be exactly one transition.
        int bit = 0;
        while ((1u << bit) != static_cast<unsigned>(t)) ++bit;
        if (!log_.empty()) log_ += " ";
        log_ += target.name + ":" + names[bit];
    }

  private:
    std::string& log_;
};

// Push buttons keep hold of the pointer from press to release: nothing else hears of it until
// then, and b rolls over only after the release outside. Menu items let go at once, so a drag
// passes from a to b and the release goes to b, which was never pressed.
TEST(Buttons, TransitionsOfPushButtonsAndMenuItems) {
    // Two buttons side by side: a at 0..40, b at 100..140 (both at y 0..40).
    enum Op { Move, Down, Up, Leave };
    struct Step {
        Op op;
        double x = 0;
    };
    struct Case {
        const char* name;
        bool menu;
        std::vector<Step> steps;
        const char* expected;
    };
    // The pointer stays at y 5, above the holes, and only x varies: 5 and 10 are on a, 60 is
    // between the buttons and 105 is on b.
    const Case cases[] = {
        {"over, press, release",
         false,
         {{Move, 5}, {Down}, {Up}, {Move, 60}},
         "a:rollOver a:press a:release a:rollOut"},
        {"drag out and back",
         false,
         {{Move, 5}, {Down}, {Move, 60}, {Move, 10}, {Up}},
         "a:rollOver a:press a:dragOut a:dragOver a:release"},
        {"release outside, onto another",
         false,
         {{Move, 5}, {Down}, {Move, 105}, {Up}},
         "a:rollOver a:press a:dragOut a:releaseOutside b:rollOver"},
        {"pressed elsewhere, released over",
         false,
         {{Move, 60}, {Down}, {Move, 5}, {Up}},
         "a:rollOver"},
        {"leaving the stage", false, {{Move, 5}, {Leave}}, "a:rollOver a:rollOut"},
        {"menu: drag from item to item",
         true,
         {{Move, 5}, {Down}, {Move, 105}, {Up}},
         "a:rollOver a:press a:menuDragOut b:menuDragOver b:release"},
        {"menu: pressed elsewhere, dragged on",
         true,
         {{Move, 60}, {Down}, {Move, 5}, {Move, 60}},
         "a:menuDragOver a:menuDragOut"},
    };
    for (const Case& c : cases) {
        auto tags = buttonParts();
        tags.push_back(buttonDef(10, c.menu));
        tags.push_back(placeAt(1, 10, "a", at(0, 0)));
        tags.push_back(placeAt(2, 10, "b", at(100, 0)));
        MovieBuilder b;
        addFrame(b, tags);
        // Declared before the player, so it is destroyed after it and the reference in
        // TransitionLog stays valid.
        std::string log;
        const auto movie = std::make_shared<const Movie>(parseMovie(b.build()));
        Player player(movie, {}, std::make_unique<TransitionLog>(log));
        for (const Step& s : c.steps) {
            switch (s.op) {
                case Move:
                    moveTo(player, s.x, 5);
                    break;
                case Down:
                    player.pointerDown();
                    break;
                case Up:
                    player.pointerUp();
                    break;
                case Leave:
                    player.pointerLeave();
                    break;
            }
        }
        EXPECT_EQ(log, c.expected) << c.name;
    }
}

class SoundLog : public MediaObserver {
  public:
    void buttonSound(const DisplayObject&, const ButtonSound& sound) override {
        ids.push_back(sound.soundId);
    }
    std::vector<int> ids;
};

TEST(Buttons, EachTransitionWithASoundAnnouncesIt) {
    MovieBuilder b;
    for (const Tag& t : buttonParts()) b.tag(t.code, t.body);
    const Tag button = buttonDef(10, false);
    b.tag(button.code, button.body);
    // The body holds the button id and then four sounds in a fixed order, each an id followed by
    // its sound info. Different ids tell which slot was used.
    BitWriter sounds;
    sounds.u16(10);
    for (std::uint16_t id : {31, 32, 33, 34}) {  // roll out, roll over, press, release
        sounds.u16(id);
        writeSoundInfo(sounds, {});
    }
    b.tag(17, sounds.data());
    addFrame(b, {placeAt(1, 10, "b", at(0, 0))});
    auto player = playerFor(b.build());
    SoundLog log;
    player->addMediaObserver(&log);
    moveTo(*player, 5, 5);
    player->pointerDown();
    player->pointerUp();
    moveTo(*player, 300, 5);
    // The pointer rolls over, presses, releases and rolls out, so the sounds come in this order
    // and not in that of the tag.
    EXPECT_EQ(log.ids, (std::vector<int>{32, 33, 34, 31}));
}

TEST(Buttons, AButtonThatMovesAwayOrLeavesLetsThePointerGo) {
    auto tags = buttonParts();
    tags.push_back(buttonDef(10, false));
    MovieBuilder b;
    // The first frame gets the definitions and the placement; the copy leaves tags itself without
    // the placement.
    addFrame(b, [&] {
        auto t = tags;
        t.push_back(placeAt(1, 10, "b", at(0, 0)));
        return t;
    }());
    // The second frame moves the button 200 pixels to the right and the third removes it, while
    // the pointer stays at (5, 5) with its button down.
    addFrame(b, {moveTag(1, 200 * kPx, 0)});
    addFrame(b, {removeTag(1)});
    auto player = playerFor(b.build());
    moveTo(*player, 5, 5);
    player->pointerDown();
    EXPECT_EQ(shown(*player, 1), 3);
    player->advance();  // moved from under the still pointer: pressed, dragged out
    EXPECT_EQ(shown(*player, 1), 2);
    player->advance();  // gone while held
    EXPECT_EQ(player->displayList().at(1), nullptr);
    // The release comes after its button has gone and must do no harm; the next move then finds
    // nothing under the pointer.
    player->pointerUp();
    moveTo(*player, 6, 6);
    EXPECT_EQ(player->pointerTarget(), nullptr);
}

TEST(Buttons, TheCursorIsTheHandWhileAButtonHasThePointerOnIt) {
    auto tags = buttonParts();
    tags.push_back(buttonDef(10, false));
    tags.push_back(buttonDef(11, true));
    tags.push_back(placeAt(1, 10, "push", at(100, 100)));
    tags.push_back(placeAt(2, 11, "menu", at(200, 100)));
    // The press, if there is one, follows the first move, and further moves are made with the
    // pointer held down.
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> moves;
        bool press;
        Cursor cursor;
    } cases[] = {
        {"over a button", {{105, 105}}, false, Cursor::Hand},
        {"in its hole", {{120, 120}}, false, Cursor::Arrow},
        {"pressed on it", {{105, 105}}, true, Cursor::Hand},
        {"pressed and dragged off", {{105, 105}, {300, 250}}, true, Cursor::Arrow},
        {"pressed and dragged onto a menu item", {{105, 105}, {205, 105}}, true, Cursor::Arrow},
        {"pressed elsewhere onto a menu item", {{300, 250}, {205, 105}}, true, Cursor::Hand},
        {"nowhere", {{300, 250}}, false, Cursor::Arrow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new player for each case, so that no press or pointer position carries over.
        auto player = movieOf(tags);
        EXPECT_EQ(player->cursor(), Cursor::Arrow);
        moveTo(*player, c.moves[0].first, c.moves[0].second);
        if (c.press) player->pointerDown();
        for (std::size_t i = 1; i < c.moves.size(); ++i)
            moveTo(*player, c.moves[i].first, c.moves[i].second);
        EXPECT_EQ(player->cursor(), c.cursor);
    }
}

TEST(Buttons, ADraggedInstanceFollowsThePointerUntilItLeaves) {
    // A button in a sprite doubled in size at (100, 0); its position is in the sprite's
    // coordinates.
    auto tags = buttonParts();
    tags.push_back(buttonDef(10, false));
    tags.push_back(spriteTag(6, {{placeAt(1, 10, "b", at(10, 10))}}));
    // A point (x, y) of the sprite lies at (100 + 2x, 2y) on the stage, so the player has to undo
    // this matrix before it sets the position of b.
    Matrix doubled = at(100, 0);
    doubled.scaleX = doubled.scaleY = 2;
    tags.push_back(placeAt(1, 6, "holder", doubled));
    auto player = movieOf(tags);
    MovieClip* holder = player->displayList().at(1)->clip();
    ASSERT_NE(holder, nullptr);
    DisplayObject* b = holder->childAt(1);
    ASSERT_NE(b, nullptr);
    moveTo(*player, 130, 30);  // (15, 15) in the sprite: 5 pixels right of b's corner and down
    // Without centring, the distance between the pointer and b at the start, 5 pixels each way, is
    // kept for the whole drag.
    player->startDrag(*b, false);
    EXPECT_EQ(player->dragTarget(), b);
    moveTo(*player, 150, 50);
    // The pointer is now at (25, 25) in the sprite; less the 5 pixels kept from the start this
    // gives 20.
    EXPECT_EQ(b->x(), 20 * kPx);
    EXPECT_EQ(b->y(), 20 * kPx);
    // This drag replaces the first and puts b's origin at the pointer itself. The bounds are in
    // the sprite's coordinates, like the position of b.
    player->startDrag(*b, true, DragBounds{0, 0, 30 * kPx, 10 * kPx});
    moveTo(*player, 200, 40);
    // The pointer is at (50, 20) in the sprite, beyond both limits, so b stops at 30 and 10.
    EXPECT_EQ(b->x(), 30 * kPx);
    EXPECT_EQ(b->y(), 10 * kPx);
    player->stopDrag();
    moveTo(*player, 110, 4);
    EXPECT_EQ(b->x(), 30 * kPx);
    EXPECT_EQ(player->dragTarget(), nullptr);
    // A drag of an instance that leaves the stage ends.
    player->startDrag(*b, true);
    // The timeline placed b, so it is first moved into the range of script depths, from which it
    // can then be removed.
    ASSERT_TRUE(holder->swapDepths(*b, kScriptDepthOffset));
    ASSERT_TRUE(holder->remove(*b));
    moveTo(*player, 150, 50);
    // The move after the removal must end the drag rather than position an instance that is gone,
    // and the advance that follows must run without it.
    EXPECT_EQ(player->dragTarget(), nullptr);
    player->advance();
}

}  // namespace
}  // namespace swf::testing
