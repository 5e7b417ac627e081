// The keyboard in the real script engine: Key's state and listeners, clip key events
// (keyDown, keyUp, keyPress with its key), buttons' key-press conditions, and a key handler
// that never ends stopped by the script time limit.

#include <gtest/gtest.h>

#include "as_compiler.h"
#include "clip_fixture.h"

namespace swf::testing {
namespace {

constexpr int kPx = 20;

Tag asTag(const std::string& source) {
    return scriptTag(compileScript(source));
}

// A placement of a sprite with clip event handlers, keyPress ones naming their key.
struct KeyHandler {
    std::uint32_t events;
    std::uint8_t keyCode;
    std::string source;  // ActionScript
};
Tag placeWithHandlers(std::uint16_t depth, std::uint16_t id, const std::string& name,
                      const std::vector<KeyHandler>& handlers) {
    Place p;
    p.depth = depth;
    p.characterId = id;
    p.name = name;
    for (const KeyHandler& h : handlers) {
        Bytes code = compileActions(h.source);
        code.push_back(0);
        p.clipActions.push_back({h.events, h.keyCode, code});
    }
    return placeTag(p);
}

// A 40x40 button (id 10) whose conditions trace; placed by the caller.
Tag keyButton(const std::vector<std::pair<std::uint8_t, std::string>>& keys) {
    std::vector<ButtonCondition> conditions;
    for (const auto& [code, source] : keys) {
        ButtonCondition c;
        c.conditions = 0;
        c.keyCode = code;
        c.actions = compileActions(source);
        c.actions.push_back(0);
        conditions.push_back(c);
    }
    ButtonRecord r;
    r.states = 0x0f;
    r.characterId = 1;
    return Tag{34, defineButton2(10, false, {r}, conditions)};
}

struct KeyStroke {
    bool down;
    int code;
    char32_t character;
};

void play(Player& p, const std::vector<KeyStroke>& strokes) {
    for (const KeyStroke& s : strokes)
        s.down ? p.keyDown(s.code, s.character) : p.keyUp(s.code, s.character);
}

TEST(Keyboard, KeyListenersHearEveryKeyWithItsCodeCharacterAndState) {
    struct Case {
        const char* name;
        std::vector<KeyStroke> strokes;
        const char* traced;
    };
    const std::vector<Case> cases = {
        {"a letter", {{true, 65, U'a'}, {false, 65, U'a'}}, "down 65 97 true\nup 65 97 false"},
        {"shifted letter",
         {{true, 16, 0}, {true, 65, U'A'}, {false, 65, U'A'}, {false, 16, 0}},
         "down 16 0 false\ndown 65 65 true\nup 65 65 false\nup 16 0 false"},
        {"an arrow", {{true, 37, 0}, {false, 37, 0}}, "down 37 0 false\nup 37 0 false"},
        {"held key repeats its press",
         {{true, 65, U'a'}, {true, 65, U'a'}, {false, 65, U'a'}},
         "down 65 97 true\ndown 65 97 true\nup 65 97 false"},
        {"release of a key never pressed", {{false, 66, U'b'}}, ""},
        {"codes out of range", {{true, 0, 0}, {true, 300, 0}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipRig rig(
            clipMovie(8, {{asTag("var l = {};"
                                 "l.onKeyDown = function() { trace('down ' + Key.getCode() + ' ' + "
                                 "Key.getAscii() + ' ' + Key.isDown(65)); };"
                                 "l.onKeyUp = function() { trace('up ' + Key.getCode() + ' ' + "
                                 "Key.getAscii() + ' ' + Key.isDown(65)); };"
                                 "Key.addListener(l); stop();")}}));
        play(rig.player(), c.strokes);
        EXPECT_EQ(rig.traced(), c.traced);
    }
}

TEST(Keyboard, KeyStateCapsLockAndConstantsAsScriptsReadThem) {
    ClipRig rig(clipMovie(
        8, {{asTag("var l = {};"
                   "l.onKeyUp = function() { trace(Key.isDown(Key.LEFT) + ' ' + "
                   "Key.isDown(Key.RIGHT) + ' ' + Key.isToggled(Key.CAPSLOCK) + ' ' + "
                   "Key.getCode()); };"
                   "Key.addListener(l);"
                   "trace(Key.ENTER + ' ' + Key.SPACE + ' ' + Key.DELETEKEY + ' ' + Key.PGDN + "
                   "' ' + Key.TAB + ' ' + Key.ESCAPE); stop();")}}));
    Player& p = rig.player();
    play(p, {{true, 37, 0}, {true, 20, 0}, {false, 20, 0}, {true, 20, 0}, {false, 20, 0}});
    EXPECT_EQ(rig.traced(), "13 32 46 34 9 27\ntrue false true 20\ntrue false false 20");
    // The window losing the keyboard lets every key go.
    p.releaseKeys();
    EXPECT_FALSE(p.keyboard().isDown(37));
}

TEST(Keyboard, ClipKeyEventsRunForEveryClipAndKeyPressForItsKeyOnly) {
    ClipRig rig(clipMovie(
        8, {{spriteTag(20, {{}}),
             placeWithHandlers(1, 20, "first",
                               {{kClipKeyDown, 0, "trace(this._name + ' down ' + Key.getCode());"},
                                {kClipKeyUp, 0, "trace(this._name + ' up');"}}),
             placeWithHandlers(2, 20, "second",
                               {{kClipKeyPress, 'x', "trace('x pressed');"},
                                {kClipKeyPress, 1, "trace('left pressed');"}}),
             asTag("stop();")}}));
    Player& p = rig.player();
    play(p, {{true, 88, U'x'}, {false, 88, U'x'}, {true, 37, 0}, {true, 89, U'y'}});
    EXPECT_EQ(rig.traced(),
              "first down 88\nx pressed\nfirst up\nfirst down 37\nleft pressed\nfirst down 89");
}

TEST(Keyboard, ButtonKeyConditionsRunTheirActionsOnTheParentTimeline) {
    ClipRig rig(clipMovie(8, {{rectShapeTag(1, 40 * kPx, 40 * kPx),
                               keyButton({{'a', "trace('a on ' + _name);"},
                                          {13, "trace('enter');"},
                                          {19, "trace('escape');"}}),
                               spriteTag(20, {{namedPlace(1, 10, "b", 0, 0), scriptTag("stop")}}),
                               namedPlace(1, 20, "holder", 0, 0), asTag("stop();")}}));
    Player& p = rig.player();
    play(p,
         {{true, 65, U'a'}, {false, 65, U'a'}, {true, 66, U'b'}, {true, 13, 13}, {true, 27, 27}});
    EXPECT_EQ(rig.traced(), "a on holder\nenter\nescape");
}

TEST(Keyboard, AHandlerThatNeverEndsIsStoppedAndTheNextKeyIsHeard) {
    script::Settings settings;
    settings.timeLimit = std::chrono::milliseconds(200);
    ClipRig rig(clipMovie(8, {{asTag("var l = {}; var n = 0;"
                                     "l.onKeyDown = function() { n++; trace('key ' + n);"
                                     "  if (n == 1) { while (true) {} } };"
                                     "Key.addListener(l); stop();")}}),
                settings);
    rig.player().keyDown(65, U'a');
    rig.player().keyUp(65, U'a');
    rig.player().keyDown(66, U'b');
    EXPECT_EQ(rig.traced(), "key 1\nkey 2");
}

}  // namespace
}  // namespace swf::testing
