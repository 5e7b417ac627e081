#include "swf/script/clip_ref.h"

#include <cmath>

#include "swf/player/hit_test.h"
#include "swf/player/movie_clip.h"
#include "swf/player/player.h"
#include "swf/player/text_field.h"
#include "swf/script/clip_bounds.h"
#include "swf/script/script_engine.h"

namespace swf::script {

namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && asciiLower(a) == asciiLower(b);
}

}  // namespace

ClipRef::ClipRef(Object* proto, ScriptEngine& engine, InstanceHandle handle, InstanceKind kind)
    : ClipObject(proto), engine_(engine), handle_(handle), kind_(kind) {}

DisplayObject* ClipRef::instance() const {
    Player* p = engine_.player();
    return p ? p->find(handle_) : nullptr;
}

MovieClip* ClipRef::timeline() const {
    DisplayObject* o = instance();
    return o ? o->clip() : nullptr;
}

std::string_view ClipRef::typeName() const {
    return kind_ == InstanceKind::Clip ? "movieclip" : "object";
}

ClipObject* ClipRef::parentClip() {
    DisplayObject* o = instance();
    if (!o || !o->parent()) return nullptr;
    return engine_.clipFor(*o->parent());
}

ClipObject* ClipRef::childClip(Vm& vm, String* name) {
    MovieClip* t = timeline();
    if (!t) return nullptr;
    DisplayObject* child = t->childByName(name->view(), vm.caseSensitive());
    return child ? engine_.clipFor(*child) : nullptr;
}

std::string ClipRef::targetPath(bool slashes) const {
    const DisplayObject* o = instance();
    if (!o) return "";
    std::vector<const DisplayObject*> chain;
    for (const DisplayObject* p = o; p && chain.size() < 256; p = p->parent()) chain.push_back(p);
    const DisplayObject* level = chain.back();
    std::string out = slashes ? (level->depth == 0 ? "" : "_level" + std::to_string(level->depth))
                              : "_level" + std::to_string(level->depth);
    for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) {
        out += slashes ? "/" : ".";
        out += (*it)->name;
    }
    if (slashes && out.empty()) out = "/";
    return out;
}

Value ClipRef::getProperty(Vm& vm, ClipProperty p) {
    DisplayObject* o = instance();
    if (!o) return Value();
    MovieClip* t = o->clip();
    switch (p) {
        case ClipProperty::X:
            return Value::number(o->x() / 20.0);
        case ClipProperty::Y:
            return Value::number(o->y() / 20.0);
        case ClipProperty::XScale:
            return Value::number(o->xScale() * 100.0);
        case ClipProperty::YScale:
            return Value::number(o->yScale() * 100.0);
        case ClipProperty::CurrentFrame:
            return Value::number(t ? t->currentFrame() : 1);
        case ClipProperty::TotalFrames:
            return Value::number(t ? t->frameCount() : 1);
        case ClipProperty::FramesLoaded:
            return Value::number(t ? t->framesAvailable() : 1);
        case ClipProperty::Alpha:
            return Value::number(o->alpha() * 100.0);
        case ClipProperty::Visible:
            return vm.version() >= 5 ? Value::boolean(o->visible)
                                     : Value::number(o->visible ? 1 : 0);
        case ClipProperty::Width:
        case ClipProperty::Height: {
            const auto b = boundsInParent(*o);
            if (!b) return Value::number(0);
            return Value::number((p == ClipProperty::Width ? b->width() : b->height()) / 20.0);
        }
        case ClipProperty::Rotation:
            return Value::number(o->rotation());
        case ClipProperty::Target:
            return Value::string(vm.newString(targetPath(true)));
        case ClipProperty::Name:
            return Value::string(vm.newString(o->name));
        case ClipProperty::DropTarget:
            return Value::string(vm.newString(dropTarget()));
        case ClipProperty::Url:
            return Value::string(vm.newString(engine_.movieUrl()));
        case ClipProperty::HighQuality:
            return Value::number(engine_.quality() == "LOW" ? 0 : 1);
        case ClipProperty::Quality:
            return Value::string(vm.intern(engine_.quality()));
        case ClipProperty::FocusRect:
            return Value::boolean(focusRect.value_or(engine_.focusRect()));
        case ClipProperty::SoundBufTime:
            return Value::number(5);
        case ClipProperty::XMouse:
        case ClipProperty::YMouse: {
            // The pointer where it was last, in the clip's own coordinates.
            const Player* player = engine_.player();
            const auto local =
                player ? stageToLocal(*o, player->lastPointerPosition()) : std::nullopt;
            if (!local) return Value::number(0);
            return Value::number((p == ClipProperty::XMouse ? local->x : local->y) / 20.0);
        }
        case ClipProperty::Count:
            break;
    }
    return Value();
}

void ClipRef::setProperty(Vm& vm, ClipProperty p, const Value& v) {
    DisplayObject* o = instance();
    if (!o) return;
    const auto number = [&] { return vm.toNumber(v); };
    switch (p) {
        case ClipProperty::X:
        case ClipProperty::Y: {
            const double d = number();
            if (!std::isfinite(d)) return;
            const double twips = std::clamp(d * 20.0, -2e9, 2e9);
            p == ClipProperty::X ? o->setX(twips) : o->setY(twips);
            return;
        }
        case ClipProperty::XScale:
        case ClipProperty::YScale: {
            const double d = number();
            if (!std::isfinite(d)) return;
            p == ClipProperty::XScale ? o->setXScale(d / 100.0) : o->setYScale(d / 100.0);
            return;
        }
        case ClipProperty::Alpha: {
            const double d = number();
            if (std::isfinite(d)) o->setAlpha(std::clamp(d, -32768.0, 32767.0) / 100.0);
            return;
        }
        case ClipProperty::Visible:
            o->setVisible(vm.toBoolean(v));
            return;
        case ClipProperty::Rotation: {
            double d = number();
            if (!std::isfinite(d)) return;
            d = std::fmod(d, 360.0);
            if (d > 180) d -= 360;
            if (d < -180) d += 360;
            o->setRotation(d);
            return;
        }
        case ClipProperty::Width:
        case ClipProperty::Height: {
            const double want = number() * 20.0;
            if (!std::isfinite(want) || want < 0) return;
            if (TextField* field = o->textField()) {
                // A text field is resized, not scaled.
                Rect b = field->setBounds();
                const bool width = p == ClipProperty::Width;
                const double scale = std::fabs(width ? o->xScale() : o->yScale());
                const double size = std::min(scale > 1e-9 ? want / scale : want, 1e9);
                (width ? b.xMax : b.yMax) =
                    (width ? b.xMin : b.yMin) + static_cast<std::int32_t>(std::round(size));
                field->setBounds(b);
                return;
            }
            const auto own = ownBounds(*o);
            if (!own) return;
            // The scale that gives the wanted extent with the rotation kept.
            const bool width = p == ClipProperty::Width;
            const double base = width ? own->width() : own->height();
            if (base <= 0) return;
            const double rad = o->rotation() * M_PI / 180.0;
            const double c = std::fabs(std::cos(rad)), s = std::fabs(std::sin(rad));
            const double otherScale = width ? o->yScale() : o->xScale();
            const double other = width ? own->height() : own->width();
            // extent = |cos| * base * scale + |sin| * other * otherScale
            const double rest = s * other * std::fabs(otherScale);
            if (c < 1e-9) return;
            const double scale = std::max(0.0, (want - rest) / (c * base));
            width ? o->setXScale(scale) : o->setYScale(scale);
            return;
        }
        case ClipProperty::Name:
            o->setName(vm.toStdString(v));
            return;
        case ClipProperty::Quality:
        case ClipProperty::HighQuality:
            engine_.setQuality(p == ClipProperty::Quality ? asciiLower(vm.toStdString(v))
                                                          : (vm.toNumber(v) >= 1 ? "high" : "low"));
            return;
        case ClipProperty::FocusRect:
            // Set on a level it is the movie's setting; on anything else that instance's own.
            if (o->parent())
                focusRect = vm.toBoolean(v);
            else
                engine_.setFocusRect(vm.toBoolean(v));
            return;
        default:
            return;  // read-only, or not kept
    }
}

void ClipRef::play() {
    if (MovieClip* t = timeline()) t->play();
}

void ClipRef::stop() {
    if (MovieClip* t = timeline()) t->stop();
}

void ClipRef::gotoFrame(int frame) {
    if (MovieClip* t = timeline()) t->gotoFrame(std::max(1, frame));
}

bool ClipRef::gotoLabel(std::string_view label) {
    MovieClip* t = timeline();
    return t && t->gotoLabel(label);
}

void ClipRef::nextFrame() {
    if (MovieClip* t = timeline()) t->nextFrame();
}

void ClipRef::prevFrame() {
    if (MovieClip* t = timeline()) t->prevFrame();
}

int ClipRef::currentFrame() const {
    MovieClip* t = timeline();
    return t ? t->currentFrame() : 0;
}

int ClipRef::framesLoaded() const {
    MovieClip* t = timeline();
    return t ? t->framesAvailable() : 0;
}

int ClipRef::totalFrames() const {
    MovieClip* t = timeline();
    return t ? t->frameCount() : 0;
}

std::optional<int> ClipRef::frameOfLabel(std::string_view label) const {
    MovieClip* t = timeline();
    if (!t) return {};
    const auto frames = t->frames();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        for (const ControlTag& tag : frames[i].tags) {
            if (const auto* l = std::get_if<FrameLabel>(&tag);
                l && sameIgnoringCase(l->name, label)) {
                return static_cast<int>(i) + 1;
            }
        }
    }
    return {};
}

void ClipRef::callFrame(Vm& vm, int frame) {
    MovieClip* t = timeline();
    if (!t || frame < 1) return;
    const auto frames = t->frames();
    if (static_cast<std::size_t>(frame) > frames.size()) return;
    for (const ControlTag& tag : frames[static_cast<std::size_t>(frame) - 1].tags) {
        if (const auto* a = std::get_if<DoAction>(&tag)) {
            vm.runActions(engine_.codeFor(a->actions, t->sharedMovie()), this);
        }
    }
}

void ClipRef::duplicate(Vm& vm, std::string_view newName, int depth) {
    engine_.duplicateClip(vm, *this, newName, depth, Value());
}

void ClipRef::removeByScript(Vm&) {
    DisplayObject* o = instance();
    if (!o || !o->parent() || !o->parent()->clip()) return;
    o->parent()->clip()->remove(*o);
}

void ClipRef::startDrag(bool lockCenter, const double* bounds) {
    DisplayObject* o = instance();
    Player* player = engine_.player();
    if (!o || !player) return;
    std::optional<DragBounds> box;
    if (bounds) {
        auto twips = [&](int i) {
            const double d = bounds[i] * 20.0;
            return std::isfinite(d) ? std::clamp(d, -2e9, 2e9) : 0.0;
        };
        box = DragBounds{twips(0), twips(1), twips(2), twips(3)};
    }
    player->startDrag(*o, lockCenter, box);
}

void ClipRef::stopDrag() {
    if (Player* player = engine_.player()) player->stopDrag();
}

std::string ClipRef::dropTarget() const {
    DisplayObject* o = instance();
    Player* player = engine_.player();
    DisplayObject* under = o && player ? player->dropTarget(*o) : nullptr;
    // What a shape lies in is the clip holding it; buttons and fields are named themselves.
    while (under && under->parent() && !under->isSprite() && !under->isButton() &&
           under->kind() != InstanceKind::EditText)
        under = under->parent();
    return under ? engine_.clipFor(*under)->targetPath(true) : std::string();
}

bool ClipRef::getSpecial(Vm& vm, String* key, Value& out) {
    const std::string_view name = key->view();
    if (name.empty()) return false;
    if (name[0] == '_') {
        if (auto p = clipPropertyByName(name, vm.caseSensitive())) {
            out = getProperty(vm, *p);
            return true;
        }
        if (key == vm.keyOf(vm.names().parent)) {
            ClipObject* parent = parentClip();
            out = parent ? Value::object(parent) : Value();
            return true;
        }
    }
    MovieClip* t = timeline();
    if (t && !t->displayList().empty()) {
        if (DisplayObject* child = t->childByName(name, vm.caseSensitive())) {
            out = Value::object(engine_.clipFor(*child));
            return true;
        }
    }
    return false;
}

bool ClipRef::setSpecial(Vm& vm, String* key, const Value& value) {
    const std::string_view name = key->view();
    if (!name.empty() && name[0] == '_') {
        if (auto p = clipPropertyByName(name, vm.caseSensitive())) {
            setProperty(vm, *p, value);
            return true;
        }
    }
    if (key == engine_.onEnterFrameKey()) {
        if (DisplayObject* o = instance()) o->setWantsEnterFrame(true);
    }
    return false;
}

void ClipRef::enumerateSpecial(Vm& vm, std::vector<String*>& names) {
    MovieClip* t = timeline();
    if (!t) return;
    for (auto it = t->displayList().end(); it != t->displayList().begin();) {
        --it;
        if (!it->name.empty()) names.push_back(vm.intern(it->name));
    }
}

}  // namespace swf::script
