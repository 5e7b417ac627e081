// flash.geom.Transform: a clip's matrix and colour transform, alone and concatenated with its
// parents', and its pixel bounds on stage; MovieClip.transform makes one. Reading gives copies:
// a change to a matrix read from it takes effect only when set back.

#include <cmath>

#include "swf/script/builtins.h"
#include "swf/script/clip_bounds.h"
#include "swf/script/clip_ref.h"
#include "swf/script/geom_values.h"

namespace swf::script {

namespace {

class TransformObject : public Object {
  public:
    TransformObject(Object* proto, Value of) : Object(proto, ObjectClass::Native), clip(of) {}
    Value clip;
    void trace(Tracer& t) override {
        Object::trace(t);
        t.mark(clip);
    }
};

DisplayObject* instanceOf(const Value& v) {
    Object* o = v.objectOrNull();
    ClipObject* c = o ? o->asClip() : nullptr;
    return c ? static_cast<ClipRef*>(c)->instance() : nullptr;
}

TransformObject* self(const CallArgs& a) {
    return dynamic_cast<TransformObject*>(a.thisObject());
}

DisplayObject* clipOf(const CallArgs& a) {
    TransformObject* t = self(a);
    return t ? instanceOf(t->clip) : nullptr;
}

Value construct(Vm& vm, const CallArgs& a) {
    Object* proto = a.thisObject() ? a.thisObject()->proto() : nullptr;
    const Value clip = instanceOf(a[0]) ? a[0] : Value();
    return Value::object(vm.make<TransformObject>(proto, clip));
}

Value getMatrix(Vm& vm, const CallArgs& a) {
    DisplayObject* o = clipOf(a);
    return o ? makeMatrix(vm, pixelMatrixOf(o->matrix)) : Value();
}

Value setMatrix(Vm& vm, const CallArgs& a) {
    DisplayObject* o = clipOf(a);
    if (o && a[0].objectOrNull()) o->setMatrix(toFormatMatrix(readPixelMatrix(vm, a[0])));
    return Value();
}

Value getConcatenatedMatrix(Vm& vm, const CallArgs& a) {
    DisplayObject* o = clipOf(a);
    return o ? makeMatrix(vm, pixelMatrixOf(toStage(*o))) : Value();
}

Value getColorTransform(Vm& vm, const CallArgs& a) {
    DisplayObject* o = clipOf(a);
    return o ? makeColorTransform(vm, colorValuesOf(o->colorTransform)) : Value();
}

Value setColorTransform(Vm& vm, const CallArgs& a) {
    DisplayObject* o = clipOf(a);
    if (o && a[0].objectOrNull()) o->setColorTransform(colorTransformOf(readColorValues(vm, a[0])));
    return Value();
}

// The clip's colour transform, then its parent's, up to its level.
Value getConcatenatedColorTransform(Vm& vm, const CallArgs& a) {
    DisplayObject* o = clipOf(a);
    if (!o) return Value();
    ColorValues total = colorValuesOf(o->colorTransform);
    int guard = 0;
    for (const DisplayObject* p = o->parent(); p && guard < 256; p = p->parent(), ++guard) {
        const ColorValues outer = colorValuesOf(p->colorTransform);
        for (int i = 0; i < 4; ++i) {
            total.offset[i] = outer.multiplier[i] * total.offset[i] + outer.offset[i];
            total.multiplier[i] *= outer.multiplier[i];
        }
    }
    return makeColorTransform(vm, total);
}

Value getPixelBounds(Vm& vm, const CallArgs& a) {
    DisplayObject* o = clipOf(a);
    if (!o) return Value();
    const auto own = ownBounds(*o);
    if (!own) return makeRectangle(vm, RectValues{});
    const Box b = transformed(*own, toStage(*o));
    return makeRectangle(vm, RectValues{std::floor(b.xMin / 20), std::floor(b.yMin / 20),
                                        std::ceil(b.xMax / 20) - std::floor(b.xMin / 20),
                                        std::ceil(b.yMax / 20) - std::floor(b.yMin / 20)});
}

// MovieClip.transform: a new Transform of the clip; setting one copies its clip's matrix and
// colour transform.
Value clipTransform(Vm& vm, const CallArgs& a) {
    if (!instanceOf(a.thisValue)) return Value();
    Value ctor = vm.getMember(Value::object(vm.global()), "flash");
    ctor = vm.getMember(vm.getMember(ctor, "geom"), "Transform");
    const Value proto = vm.getMember(ctor, vm.names().prototype);
    return Value::object(vm.make<TransformObject>(proto.objectOrNull(), a.thisValue));
}

Value setClipTransform(Vm&, const CallArgs& a) {
    DisplayObject* o = instanceOf(a.thisValue);
    auto* from = dynamic_cast<TransformObject*>(a[0].objectOrNull());
    DisplayObject* source = from ? instanceOf(from->clip) : nullptr;
    if (!o || !source) return Value();
    o->setMatrix(source->matrix);
    o->setColorTransform(source->colorTransform);
    return Value();
}

}  // namespace

void installGeomTransform(Vm& vm) {
    NativeClass c(vm, "flash.geom.Transform", construct);
    c.property("matrix", getMatrix, setMatrix)
        .property("concatenatedMatrix", getConcatenatedMatrix)
        .property("colorTransform", getColorTransform, setColorTransform)
        .property("concatenatedColorTransform", getConcatenatedColorTransform)
        .property("pixelBounds", getPixelBounds);
    if (Object* clip = vm.clipPrototype())
        defineAccessor(vm, clip, "transform", clipTransform, setClipTransform);
}

}  // namespace swf::script
