// Looking up a clip's children by instance name after each kind of change to its list: the
// timeline placing, moving under a new name and removing; scripts making, removing, renaming,
// swapping and duplicating. Among children of one name the lowest depth answers; case counts
// only when asked to.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "player_fixture.h"
#include "swf/player/movie_clip.h"

namespace swf::testing {
namespace {

// Each case starts a fresh player on the movie from crowd(), applies one change to the root clip's
// children and asks childByName for a fixed set of names. The answers are compared twice: with
// depths written out by hand, then with walk(), a plain scan of the display list that serves as
// the reference. A second test nests one clip in another to show that a lookup stays within the
// list of the clip asked.
constexpr std::uint16_t kSquare = 1, kClip = 10;
constexpr int kS = kScriptDepthOffset;

// A move keeps the character already at the depth, so characterId is ignored when move is true and
// callers may pass 0 for it.
Tag named(std::uint16_t depth, std::uint16_t characterId, const std::string& name,
          bool move = false) {
    Place p;
    p.move = move;
    p.depth = depth;
    // -1 marks the tag as carrying no character, which leaves the move to change only the name.
    p.characterId = move ? -1 : characterId;
    p.name = name;
    return placeTag(p);
}

// Frame 1: "Hero" and "hero" (clips) at depths 1 and 2, "ball" (a square) at 3, an unnamed
// square at 5. Frame 2 renames depth 1 "Renamed", removes 3 and places another "ball" at 4.
Bytes crowd() {
    MovieBuilder m;
    addFrame(m, {rectShapeTag(kSquare, 200, 200), spriteTag(kClip, {{placeTag(1, kSquare)}}),
                 named(1, kClip, "Hero"), named(2, kClip, "hero"), named(3, kSquare, "ball"),
                 placeTag(5, kSquare)});
    addFrame(m, {named(1, 0, "Renamed", true), removeTag(3), named(4, kSquare, "ball")});
    return m.build();
}

// What the lookup has always answered: the first child, by depth, of an equal name.
const DisplayObject* walk(const DisplayList& list, std::string_view name, bool caseSensitive) {
    // Takes its string by value, so the child's own name stays untouched. Only the letters A to Z
    // are folded; other bytes must match exactly even when case is ignored.
    auto fold = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        return s;
    };
    // Returning at the first match gives the lowest depth only because the list iterates in
    // ascending depth.
    for (const DisplayObject& o : list)
        if (caseSensitive ? o.name == name : fold(o.name) == fold(std::string(name))) return &o;
    return nullptr;
}

struct Lookup {
    std::string name;
    bool caseSensitive;
    std::optional<int> depth;  // of the child found; none: nothing
};

struct Case {
    const char* what;
    // Runs on a player still showing frame 1, so a case that needs frame 2 has to call advance()
    // itself.
    std::function<void(Player&)> change;
    std::vector<Lookup> lookups;
};

MovieClip& root(Player& p) {
    return p.root();
}

// Throws where childAt finds nothing, so a case with a wrong depth fails with that depth in the
// message and a null pointer is never dereferenced.
DisplayObject& at(Player& p, int depth) {
    DisplayObject* o = p.root().childAt(depth);
    if (!o) throw std::runtime_error("nothing at depth " + std::to_string(depth));
    return *o;
}

TEST(ChildNames, LookupsAfterEachKindOfChange) {
    const std::vector<Case> cases = {
        {"the timeline's first frame",
         [](Player&) {},
         {{"hero", false, 1},
          {"HERO", false, 1},
          {"hero", true, 2},
          {"Hero", true, 1},
          {"HERO", true, std::nullopt},
          {"ball", true, 3},
          {"", true, 5},
          {"nobody", false, std::nullopt}}},
        {"the timeline moves a child under a new name and replaces another",
         [](Player& p) { p.advance(); },
         {{"hero", false, 2},
          {"Hero", true, std::nullopt},
          {"renamed", false, 1},
          {"Renamed", true, 1},
          {"ball", true, 4}}},
        {"scripts make children of names the timeline's already have",
         [](Player& p) {
             // Both scripted names repeat a timeline name at a greater depth. Ignoring case,
             // "BALL" therefore still finds the square at 3, while an exact "Ball" matches only
             // this clip.
             root(p).createEmptyClip("Ball", kS + 2);
             root(p).attach(kClip, "ball", kS + 5);
             root(p).createTextField("HERO", kS + 1, {0, 400, 0, 400});
         },
         {{"BALL", false, 3},
          {"Ball", true, kS + 2},
          {"ball", true, 3},
          {"HERO", true, kS + 1},
          {"hero", false, 1}}},
        {"a child made where another was takes its place",
         [](Player& p) {
             root(p).createEmptyClip("first", kS + 1);
             // Uses the depth "first" already holds. The list keeps one child per depth, so the
             // name "first" must stop answering as well.
             root(p).createEmptyClip("second", kS + 1);
         },
         {{"first", false, std::nullopt}, {"second", true, kS + 1}}},
        {"removing the lowest of a name leaves the next",
         [](Player& p) {
             root(p).createEmptyClip("a", kS + 1);
             root(p).createEmptyClip("A", kS + 2);
             root(p).createEmptyClip("a", kS + 3);
             // Leaves "A" at kS + 2 and "a" at kS + 3: ignoring case the answer moves up to kS +
             // 2, but an exact "a" has to skip that one and find kS + 3.
             root(p).remove(at(p, kS + 1));
         },
         {{"a", false, kS + 2}, {"a", true, kS + 3}, {"A", true, kS + 2}}},
        {"a script renames children",
         [](Player& p) {
             at(p, 1).setName("villain");
             // Depth 1 gave up its name just before, so ignoring case "hero" now falls to this
             // child, though its exact spelling no longer matches.
             at(p, 2).setName("HERO");
             at(p, 3).setName("");
         },
         {{"hero", false, 2},
          {"hero", true, std::nullopt},
          {"HERO", true, 2},
          {"Villain", false, 1},
          {"ball", false, std::nullopt},
          {"", true, 3}}},
        {"a name a script set stays when the timeline moves the child",
         [](Player& p) {
             // Must come before advance(): frame 2 then moves this same child with the name
             // "Renamed", which has to lose to the one set here.
             at(p, 1).setName("kept");
             p.advance();
         },
         {{"kept", true, 1}, {"renamed", false, std::nullopt}, {"hero", false, 2}}},
        {"swapping two children of one name swaps which answers",
         [](Player& p) {
             root(p).createEmptyClip("twin", kS + 1);
             root(p).createEmptyClip("Twin", kS + 5);
             // Puts "Twin" at kS + 1 and "twin" at kS + 5. No name changes, yet the answer without
             // case does, so a lookup must follow depths as well as names.
             root(p).swapDepths(at(p, kS + 5), kS + 1);
         },
         {{"twin", false, kS + 1}, {"Twin", true, kS + 1}, {"twin", true, kS + 5}}},
        {"moving a child to a free depth above another of its name",
         [](Player& p) { root(p).swapDepths(at(p, 1), kS + 9); },
         {{"hero", false, 2}, {"Hero", true, kS + 9}}},
        {"duplicates answer by their own names, and one made over its source replaces it",
         [](Player& p) {
             root(p).duplicate(at(p, 1), "hero", kS + 1);
             root(p).duplicate(at(p, 3), "copy", kS + 2);
             // The source sits at the very depth the duplicate goes to, so "copy" disappears and
             // only the new name answers at kS + 2.
             root(p).duplicate(at(p, kS + 2), "copy of copy", kS + 2);
             // Renaming both originals after the duplication leaves kS + 1 as the only child
             // matching "HERO" without case, and shows that the duplicate's name is independent of
             // its source's.
             at(p, 1).setName("x");
             at(p, 2).setName("y");
         },
         {{"HERO", false, kS + 1},
          {"copy", false, std::nullopt},
          {"Copy of copy", false, kS + 2},
          {"ball", false, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new player for each case keeps one case's changes out of the next.
        auto player = playerFor(crowd());
        c.change(*player);
        const MovieClip& clip = player->root();
        for (const Lookup& l : c.lookups) {
            const DisplayObject* found = clip.childByName(l.name, l.caseSensitive);
            // A null result becomes nullopt, which equals a Lookup without a depth, so one
            // comparison covers both found and not found.
            EXPECT_EQ(found ? std::optional<int>(found->depth) : std::nullopt, l.depth)
                << '"' << l.name << "\" " << (l.caseSensitive ? "with" : "without") << " case";
        }
        // Every name on the list, in its own case and others, answers as the walk does.
        for (const DisplayObject& o : clip.displayList()) {
            std::string upper = o.name;
            for (char& ch : upper)
                if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
            // The upper-case form asked with case may match nothing or a different child, so the
            // expected pointer comes from walk() and not from o.
            for (const std::string& name : {o.name, upper})
                for (bool caseSensitive : {false, true})
                    EXPECT_EQ(clip.childByName(name, caseSensitive),
                              walk(clip.displayList(), name, caseSensitive))
                        << '"' << name << '"';
        }
    }
}

// The lookup keeps to the clip it is asked of: children of a child clip are not its parent's,
// and a removed clip answers nowhere.
TEST(ChildNames, EachClipAnswersForItsOwnChildrenOnly) {
    auto player = playerFor(crowd());
    MovieClip& root = player->root();
    DisplayObject* holder = root.createEmptyClip("holder", kS + 1);
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(holder->clip(), nullptr);
    // Depths belong to each clip's own list, so kS here cannot collide with a child of root.
    DisplayObject* inner = holder->clip()->createEmptyClip("inner", kS);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(holder->clip()->childByName("INNER", false), inner);
    EXPECT_EQ(root.childByName("inner", false), nullptr);
    // Now root's child at depth 2 and this one share an exact name, and each parent must still
    // answer with its own.
    inner->setName("hero");
    EXPECT_EQ(root.childByName("hero", true)->depth, 2);
    EXPECT_EQ(holder->clip()->childByName("hero", true), inner);
    // Takes inner away along with its parent; neither pointer is used after this.
    EXPECT_TRUE(root.remove(*holder));
    EXPECT_EQ(root.childByName("holder", false), nullptr);
    EXPECT_EQ(root.childByName("hero", true)->depth, 2);
}

}  // namespace
}  // namespace swf::testing
