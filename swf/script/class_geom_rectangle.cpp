// flash.geom.Rectangle: x, y, width and height as plain members; the edges and corners as
// properties computed from them.

#include <algorithm>
#include <cmath>

#include "swf/script/builtins.h"
#include "swf/script/geom_values.h"
#include "swf/script/native_args.h"

namespace swf::script {

namespace {

// The members as they are (NaN included).
RectValues rawRect(Vm& vm, const Value& v) {
    return RectValues{vm.toNumber(vm.getMember(v, "x")), vm.toNumber(vm.getMember(v, "y")),
                      vm.toNumber(vm.getMember(v, "width")),
                      vm.toNumber(vm.getMember(v, "height"))};
}

void store(Vm& vm, Object* o, const RectValues& r) {
    setNumber(vm, o, "x", r.x);
    setNumber(vm, o, "y", r.y);
    setNumber(vm, o, "width", r.width);
    setNumber(vm, o, "height", r.height);
}

bool isEmpty(const RectValues& r) {
    return !(r.width > 0) || !(r.height > 0);
}

double px(Vm& vm, const Value& point) {
    return vm.toNumber(vm.getMember(point, "x"));
}
double py(Vm& vm, const Value& point) {
    return vm.toNumber(vm.getMember(point, "y"));
}

Value construct(Vm& vm, const CallArgs& a) {
    Object* o = a.thisObject();
    if (!o) return Value();
    store(vm, o,
          RectValues{numberArg(vm, a, 0, 0), numberArg(vm, a, 1, 0), numberArg(vm, a, 2, 0),
                     numberArg(vm, a, 3, 0)});
    return Value();
}

Value clone(Vm& vm, const CallArgs& a) {
    return makeRectangle(vm, rawRect(vm, a.thisValue));
}

bool containsAt(const RectValues& r, double x, double y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

Value contains(Vm& vm, const CallArgs& a) {
    return Value::boolean(containsAt(rawRect(vm, a.thisValue), numberArg(vm, a, 0, std::nan("")),
                                     numberArg(vm, a, 1, std::nan(""))));
}

Value containsPoint(Vm& vm, const CallArgs& a) {
    return Value::boolean(containsAt(rawRect(vm, a.thisValue), px(vm, a[0]), py(vm, a[0])));
}

Value containsRectangle(Vm& vm, const CallArgs& a) {
    const RectValues r = rawRect(vm, a.thisValue), o = rawRect(vm, a[0]);
    return Value::boolean(o.x >= r.x && o.y >= r.y && o.x + o.width <= r.x + r.width &&
                          o.y + o.height <= r.y + r.height);
}

Value equals(Vm& vm, const CallArgs& a) {
    if (!a[0].objectOrNull()) return Value::boolean(false);
    const RectValues r = rawRect(vm, a.thisValue), o = rawRect(vm, a[0]);
    return Value::boolean(r.x == o.x && r.y == o.y && r.width == o.width && r.height == o.height);
}

void inflateBy(Vm& vm, const CallArgs& a, double dx, double dy) {
    Object* o = a.thisObject();
    if (!o) return;
    RectValues r = rawRect(vm, a.thisValue);
    r.x -= dx;
    r.y -= dy;
    r.width += 2 * dx;
    r.height += 2 * dy;
    store(vm, o, r);
}

Value inflate(Vm& vm, const CallArgs& a) {
    inflateBy(vm, a, numberArg(vm, a, 0, std::nan("")), numberArg(vm, a, 1, std::nan("")));
    return Value();
}

Value inflatePoint(Vm& vm, const CallArgs& a) {
    inflateBy(vm, a, px(vm, a[0]), py(vm, a[0]));
    return Value();
}

void offsetBy(Vm& vm, const CallArgs& a, double dx, double dy) {
    Object* o = a.thisObject();
    if (!o) return;
    RectValues r = rawRect(vm, a.thisValue);
    r.x += dx;
    r.y += dy;
    store(vm, o, r);
}

Value offset(Vm& vm, const CallArgs& a) {
    offsetBy(vm, a, numberArg(vm, a, 0, std::nan("")), numberArg(vm, a, 1, std::nan("")));
    return Value();
}

Value offsetPoint(Vm& vm, const CallArgs& a) {
    offsetBy(vm, a, px(vm, a[0]), py(vm, a[0]));
    return Value();
}

RectValues intersect(const RectValues& r, const RectValues& o) {
    const double x0 = std::max(r.x, o.x), y0 = std::max(r.y, o.y);
    const double x1 = std::min(r.x + r.width, o.x + o.width);
    const double y1 = std::min(r.y + r.height, o.y + o.height);
    if (!(x1 > x0) || !(y1 > y0)) return RectValues{};
    return RectValues{x0, y0, x1 - x0, y1 - y0};
}

Value intersection(Vm& vm, const CallArgs& a) {
    return makeRectangle(vm, intersect(rawRect(vm, a.thisValue), rawRect(vm, a[0])));
}

Value intersects(Vm& vm, const CallArgs& a) {
    return Value::boolean(!isEmpty(intersect(rawRect(vm, a.thisValue), rawRect(vm, a[0]))));
}

Value isEmptyMethod(Vm& vm, const CallArgs& a) {
    return Value::boolean(isEmpty(rawRect(vm, a.thisValue)));
}

Value setEmpty(Vm& vm, const CallArgs& a) {
    if (Object* o = a.thisObject()) store(vm, o, RectValues{});
    return Value();
}

Value unionMethod(Vm& vm, const CallArgs& a) {
    const RectValues r = rawRect(vm, a.thisValue), o = rawRect(vm, a[0]);
    if (isEmpty(r)) return makeRectangle(vm, o);
    if (isEmpty(o)) return makeRectangle(vm, r);
    const double x0 = std::min(r.x, o.x), y0 = std::min(r.y, o.y);
    const double x1 = std::max(r.x + r.width, o.x + o.width);
    const double y1 = std::max(r.y + r.height, o.y + o.height);
    return makeRectangle(vm, RectValues{x0, y0, x1 - x0, y1 - y0});
}

Value toString(Vm& vm, const CallArgs& a) {
    auto text = [&](std::string_view name) {
        return vm.toStdString(vm.getMember(a.thisValue, name));
    };
    return Value::string(vm.newString("(x=" + text("x") + ", y=" + text("y") +
                                      ", w=" + text("width") + ", h=" + text("height") + ")"));
}

// The edges: setting left or top moves that edge and keeps the opposite one.
Value getLeft(Vm& vm, const CallArgs& a) {
    return Value::number(rawRect(vm, a.thisValue).x);
}
Value getTop(Vm& vm, const CallArgs& a) {
    return Value::number(rawRect(vm, a.thisValue).y);
}
Value getRight(Vm& vm, const CallArgs& a) {
    const RectValues r = rawRect(vm, a.thisValue);
    return Value::number(r.x + r.width);
}
Value getBottom(Vm& vm, const CallArgs& a) {
    const RectValues r = rawRect(vm, a.thisValue);
    return Value::number(r.y + r.height);
}

void change(Vm& vm, const CallArgs& a, void (*edit)(RectValues&, double, double), double x,
            double y) {
    Object* o = a.thisObject();
    if (!o) return;
    RectValues r = rawRect(vm, a.thisValue);
    edit(r, x, y);
    store(vm, o, r);
}

Value setLeft(Vm& vm, const CallArgs& a) {
    change(
        vm, a,
        [](RectValues& r, double x, double) {
            r.width -= x - r.x;
            r.x = x;
        },
        vm.toNumber(a[0]), 0);
    return Value();
}
Value setTop(Vm& vm, const CallArgs& a) {
    change(
        vm, a,
        [](RectValues& r, double, double y) {
            r.height -= y - r.y;
            r.y = y;
        },
        0, vm.toNumber(a[0]));
    return Value();
}
Value setRight(Vm& vm, const CallArgs& a) {
    change(
        vm, a, [](RectValues& r, double x, double) { r.width = x - r.x; }, vm.toNumber(a[0]), 0);
    return Value();
}
Value setBottom(Vm& vm, const CallArgs& a) {
    change(
        vm, a, [](RectValues& r, double, double y) { r.height = y - r.y; }, 0, vm.toNumber(a[0]));
    return Value();
}

Value getTopLeft(Vm& vm, const CallArgs& a) {
    const RectValues r = rawRect(vm, a.thisValue);
    return makePoint(vm, r.x, r.y);
}
Value setTopLeft(Vm& vm, const CallArgs& a) {
    change(
        vm, a,
        [](RectValues& r, double x, double y) {
            r.width -= x - r.x;
            r.height -= y - r.y;
            r.x = x;
            r.y = y;
        },
        px(vm, a[0]), py(vm, a[0]));
    return Value();
}
Value getBottomRight(Vm& vm, const CallArgs& a) {
    const RectValues r = rawRect(vm, a.thisValue);
    return makePoint(vm, r.x + r.width, r.y + r.height);
}
Value setBottomRight(Vm& vm, const CallArgs& a) {
    change(
        vm, a,
        [](RectValues& r, double x, double y) {
            r.width = x - r.x;
            r.height = y - r.y;
        },
        px(vm, a[0]), py(vm, a[0]));
    return Value();
}
Value getSize(Vm& vm, const CallArgs& a) {
    const RectValues r = rawRect(vm, a.thisValue);
    return makePoint(vm, r.width, r.height);
}
Value setSize(Vm& vm, const CallArgs& a) {
    change(
        vm, a,
        [](RectValues& r, double x, double y) {
            r.width = x;
            r.height = y;
        },
        px(vm, a[0]), py(vm, a[0]));
    return Value();
}

}  // namespace

void installGeomRectangle(Vm& vm) {
    NativeClass c(vm, "flash.geom.Rectangle", construct);
    c.method("clone", clone)
        .method("contains", contains, 2)
        .method("containsPoint", containsPoint, 1)
        .method("containsRectangle", containsRectangle, 1)
        .method("equals", equals, 1)
        .method("inflate", inflate, 2)
        .method("inflatePoint", inflatePoint, 1)
        .method("intersection", intersection, 1)
        .method("intersects", intersects, 1)
        .method("isEmpty", isEmptyMethod)
        .method("offset", offset, 2)
        .method("offsetPoint", offsetPoint, 1)
        .method("setEmpty", setEmpty)
        .method("union", unionMethod, 1)
        .method("toString", toString)
        .property("left", getLeft, setLeft)
        .property("top", getTop, setTop)
        .property("right", getRight, setRight)
        .property("bottom", getBottom, setBottom)
        .property("topLeft", getTopLeft, setTopLeft)
        .property("bottomRight", getBottomRight, setBottomRight)
        .property("size", getSize, setSize);
}

}  // namespace swf::script
