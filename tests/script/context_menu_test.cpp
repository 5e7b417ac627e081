// The movie's right-click menu in the real script engine: ContextMenu and ContextMenuItem as
// scripts use them, which menu applies at a point of the stage (the object there or its
// nearest parent with a menu, else the root's), what it shows, and the callbacks of the menu
// and its items, with hostile menus bounded.

#include <gtest/gtest.h>

#include "as_compiler.h"
#include "clip_fixture.h"
#include "text_writer.h"

namespace swf::testing {
namespace {

constexpr int kPx = 20;

// A button "b" at (10, 10), a clip "outer" at (100, 100) holding a clip "inner", and a clip
// "plain" at (10, 100), each 40x40 pixels; a placed text field "placed" of 40x30 pixels at
// (60, 150); then the frame script (ActionScript) and a stop.
Bytes menuMovie(const std::string& script) {
    ButtonRecord r;
    r.states = 0x0f;
    r.characterId = 1;
    EditTextSpec field;
    field.id = 30;
    field.bounds = {0, 40 * kPx, 0, 30 * kPx};
    field.text = "placed";
    return clipMovie(
        8,
        {{rectShapeTag(1, 40 * kPx, 40 * kPx), spriteTag(20, {{placeTag(1, 1)}}),
          spriteTag(21, {{namedPlace(1, 20, "inner")}}), Tag{34, defineButton2(10, false, {r}, {})},
          Tag{37, defineEditTextBody(field)}, namedPlace(1, 10, "b", 10, 10),
          namedPlace(2, 21, "outer", 100, 100), namedPlace(3, 20, "plain", 10, 100),
          namedPlace(4, 30, "placed", 60, 150), scriptTag(compileScript(script + " stop();"))}});
}

HitPoint at(double xPx, double yPx) {
    return {xPx * kPx, yPx * kPx};
}

// The menu as text: its items ("-" before one with a separator, "(caption)" disabled), then
// "|" and the built-in entries it lets show ("none" when Stage.showMenu is off).
std::string describe(const script::MovieMenu& m) {
    std::string out;
    for (const script::MovieMenuItem& item : m.items) {
        if (!out.empty()) out += ' ';
        if (item.separatorBefore) out += "- ";
        out += item.enabled ? item.caption : "(" + item.caption + ")";
    }
    out += " |";
    if (!m.showMenu) return out + " none";
    const std::pair<bool, const char*> flags[] = {
        {m.zoom, "zoom"},   {m.quality, "quality"}, {m.play, "play"},
        {m.loop, "loop"},   {m.rewind, "rewind"},   {m.forwardBack, "forward_back"},
        {m.print, "print"}, {m.save, "save"}};
    for (const auto& [on, name] : flags)
        if (on) out += std::string(" ") + name;
    return out;
}

constexpr const char* kAllBuiltIns = " | zoom quality play loop rewind forward_back print save";

TEST(ContextMenu, TheClassesAsScriptsUseThem) {
    ClipRig rig(menuMovie(
        "var f = function() {};"
        "var m = new ContextMenu(f);"
        "trace(m.customItems.length + ' ' + m.builtInItems.zoom + ' ' + m.builtInItems.save + ' '"
        "  + (m.onSelect == f) + ' ' + (m instanceof ContextMenu));"
        "var i = new ContextMenuItem('A', f);"
        "trace(i.caption + ' ' + i.separatorBefore + ' ' + i.enabled + ' ' + i.visible);"
        "var j = new ContextMenuItem('B', null, true, false, false);"
        "trace(j.caption + ' ' + j.separatorBefore + ' ' + j.enabled + ' ' + j.visible);"
        "m.customItems.push(i);"
        "m.builtInItems.play = false;"
        "var n = m.copy();"
        "n.customItems[0].caption = 'X'; n.builtInItems.loop = false;"
        "trace(m.customItems[0].caption + ' ' + n.customItems[0].caption + ' '"
        "  + n.builtInItems.play + ' ' + m.builtInItems.loop + ' ' + (n.onSelect == f) + ' '"
        "  + (n instanceof ContextMenu) + ' ' + (n.customItems[0] instanceof ContextMenuItem));"
        "var k = j.copy(); trace(k.caption + ' ' + k.separatorBefore + ' ' + k.enabled + ' '"
        "  + k.visible + ' ' + (k == j));"
        "m.hideBuiltInItems();"
        "trace(m.builtInItems.zoom + ' ' + m.builtInItems.print + ' ' + n.builtInItems.zoom);"));
    EXPECT_EQ(rig.traced(),
              "0 true true true true\n"
              "A false true true\n"
              "B true false false\n"
              "A X false true true true true\n"
              "B true false false false\n"
              "false false true");
}

TEST(ContextMenu, TheMenuAtAPointAndWhatItShows) {
    // The root's menu has "Root"; the menu's onSelect traces whose menu opened.
    const std::string rootMenu =
        "var rm = new ContextMenu(function(o, menu) { trace('select ' + o._name + ' '"
        "  + (menu == rm)); });"
        "rm.customItems.push(new ContextMenuItem('Root'));"
        "_root.menu = rm;";
    const std::string own =
        "var om = new ContextMenu(function(o) { trace('select ' + o._name); });"
        "om.customItems.push(new ContextMenuItem('Own'));";
    struct Case {
        const char* name;
        std::string script;
        HitPoint point;
        std::string shown;
        const char* traced;
    };
    const std::vector<Case> cases = {
        {"no menu anywhere", "", at(150, 20), kAllBuiltIns, ""},
        {"the root's menu over the bare stage", rootMenu, at(150, 20),
         std::string("Root") + kAllBuiltIns, "select  true"},
        {"a clip without a menu shows the root's", rootMenu, at(30, 120),
         std::string("Root") + kAllBuiltIns, "select  true"},
        {"the clip's own menu", rootMenu + own + "plain.menu = om;", at(30, 120),
         std::string("Own") + kAllBuiltIns, "select plain"},
        {"the nearest parent with a menu", rootMenu + own + "outer.menu = om;", at(120, 120),
         std::string("Own") + kAllBuiltIns, "select outer"},
        {"the child's own before its parent's",
         rootMenu + own + "outer.menu = rm; outer.inner.menu = om;", at(120, 120),
         std::string("Own") + kAllBuiltIns, "select inner"},
        {"a button's menu", rootMenu + own + "b.menu = om;", at(30, 30),
         std::string("Own") + kAllBuiltIns, "select b"},
        {"a placed text field's menu", rootMenu + own + "placed.menu = om;", at(80, 160),
         std::string("Own") + kAllBuiltIns, "select placed"},
        {"a created text field's menu",
         rootMenu + own + "createTextField('made', 10, 150, 150, 40, 30); made.menu = om;",
         at(170, 160), std::string("Own") + kAllBuiltIns, "select made"},
        {"a text field without a menu shows its clip's",
         rootMenu + own + "outer.menu = om; outer.createTextField('t', 10, 0, 0, 30, 30);",
         at(110, 110), std::string("Own") + kAllBuiltIns, "select outer"},
        {"a text field without a menu over the root shows the root's", rootMenu, at(80, 160),
         std::string("Root") + kAllBuiltIns, "select  true"},
        {"a clip named menu is no menu",
         "plain.duplicateMovieClip('menu', 9); menu._x = 300;"
         "menu.customItems = [new ContextMenuItem('Clip')];",
         at(150, 20), kAllBuiltIns, ""},
        {"Stage.showMenu off", rootMenu + "Stage.showMenu = false;", at(150, 20), "Root | none",
         "select  true"},
        {"hideBuiltInItems", rootMenu + "rm.hideBuiltInItems();", at(150, 20), "Root |",
         "select  true"},
        {"some built-ins off",
         rootMenu + "rm.builtInItems.zoom = false; rm.builtInItems.forward_back = false;",
         at(150, 20), "Root | quality play loop rewind print save", "select  true"},
        {"hidden, disabled, separated and empty items",
         "_root.menu = new ContextMenu();"
         "var c = _root.menu.customItems;"
         "c.push(new ContextMenuItem('Gone', null, false, true, false));"
         "c.push(new ContextMenuItem('Greyed', null, false, false));"
         "c.push(new ContextMenuItem('After', null, true));"
         "c.push(new ContextMenuItem(''));"
         "c.push(new ContextMenuItem('   '));"
         "c.push(42);",
         at(150, 20), std::string("(Greyed) - After") + kAllBuiltIns, ""},
        {"onSelect changes the menu before it shows",
         "_root.menu = new ContextMenu(function(o, menu) {"
         "  menu.customItems.push(new ContextMenuItem('Late')); });",
         at(150, 20), std::string("Late") + kAllBuiltIns, ""},
        {"at most fifteen items",
         "_root.menu = new ContextMenu();"
         "for (var i = 0; i < 5000; i++) _root.menu.customItems.push(new ContextMenuItem('n' + "
         "i));",
         at(150, 20),
         std::string("n0 n1 n2 n3 n4 n5 n6 n7 n8 n9 n10 n11 n12 n13 n14") + kAllBuiltIns, ""},
        {"a long array of hidden items is looked into only so far",
         "_root.menu = new ContextMenu(); var c = _root.menu.customItems;"
         "for (var i = 0; i < 3000; i++) c.push(new ContextMenuItem('h', null, false, true, "
         "false));"
         "c.push(new ContextMenuItem('last'));",
         at(150, 20), kAllBuiltIns, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipRig rig(menuMovie(c.script));
        rig.host().lines.clear();
        EXPECT_EQ(describe(rig.engine().openMenu(c.point)), c.shown);
        EXPECT_EQ(rig.traced(), c.traced);
    }
}

TEST(ContextMenu, CaptionsAreOneLineOfBoundedLength) {
    ClipRig rig(
        menuMovie("_root.menu = new ContextMenu();"
                  "var long = ''; for (var i = 0; i < 60; i++) long += '\xc3\xa9';"  // 2 bytes each
                  "_root.menu.customItems.push(new ContextMenuItem('two\\nlines\\tand & more'));"
                  "_root.menu.customItems.push(new ContextMenuItem(long));"));
    const script::MovieMenu m = rig.engine().openMenu(at(150, 20));
    ASSERT_EQ(m.items.size(), 2u);
    EXPECT_EQ(m.items[0].caption, "two lines and & more");
    EXPECT_EQ(m.items[1].caption.size(), 100u);
    EXPECT_EQ(m.items[1].caption.substr(98), "\xc3\xa9");
}

TEST(ContextMenu, ChoosingAnItemCallsItsCallbackWithTheObjectAndTheItem) {
    ClipRig rig(
        menuMovie("var m = new ContextMenu();"
                  "var say = function(o, item) { trace(o._name + ' chose ' + item.caption); };"
                  "m.customItems.push(new ContextMenuItem('Hidden', say, false, true, false));"
                  "m.customItems.push(new ContextMenuItem('One', say));"
                  "m.customItems.push(new ContextMenuItem('Two', say));"
                  "m.customItems.push(new ContextMenuItem('None'));"
                  "plain.menu = m;"
                  "m.customItems[2].onSelect = function(o, item) {"
                  "  trace('removing ' + o._name); o.swapDepths(100); o.removeMovieClip(); };"));
    rig.host().lines.clear();
    Player& p = rig.player();
    ASSERT_EQ(describe(rig.engine().openMenu(at(30, 120))),
              std::string("One Two None") + kAllBuiltIns);
    rig.engine().chooseMenuItem(0);
    rig.engine().chooseMenuItem(2);  // no callback
    rig.engine().chooseMenuItem(7);  // no such item
    EXPECT_EQ(rig.traced(), "plain chose One");
    // A callback that removes the clip whose menu it is: the clip goes, and the menu there is
    // the root's (none) from then on.
    rig.engine().chooseMenuItem(1);
    EXPECT_EQ(rig.traced(), "plain chose One\nremoving plain");
    EXPECT_EQ(p.instanceAt(at(30, 120)), nullptr);
    EXPECT_EQ(describe(rig.engine().openMenu(at(30, 120))), kAllBuiltIns);
    rig.engine().chooseMenuItem(1);  // the old menu is gone with the opening
    EXPECT_EQ(rig.traced(), "plain chose One\nremoving plain");
}

TEST(ContextMenu, CallbacksThatNeverEndAreStopped) {
    script::Settings settings;
    settings.timeLimit = std::chrono::milliseconds(200);
    ClipRig rig(menuMovie("var m = new ContextMenu(function() { while (true) {} });"
                          "m.customItems.push(new ContextMenuItem('Spin', function() {"
                          "  while (true) {} }));"
                          "_root.menu = m;"),
                settings);
    const script::MovieMenu m = rig.engine().openMenu(at(150, 20));
    EXPECT_EQ(describe(m), std::string("Spin") + kAllBuiltIns);
    rig.engine().chooseMenuItem(0);
    EXPECT_EQ(rig.host().notices.size(), 2u);
    // The movie plays on.
    rig.advance(2);
    EXPECT_EQ(describe(rig.engine().openMenu(at(150, 20))), std::string("Spin") + kAllBuiltIns);
}

}  // namespace
}  // namespace swf::testing
