// MovieClip: the methods scripts steer clips with. Depths are as scripts see them (the file's
// depth less kScriptDepthOffset). The drawing methods are in class_clip_drawing.cpp.

#include <cmath>

#include "swf/player/movie_clip.h"
#include "swf/player/player.h"
#include "swf/script/builtins.h"
#include "swf/script/clip_bounds.h"
#include "swf/script/native_args.h"
#include "swf/script/number_text.h"
#include "swf/script/script_engine.h"

namespace swf::script {

namespace {

ClipRef* self(const CallArgs& a) {
    Object* o = a.thisObject();
    ClipObject* c = o ? o->asClip() : nullptr;
    return c ? static_cast<ClipRef*>(c) : nullptr;
}

// A script depth as the player counts it, if it is one.
std::optional<int> fileDepth(Vm& vm, const Value& v) {
    const double d = vm.toNumber(v);
    if (!std::isfinite(d)) return {};
    const double file = std::trunc(d) + kScriptDepthOffset;
    if (file < 0 || file > kMaxDepth) return {};
    return static_cast<int>(file);
}

Value clipValue(ClipRef* c) {
    return c ? Value::object(c) : Value();
}

Value playMethod(Vm&, const CallArgs& a) {
    if (ClipRef* c = self(a)) c->play();
    return Value();
}

Value stopMethod(Vm&, const CallArgs& a) {
    if (ClipRef* c = self(a)) c->stop();
    return Value();
}

Value nextFrameMethod(Vm&, const CallArgs& a) {
    if (ClipRef* c = self(a)) c->nextFrame();
    return Value();
}

Value prevFrameMethod(Vm&, const CallArgs& a) {
    if (ClipRef* c = self(a)) c->prevFrame();
    return Value();
}

// gotoAndPlay(frame) and gotoAndStop(frame): a number, or a label (a numeric string is a
// number).
void gotoFrame(Vm& vm, const CallArgs& a, bool play) {
    ClipRef* c = self(a);
    if (!c || a.count() == 0) return;
    const Value target = a.count() > 1 ? a[1] : a[0];
    bool moved = true;
    if (target.isString()) {
        const double n = parseNumber(target.asString()->view(), std::nan(""));
        if (std::isnan(n)) {
            moved = c->gotoLabel(target.asString()->view());
        } else {
            c->gotoFrame(static_cast<int>(std::clamp(n, 1.0, 1e9)));
        }
    } else {
        const double n = vm.toNumber(target);
        if (!std::isfinite(n)) return;
        c->gotoFrame(static_cast<int>(std::clamp(std::trunc(n), 1.0, 1e9)));
    }
    if (!moved) return;
    if (play) {
        c->play();
    } else {
        c->stop();
    }
}

Value gotoAndPlay(Vm& vm, const CallArgs& a) {
    gotoFrame(vm, a, true);
    return Value();
}

Value gotoAndStop(Vm& vm, const CallArgs& a) {
    gotoFrame(vm, a, false);
    return Value();
}

Value attachMovie(Vm& vm, const CallArgs& a) {
    ClipRef* c = self(a);
    const auto depth = fileDepth(vm, a[2]);
    if (!c || a.count() < 3 || !depth) return Value();
    const std::string linkage = stringArg(vm, a, 0);
    const std::string name = stringArg(vm, a, 1);
    return clipValue(c->engine().attachClip(vm, *c, linkage, name, *depth, a[3]));
}

Value duplicateMovieClip(Vm& vm, const CallArgs& a) {
    ClipRef* c = self(a);
    const auto depth = fileDepth(vm, a[1]);
    if (!c || a.count() < 2 || !depth) return Value();
    return clipValue(c->engine().duplicateClip(vm, *c, stringArg(vm, a, 0), *depth, a[2]));
}

Value createEmptyMovieClip(Vm& vm, const CallArgs& a) {
    ClipRef* c = self(a);
    const auto depth = fileDepth(vm, a[1]);
    MovieClip* t = c ? c->timeline() : nullptr;
    if (!t || a.count() < 2 || !depth) return Value();
    DisplayObject* made = t->createEmptyClip(stringArg(vm, a, 0), *depth);
    return made ? Value::object(c->engine().clipFor(*made)) : Value();
}

Value createTextField(Vm& vm, const CallArgs& a) {
    ClipRef* c = self(a);
    const auto depth = fileDepth(vm, a[1]);
    MovieClip* t = c ? c->timeline() : nullptr;
    if (!t || a.count() < 6 || !depth) return Value();
    auto twips = [&](std::size_t i) {
        const double d = numberArg(vm, a, i, 0) * 20;
        return static_cast<std::int32_t>(std::isfinite(d) ? std::clamp(d, -1e9, 1e9) : 0);
    };
    const Rect bounds{twips(2), twips(2) + twips(4), twips(3), twips(3) + twips(5)};
    DisplayObject* made = t->createTextField(stringArg(vm, a, 0), *depth, bounds);
    return made ? Value::object(c->engine().clipFor(*made)) : Value();
}

Value removeMovieClip(Vm& vm, const CallArgs& a) {
    if (ClipRef* c = self(a)) c->removeByScript(vm);
    return Value();
}

Value swapDepths(Vm& vm, const CallArgs& a) {
    ClipRef* c = self(a);
    DisplayObject* o = c ? c->instance() : nullptr;
    if (!o || !o->parent() || !o->parent()->clip() || a.count() == 0) return Value();
    std::optional<int> depth;
    if (Object* other = a[0].objectOrNull(); other && other->asClip()) {
        DisplayObject* target = static_cast<ClipRef*>(other->asClip())->instance();
        if (!target || target->parent() != o->parent()) return Value();
        depth = target->depth;
    } else {
        depth = fileDepth(vm, a[0]);
    }
    if (depth) o->parent()->clip()->swapDepths(*o, *depth);
    return Value();
}

Value getDepth(Vm&, const CallArgs& a) {
    ClipRef* c = self(a);
    DisplayObject* o = c ? c->instance() : nullptr;
    return o ? Value::number(o->depth - kScriptDepthOffset) : Value();
}

Value getNextHighestDepth(Vm&, const CallArgs& a) {
    ClipRef* c = self(a);
    MovieClip* t = c ? c->timeline() : nullptr;
    return t ? Value::number(t->nextHighestDepth() - kScriptDepthOffset) : Value();
}

Value getInstanceAtDepth(Vm& vm, const CallArgs& a) {
    ClipRef* c = self(a);
    MovieClip* t = c ? c->timeline() : nullptr;
    const auto depth = fileDepth(vm, a[0]);
    if (!t || !depth) return Value();
    DisplayObject* o = t->childAt(*depth);
    return o ? Value::object(c->engine().clipFor(*o)) : Value();
}

// The bytes of the movie the clip belongs to (the main one, or one loaded into it or an
// ancestor): as far as it has arrived, and in all.
Value getBytesLoaded(Vm&, const CallArgs& a) {
    ClipRef* c = self(a);
    MovieClip* t = c ? c->timeline() : nullptr;
    return t ? Value::number(static_cast<double>(t->bytesLoaded())) : Value();
}

Value getBytesTotal(Vm&, const CallArgs& a) {
    ClipRef* c = self(a);
    MovieClip* t = c ? c->timeline() : nullptr;
    return t ? Value::number(static_cast<double>(t->bytesTotal())) : Value();
}

Value unloadMovieMethod(Vm& vm, const CallArgs& a) {
    ClipRef* c = self(a);
    if (!c || !c->isLive()) return Value();
    vm.host().getUrl("", c->targetPath(false), 0, true, false);
    return Value();
}

Value getSwfVersion(Vm& vm, const CallArgs&) {
    return Value::number(vm.version());
}

Object* boxObject(Vm& vm, const Box& b) {
    Object* o = vm.newObject();
    vm.setMember(o, vm.intern("xMin"), Value::number(b.xMin / 20));
    vm.setMember(o, vm.intern("xMax"), Value::number(b.xMax / 20));
    vm.setMember(o, vm.intern("yMin"), Value::number(b.yMin / 20));
    vm.setMember(o, vm.intern("yMax"), Value::number(b.yMax / 20));
    return o;
}

// getBounds(space) and getRect(space): the clip's extent in the coordinates of `space`
// (itself by default), with its strokes or without.
Value extentIn(Vm& vm, const CallArgs& a, Extent extent) {
    ClipRef* c = self(a);
    DisplayObject* o = c ? c->instance() : nullptr;
    if (!o) return Value();
    const auto own = ownBounds(*o, extent);
    Box b = own.value_or(Box{});
    Matrix m;  // own coordinates
    if (Object* target = a[0].objectOrNull(); target && target->asClip()) {
        DisplayObject* space = static_cast<ClipRef*>(target->asClip())->instance();
        if (space && space != o) m = concat(inverted(contentToStage(*space)), toStage(*o));
    }
    if (own) b = transformed(b, m);
    return Value::object(boxObject(vm, b));
}

Value getBounds(Vm& vm, const CallArgs& a) {
    return extentIn(vm, a, Extent::WithStrokes);
}

Value getRect(Vm& vm, const CallArgs& a) {
    return extentIn(vm, a, Extent::Edges);
}

// Converts a point object {x, y} in place between the clip's and the stage's coordinates.
void convertPoint(Vm& vm, const CallArgs& a, bool toGlobal) {
    ClipRef* c = self(a);
    DisplayObject* o = c ? c->instance() : nullptr;
    Object* point = a[0].objectOrNull();
    if (!o || !point) return;
    String* xName = vm.intern("x");
    String* yName = vm.intern("y");
    const double x = vm.toNumber(vm.getMember(a[0], xName)) * 20;
    const double y = vm.toNumber(vm.getMember(a[0], yName)) * 20;
    Matrix m = contentToStage(*o);
    if (!toGlobal) m = inverted(m);
    const double tx = m.scaleX * x + m.rotateSkew1 * y + m.translateX;
    const double ty = m.rotateSkew0 * x + m.scaleY * y + m.translateY;
    vm.setMember(point, xName, Value::number(tx / 20));
    vm.setMember(point, yName, Value::number(ty / 20));
}

Value localToGlobal(Vm& vm, const CallArgs& a) {
    convertPoint(vm, a, true);
    return Value();
}

Value globalToLocal(Vm& vm, const CallArgs& a) {
    convertPoint(vm, a, false);
    return Value();
}

// hitTest(x, y) against the clip's box on stage, hitTest(x, y, true) against what it shows,
// or hitTest(other) box against box.
Value hitTest(Vm& vm, const CallArgs& a) {
    ClipRef* c = self(a);
    DisplayObject* o = c ? c->instance() : nullptr;
    if (!o) return Value::boolean(false);
    const auto own = ownBounds(*o);
    if (!own) return Value::boolean(false);
    const Box mine = transformed(*own, toStage(*o));
    if (Object* other = a[0].objectOrNull(); other && other->asClip()) {
        DisplayObject* t = static_cast<ClipRef*>(other->asClip())->instance();
        const auto theirs = t ? ownBounds(*t) : std::nullopt;
        if (!theirs) return Value::boolean(false);
        const Box b = transformed(*theirs, toStage(*t));
        return Value::boolean(mine.xMin <= b.xMax && b.xMin <= mine.xMax && mine.yMin <= b.yMax &&
                              b.yMin <= mine.yMax);
    }
    const double x = numberArg(vm, a, 0, std::nan("")) * 20;
    const double y = numberArg(vm, a, 1, std::nan("")) * 20;
    if (a.count() > 2 && vm.toBoolean(a[2])) {
        Player* player = c->engine().player();
        return Value::boolean(player && std::isfinite(x) && std::isfinite(y) &&
                              player->hitsShape(*o, HitPoint{x, y}));
    }
    return Value::boolean(x >= mine.xMin && x <= mine.xMax && y >= mine.yMin && y <= mine.yMax);
}

// The method argument of getURL, loadMovie and loadVariables: 1 GET, 2 POST, 0 none.
int methodArg(Vm& vm, const CallArgs& a, std::size_t i) {
    if (a.count() <= i) return 0;
    const std::string method = asciiLower(stringArg(vm, a, i));
    return method == "get" ? 1 : method == "post" ? 2 : 0;
}

// The clip's own variables go with a GET or POST.
Value getUrlMethod(Vm& vm, const CallArgs& a) {
    const std::string url = stringArg(vm, a, 0), target = stringArg(vm, a, 1);
    if (vm.sendIfFsCommand(url, target)) return Value();
    vm.getUrlFor(self(a), url, target, methodArg(vm, a, 2), false, false);
    return Value();
}

Value loadMovieMethod(Vm& vm, const CallArgs& a) {
    ClipRef* c = self(a);
    if (!c) return Value();
    vm.getUrlFor(c, stringArg(vm, a, 0), c->targetPath(false), methodArg(vm, a, 1), true, false);
    return Value();
}

Value loadVariablesMethod(Vm& vm, const CallArgs& a) {
    ClipRef* c = self(a);
    if (!c) return Value();
    vm.getUrlFor(c, stringArg(vm, a, 0), c->targetPath(false), methodArg(vm, a, 1), false, true);
    return Value();
}

Value nothing(Vm&, const CallArgs&) {
    return Value();
}

Value clipConstructor(Vm&, const CallArgs& a) {
    return a.thisValue;
}

}  // namespace

void installMovieClip(Vm& vm) {
    NativeClass c(vm, "MovieClip", clipConstructor);
    c.method("play", playMethod)
        .method("stop", stopMethod)
        .method("nextFrame", nextFrameMethod)
        .method("prevFrame", prevFrameMethod)
        .method("gotoAndPlay", gotoAndPlay, 1)
        .method("gotoAndStop", gotoAndStop, 1)
        .method("attachMovie", attachMovie, 4)
        .method("duplicateMovieClip", duplicateMovieClip, 3)
        .method("createEmptyMovieClip", createEmptyMovieClip, 2)
        .method("createTextField", createTextField, 6)
        .method("removeMovieClip", removeMovieClip)
        .method("swapDepths", swapDepths, 1)
        .method("getDepth", getDepth)
        .method("getNextHighestDepth", getNextHighestDepth)
        .method("getInstanceAtDepth", getInstanceAtDepth, 1)
        .method("getBytesLoaded", getBytesLoaded)
        .method("getBytesTotal", getBytesTotal)
        .method("getSWFVersion", getSwfVersion)
        .method("getBounds", getBounds, 1)
        .method("getRect", getRect, 1)
        .method("localToGlobal", localToGlobal, 1)
        .method("globalToLocal", globalToLocal, 1)
        .method("hitTest", hitTest, 3)
        .method("getURL", getUrlMethod, 3)
        .method("loadMovie", loadMovieMethod, 2)
        .method("loadVariables", loadVariablesMethod, 2)
        .method("unloadMovie", unloadMovieMethod);
    installClipDrag(c);
    installClipDrawing(c);
    installClipEffects(c);
    installClipBitmaps(c);
    // The rest come with their own parts of the program.
    for (const char* name : {"attachAudio", "getTextSnapshot"}) {
        c.method(name, nothing);
    }
    vm.setClipPrototype(c.prototype());
}

}  // namespace swf::script
