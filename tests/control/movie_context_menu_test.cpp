// The movie control's right-click menu on a real control: what shows with the Menu setting off
// and on, what Stage.showMenu, fscommand("showmenu") and the movie's ContextMenu
// (hideBuiltInItems, builtInItems, hidden and disabled items) leave, the menu of the clip under
// the pointer and copies between clips, what each entry does when chosen, and hostile menus.

#include "control/movie_context_menu.h"
#include "as_compiler.h"
#include "avm1_assembler.h"
#include "control/flash_control.h"
#include "control/movie_scripts.h"
#include "control_fixture.h"
#include "swf/player/player.h"
#include "timeline_tags.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>

#include <cstdio>
#include <memory>

namespace {

using control::DispId;
using control::FlashControl;
using namespace swf::testing;

constexpr int kPx = 20;

// Three frames on a 200x100 stage; the first stops and runs `script` (ActionScript) after
// making the root's menu: "Say hi" (traces), a hidden item, a disabled one after a separator
// and one with an ampersand. A clip "c" at (100, 40), 40x40 pixels. `assembled` (assembler
// text) runs first.
Bytes menuMovie(const std::string& script, const std::string& assembled = "") {
    MovieBuilder m;
    m.version(8).stage({0, 200 * kPx, 0, 100 * kPx}).frameRate(24);
    Place p;
    p.depth = 1;
    p.characterId = 20;
    p.name = "c";
    p.hasMatrix = true;
    p.matrix.translateX = 100 * kPx;
    p.matrix.translateY = 40 * kPx;
    Bytes actions = assemble(assembled);
    const Bytes compiled = compileActions(
        "var m = new ContextMenu(function(o, menu) { trace('open ' + o._name); });"
        "m.customItems.push(new ContextMenuItem('Say hi', function(o, item) {"
        "  trace('hi ' + o._name + ' ' + item.caption); }));"
        "m.customItems.push(new ContextMenuItem('Hidden', null, false, true, false));"
        "m.customItems.push(new ContextMenuItem('Greyed', null, true, false));"
        "m.customItems.push(new ContextMenuItem('Tom & Jerry'));"
        "_root.menu = m;" +
        script + " stop();");
    actions.insert(actions.end(), compiled.begin(), compiled.end());
    addFrame(m, {rectShapeTag(1, 40 * kPx, 40 * kPx, Color{255, 0, 0}),
                 spriteTag(20, {{placeTag(1, 1)}}), placeTag(p), actionTag(actions)});
    addFrame(m, {});
    addFrame(m, {});
    return m.build();
}

// The menu's entries as text: "-" a separator, "Name>" a submenu, "(Name)" disabled,
// "[x] Name" checked.
std::vector<QString> entries(QMenu& menu) {
    std::vector<QString> out;
    for (QAction* a : menu.actions()) {
        if (a->isSeparator()) {
            out.push_back("-");
        } else if (a->menu()) {
            out.push_back(a->text() + ">");
        } else {
            QString text = a->isChecked() ? "[x] " + a->text() : a->text();
            out.push_back(a->isEnabled() ? text : "(" + text + ")");
        }
    }
    return out;
}

QAction* entry(QMenu& menu, const QString& text) {
    for (QAction* a : menu.actions()) {
        if (a->text() == text) return a;
        if (a->menu())
            if (QAction* inner = entry(*a->menu(), text)) return inner;
    }
    return nullptr;
}

std::vector<QString> join(std::initializer_list<std::vector<QString>> parts) {
    std::vector<QString> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

const std::vector<QString> kMovieItems = {"Say hi", "-", "(Greyed)", "Tom && Jerry"};
const std::vector<QString> kZoom = {"Zoom In", "(Zoom Out)", "100%", "[x] Show All"};
const std::vector<QString> kQuality = {"-", "Quality>"};
const std::vector<QString> kPlayLoop = {"-", "Play", "[x] Loop"};
const std::vector<QString> kSteps = {"-", "Rewind", "Forward", "Back"};
const std::vector<QString> kOwn = {"-", "Clear Saved Data for This Movie", "About Quelmar"};

class MovieContextMenu : public control::testing::ControlTest {
  protected:
    void SetUp() override {
        trace_ = std::tmpfile();
        ASSERT_NE(trace_, nullptr);
        control::MovieScripts::setTraceStream(trace_);
    }
    void TearDown() override {
        control::MovieScripts::setTraceStream(nullptr);
        std::fclose(trace_);
    }
    // The trace lines since the last call, each followed by a space.
    std::string traced() {
        std::fflush(trace_);
        std::fseek(trace_, read_, SEEK_SET);
        std::string out;
        char line[256];
        while (std::fgets(line, sizeof line, trace_)) {
            std::string text(line);
            if (!text.empty() && text.back() == '\n') text.back() = ' ';
            out += text;
        }
        read_ = std::ftell(trace_);
        return out;
    }
    void open(FlashControl& control, const std::string& script, const std::string& assembled = "") {
        control.resize(200, 100);
        control.show();
        control.put(DispId::Movie, write("menu.swf", menuMovie(script, assembled)));
        ASSERT_NE(control.player(), nullptr);
    }
    // The menu over the bare stage, or over the clip.
    static std::unique_ptr<QMenu> stageMenu(FlashControl& control) {
        return std::unique_ptr<QMenu>(control.contextMenuAt(QPoint(20, 20)));
    }
    static std::unique_ptr<QMenu> clipMenu(FlashControl& control) {
        return std::unique_ptr<QMenu>(control.contextMenuAt(QPoint(120, 60)));
    }

    std::FILE* trace_ = nullptr;
    long read_ = 0;
};

TEST_F(MovieContextMenu, WhatShowsForEachSetting) {
    struct Case {
        const char* name;
        bool menuSetting;
        std::string script;
        std::vector<QString> shown;
        std::string assembled = "";
    };
    const std::vector<Case> cases = {
        {"menu setting off: the movie's items and ours", false, "", join({kMovieItems, kOwn})},
        {"menu setting on: the built-in entries join them", true, "",
         join({kMovieItems, {"-"}, kZoom, kQuality, kPlayLoop, kSteps, kOwn})},
        {"Stage.showMenu false", true, "Stage.showMenu = false;", join({kMovieItems, kOwn})},
        {"fscommand showmenu false", true, "", join({kMovieItems, kOwn}),
         "getUrl \"FSCommand:showmenu\", \"false\""},
        {"fscommand showmenu true again", true, "",
         join({kMovieItems, {"-"}, kZoom, kQuality, kPlayLoop, kSteps, kOwn}),
         "getUrl \"FSCommand:showmenu\", \"false\"\ngetUrl \"FSCommand:showmenu\", \"true\""},
        {"hideBuiltInItems", true, "m.hideBuiltInItems();", join({kMovieItems, kOwn})},
        {"some built-ins off", true,
         "m.builtInItems.zoom = false; m.builtInItems.quality = false;"
         "m.builtInItems.forward_back = false;",
         join({kMovieItems, kPlayLoop, {"-", "Rewind"}, kOwn})},
        {"no menu of the movie's", true, "_root.menu = undefined;",
         join({kZoom, kQuality, kPlayLoop, kSteps, kOwn})},
        {"no menu and the setting off",
         false,
         "_root.menu = undefined;",
         {"Clear Saved Data for This Movie", "About Quelmar"}},
        {"at most fifteen of thousands of items", false,
         "_root.menu = new ContextMenu();"
         "for (var i = 0; i < 3000; i++)"
         "  _root.menu.customItems.push(new ContextMenuItem('n' + i));",
         join({{"n0", "n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9", "n10", "n11", "n12",
                "n13", "n14"},
               kOwn})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlashControl control;
        EXPECT_FALSE(control.settings().menu);  // the movie window's design: off
        if (c.menuSetting) control.put(DispId::Menu, control::VariantBool::of(true));
        open(control, c.script, c.assembled);
        EXPECT_EQ(entries(*stageMenu(control)), c.shown);
    }
}

TEST_F(MovieContextMenu, TheMenuOfTheClipUnderThePointerAndItsCallbacks) {
    FlashControl control;
    open(control, "c.menu = m.copy(); c.menu.customItems[0].caption = 'Clip item';");
    auto stage = stageMenu(control);
    ASSERT_NE(entry(*stage, "Say hi"), nullptr);
    entry(*stage, "Say hi")->trigger();
    auto clip = clipMenu(control);
    EXPECT_EQ(entry(*clip, "Say hi"), nullptr);
    ASSERT_NE(entry(*clip, "Clip item"), nullptr);
    entry(*clip, "Clip item")->trigger();
    // A disabled entry cannot be chosen; an item without a callback does nothing.
    EXPECT_FALSE(entry(*clip, "(Greyed)") || entry(*clip, "Greyed")->isEnabled());
    entry(*clip, "Tom && Jerry")->trigger();
    EXPECT_EQ(traced(), "open  hi  Say hi open c hi c Clip item ");
}

TEST_F(MovieContextMenu, ARightClickPopsUpTheMenuWhereThePointerIs) {
    FlashControl control;
    open(control,
         "c.menu = new ContextMenu();"
         "c.menu.customItems.push(new ContextMenuItem('On the clip'));");
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(120, 60),
                            control.mapToGlobal(QPoint(120, 60)));
    QApplication::sendEvent(&control, &event);
    QMenu* menu = control.findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(entries(*menu), join({{"On the clip"}, kOwn}));
    menu->close();
}

TEST_F(MovieContextMenu, EachBuiltInEntryDoesWhatItsCallDoes) {
    FlashControl control;
    control.put(DispId::Menu, control::VariantBool::of(true));
    open(control, "");
    QSignalSpy about(&control, &control::MovieControl::aboutRequested);
    auto choose = [&](const QString& text) {
        auto menu = stageMenu(control);
        QAction* a = entry(*menu, text);
        ASSERT_NE(a, nullptr) << text.toStdString();
        ASSERT_TRUE(a->isEnabled()) << text.toStdString();
        a->trigger();
    };
    choose("Zoom In");
    EXPECT_EQ(control.settings().zoom, 80);
    choose("Zoom In");
    choose("Zoom Out");
    EXPECT_EQ(control.settings().zoom, 80);
    for (int i = 0; i < 3; ++i) choose("Zoom In");
    EXPECT_EQ(control.settings().zoom, control::kMenuZoomMin);
    EXPECT_FALSE(entry(*stageMenu(control), "Zoom In")->isEnabled());
    choose("100%");
    EXPECT_EQ(control.settings().zoom, 100);
    control.put(DispId::ScaleMode, std::int32_t{2});
    EXPECT_FALSE(entry(*stageMenu(control), "Show All")->isChecked());
    choose("Show All");
    EXPECT_EQ(control.settings().scaleMode, 0);
    choose("Low");
    EXPECT_EQ(control.settings().quality, "Low");
    EXPECT_TRUE(entry(*stageMenu(control), "Low")->isChecked());
    choose("Medium");
    EXPECT_EQ(control.settings().quality, "Medium");
    choose("Loop");
    EXPECT_FALSE(control.settings().loop);
    EXPECT_FALSE(control.player()->isPlaying());
    choose("Play");
    EXPECT_TRUE(control.player()->isPlaying());
    EXPECT_TRUE(entry(*stageMenu(control), "Play")->isChecked());
    choose("Play");
    EXPECT_FALSE(control.player()->isPlaying());
    choose("Forward");
    choose("Forward");
    EXPECT_EQ(control.player()->currentFrame(), 3);
    choose("Back");
    EXPECT_EQ(control.player()->currentFrame(), 2);
    choose("Rewind");
    EXPECT_EQ(control.player()->currentFrame(), 1);
    EXPECT_EQ(about.count(), 0);
    choose("About Quelmar");
    EXPECT_EQ(about.count(), 1);
}

TEST_F(MovieContextMenu, HostileMenusEndCleanly) {
    {
        SCOPED_TRACE("a callback that removes the clip whose menu it is");
        FlashControl control;
        open(control,
             "c.menu = new ContextMenu();"
             "c.menu.customItems.push(new ContextMenuItem('Remove', function(o) {"
             "  o.swapDepths(50); o.removeMovieClip(); trace('removed'); }));");
        auto menu = clipMenu(control);
        entry(*menu, "Remove")->trigger();
        entry(*menu, "Remove")->trigger();  // chosen twice from a menu left open
        EXPECT_EQ(traced(), "removed removed ");
        ASSERT_NE(control.player(), nullptr);
        EXPECT_EQ(entries(*clipMenu(control))[0], "Say hi");  // the root's now
    }
    {
        SCOPED_TRACE("callbacks that never end");
        FlashControl control;
        swf::script::Settings limits;
        limits.timeLimit = std::chrono::milliseconds(200);
        control.setScriptSettings(limits);
        open(control,
             "m.onSelect = function() { while (true) {} };"
             "m.customItems[0].onSelect = function() { while (true) {} };");
        auto menu = stageMenu(control);
        EXPECT_EQ(entries(*menu), join({kMovieItems, kOwn}));
        entry(*menu, "Say hi")->trigger();
        ASSERT_NE(control.player(), nullptr);
        EXPECT_FALSE(control.scriptNotice().isEmpty());
    }
    {
        SCOPED_TRACE("an entry of a movie replaced since the menu opened");
        traced();
        FlashControl control;
        open(control, "");
        auto menu = stageMenu(control);
        open(control, "m.customItems[0].onSelect = function() { trace('new movie'); };");
        entry(*menu, "Say hi")->trigger();
        EXPECT_EQ(traced(), "open  ");
    }
}

}  // namespace
