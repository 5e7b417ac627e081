#include "fuzz/seeds/avm1_seeds.h"

#include "as_compiler.h"
#include "avm1_assembler.h"

namespace swf::fuzzing {

namespace {

using swf::testing::assemble;
using swf::testing::Bytes;
using swf::testing::compileScript;

// A fuzzer input: the version byte and the blocks, each with its length.
Bytes input(int version, const std::vector<std::string>& sources) {
    Bytes out{static_cast<std::uint8_t>(version - 5)};
    for (const std::string& source : sources) {
        Bytes code = assemble(source);
        code.push_back(0);
        out.push_back(static_cast<std::uint8_t>(code.size() & 0xff));
        out.push_back(static_cast<std::uint8_t>(code.size() >> 8));
        out.insert(out.end(), code.begin(), code.end());
    }
    return out;
}

const char* kClosures = R"(
    function make(n) {
      function () {
        push "n", "n"
        getVariable
        increment
        setVariable
        push "n"
        getVariable
        return
      }
      return
    }
    push "c", 5, 1, "make"
    callFunction
    setVariable
    push 0, "c"
    callFunction
    trace
)";

const char* kClasses = R"(
    function2 A(r:2=x) regs=3 preloadThis {
      push r:1, "x", r:2
      setMember
    }
    function2 B(r:3=x) regs=4 preloadThis preloadSuper {
      push r:3, 1, r:2, undefined
      callMethod
      pop
    }
    push "B"
    getVariable
    push "A"
    getVariable
    extends
    push "b", 7, 1, "B"
    newObject
    setVariable
    push "b"
    getVariable
    push "x"
    getMember
    trace
)";

const char* kExceptions = R"(
    try {
      push "e", 1, "Error"
      newObject
      throw
    } catch e {
      push "e"
      getVariable
      trace
    } finally {
      push "f"
      trace
    }
)";

const char* kArrays = R"(
    push "list"
    push 3, 1, 2, "b", 4
    initarray
    setVariable
    push 16, 1, "list"
    getVariable
    push "sort"
    callMethod
    trace
    push ",", 1, "x,y,z"
    push "split"
    callMethod
    pop
)";

const char* kClips = R"(
    push 0, 10, "made", "clip", 3, "_root"
    getVariable
    push "attachMovie"
    callMethod
    storeRegister 1
    pop
    push r:1, "_x", 50
    setMember
    push 20, 1, r:1
    push "swapDepths"
    callMethod
    pop
    push "a"
    getVariable
    push "onEnterFrame"
    function () {
      push "this"
      getVariable
      push "_rotation", 5
      setMember
    }
    setMember
    settarget "a"
    stop
    settarget ""
    push "/a:v", 1
    setVariable
)";

const char* kTimers = R"(
    push 10
    function () {
      push "tick"
      trace
    }
    push 2, "setInterval"
    callFunction
    pop
)";

const char* kSwf4 = R"(
    push "s", "Hello"
    setVariable
    push "s"
    getVariable
    push 2, 3
    stringextract
    trace
    push "/a", 0, 30
    setProperty
    push "/a", "copy", 5
    clonesprite
    push "copy"
    removesprite
    push 1
    gotoFrame2 play
)";

const char* kLoop = R"(
    push "i", 0
    setVariable
    loop:
    push "i", "i"
    getVariable
    increment
    setVariable
    push "i"
    getVariable
    push 1000
    less2
    if loop
)";

// How clips show their content, set by scripts and changed while they play: nine-slice grids,
// scroll rectangles, backgrounds, and filters (a convolution, a displacement by a bitmap, a
// blur) on the placed sprite and on a clip that attachMovie makes.
const char* kEffects = R"(
    var c = _root.attachMovie('clip', 'm', 5);
    c._x = 100; c._xscale = 300; c._yscale = 40;
    c.scale9Grid = new flash.geom.Rectangle(4, 4, 12, 12);
    c.beginFill(0x00ff00, 50); c.moveTo(-10, -10); c.lineTo(60, -10); c.lineTo(60, 30);
    c.endFill();
    a.scrollRect = new flash.geom.Rectangle(5, 5, 10, 10);
    a.opaqueBackground = 0x336699;
    var map = new flash.display.BitmapData(16, 16, true, 0x80ff4000);
    map.fillRect(new flash.geom.Rectangle(4, 4, 8, 8), 0xff00ffff);
    c.filters = [new flash.filters.ConvolutionFilter(3, 3, [0, 1, 0, 1, -4, 1, 0, 1, 0], 1, 0),
                 new flash.filters.DisplacementMapFilter(map, new flash.geom.Point(2, 2), 1, 2,
                                                         20, -20, 'wrap', 0xff0000, 1),
                 new flash.filters.BlurFilter(4, 4, 2)];
    a.filters = [new flash.filters.DisplacementMapFilter(map, null, 4, 8, 9, 9, 'clamp')];
    trace('effects ' + c.filters.length);
)";

// The effects changing every frame: the grid moves, the scroll rectangle slides, the kernel
// grows, and a filter's map is disposed of while in use.
const char* kEffectsChanging = R"(
    var c = _root.m;
    c._xscale = c._xscale * -2 + 1;
    c.scale9Grid = new flash.geom.Rectangle(c._xscale % 7, 1, 50, 2);
    a.scrollRect = new flash.geom.Rectangle(a.scrollRect.x + 3, 0, 20, -4);
    var k = []; for (var i = 0; i < 49; i++) { k.push(i % 3 - 1); }
    c.filters = [new flash.filters.ConvolutionFilter(7, 7, k, 0, 128, false, false, 0xff, 1)];
    map.dispose();
    a.filters = a.filters;
    trace('changed');
)";

// HTML text with images of the exported clip and from addresses, text of both directions with
// numbers and tabs, in fields that wrap, align and size themselves.
const char* kHtmlText = R"(
    _root.createTextField('t', 7, 10, 10, 120, 60);
    t.html = true; t.multiline = true; t.wordWrap = true; t.border = true;
    t.htmlText = '<p align="right">abc <img src="clip" id="pic" width="30" hspace="4">'
               + 'שלום 123, עולם <b>bold</b>\tx</p><p>مرحبا ١٢٣ and <img src="x.png" '
               + 'align="right" height="20"> more text (ok) שלום.</p><li>item</li>';
    _root.createTextField('u', 8, 0, 80, 50, 20);
    u.autoSize = 'right'; u.text = 'אבג abc 42 דהו';
    trace('html ' + t.getImageReference('pic')._name + ' ' + u.length);
)";

// The fields changing: scrolled, restyled, made to show a password, their images replaced.
const char* kHtmlTextChanging = R"(
    t.scroll = t.maxscroll; t.hscroll = 5;
    t.htmlText = t.htmlText + '<img src="clip">';
    var f = new TextFormat(); f.align = 'center'; f.size = 30; t.setTextFormat(2, 9, f);
    u.password = !u.password; u.wordWrap = true;
    t.getImageReference('pic').removeMovieClip();
    trace('html changed');
)";

// The stage and the menu: noScale with resize listeners that leave as they hear, a movie menu
// with items, and the clipboard.
const char* kStageAndMenu = R"(
    Stage.scaleMode = 'noScale'; Stage.align = 'TL';
    var l = {onResize: function() { Stage.removeListener(l); a.removeMovieClip();
                                    trace('resized ' + Stage.width); }};
    Stage.addListener(l);
    var menu = new ContextMenu(function(o, m) { m.customItems.pop(); });
    menu.hideBuiltInItems();
    menu.customItems.push(new ContextMenuItem('One', function(o, i) { o.unloadMovie(); }));
    menu.customItems.push(new ContextMenuItem('Two', null, true, false));
    _root.menu = menu; a.menu = menu.copy();
    System.setClipboard('copied ' + Stage.width);
    trace('stage ' + Stage.scaleMode);
)";

// The function body block: its arguments, its this (the main timeline), a handler's ticks.
const char* kFunctionBody = R"(
    push "arguments"
    getVariable
    push "length"
    getMember
    trace
    push "this"
    getVariable
    push "_x"
    push "this"
    getVariable
    push "_x"
    getMember
    increment
    setMember
    push "body"
    trace
)";

}  // namespace

std::vector<std::pair<std::string, Bytes>> avm1SeedInputs() {
    return {
        {"closures", input(7, {kClosures, "", "", "", "", ""})},
        {"classes", input(7, {kClasses, kExceptions})},
        {"arrays-v6", input(6, {kArrays, kLoop})},
        {"clips", input(8, {kClips, "nextframe", "push \"in\"\ntrace", "push \"event\"\ntrace",
                            "push \"init\"\ntrace", kTimers})},
        {"swf4", input(5, {kSwf4})},
        {"function", input(7, {"", "", "", "", "", "", kFunctionBody})},
        {"effects", input(8, {compileScript(kEffects), compileScript(kEffectsChanging)})},
        {"html-text", input(8, {compileScript(kHtmlText), compileScript(kHtmlTextChanging)})},
        {"stage-menu", input(8, {compileScript(kStageAndMenu)})},
    };
}

}  // namespace swf::fuzzing
