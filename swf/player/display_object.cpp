#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "swf/player/display_list.h"
#include "swf/player/movie_clip.h"
#include "swf/player/player_context.h"
#include "swf/player/text_field.h"

namespace swf {
namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;

std::int32_t toTwips(double v) {
    if (!(v == v)) return 0;  // NaN
    return static_cast<std::int32_t>(std::clamp(std::round(v), -2147483648.0, 2147483647.0));
}

}  // namespace

DisplayObject::DisplayObject() = default;
DisplayObject::~DisplayObject() = default;

InstanceKind DisplayObject::kind() const {
    if (!definition) return InstanceKind::Other;
    return std::visit(
        [](const auto& d) {
            using T = std::decay_t<decltype(d)>;
            if constexpr (std::is_same_v<T, ShapeDefinition>) return InstanceKind::Shape;
            if constexpr (std::is_same_v<T, MorphShapeDefinition>) return InstanceKind::MorphShape;
            if constexpr (std::is_same_v<T, SpriteDefinition>) return InstanceKind::Clip;
            if constexpr (std::is_same_v<T, ButtonDefinition>) return InstanceKind::Button;
            if constexpr (std::is_same_v<T, TextDefinition>) return InstanceKind::StaticText;
            if constexpr (std::is_same_v<T, EditTextDefinition>) return InstanceKind::EditText;
            if constexpr (std::is_same_v<T, BitmapDefinition>) return InstanceKind::Bitmap;
            if constexpr (std::is_same_v<T, VideoStreamDefinition>) return InstanceKind::Video;
            return InstanceKind::Other;
        },
        *definition);
}

const DisplayList* DisplayObject::children() const {
    return clip_ ? &clip_->displayList() : nullptr;
}
int DisplayObject::currentFrame() const {
    return clip_ ? clip_->currentFrame() : 1;
}
int DisplayObject::frameCount() const {
    return clip_ ? clip_->frameCount() : 1;
}
bool DisplayObject::isPlaying() const {
    return clip_ && clip_->isPlaying();
}

void DisplayObject::changed() {
    ++changes_;
    if (context_) ++context_->version;
}

void DisplayObject::setMatrix(const Matrix& m) {
    matrix = m;
    partsKept_ = false;
    scriptSet_ |= kSetMatrix;
    changed();
}

void DisplayObject::setColorTransform(const ColorTransform& transform) {
    colorTransform = transform;
    scriptSet_ |= kSetColor;
    changed();
}

void DisplayObject::setVisible(bool v) {
    visible = v;
    scriptSet_ |= kSetVisible;
    changed();
}

void DisplayObject::setName(std::string n) {
    rename(std::move(n));
    scriptSet_ |= kSetName;
}

void DisplayObject::rename(std::string n) {
    if (n == name) return;
    const std::string old = std::exchange(name, std::move(n));
    if (parent_ && parent_->clip_) parent_->clip_->childRenamed(*this, old);
}

void DisplayObject::setX(double twips) {
    matrix.translateX = toTwips(twips);
    scriptSet_ |= kSetMatrix;
    changed();
}

void DisplayObject::setY(double twips) {
    matrix.translateY = toTwips(twips);
    scriptSet_ |= kSetMatrix;
    changed();
}

DisplayObject::Parts DisplayObject::parts() const {
    if (partsKept_) return parts_;
    Parts p;
    p.xScale = std::hypot(matrix.scaleX, matrix.rotateSkew0);
    p.yScale = std::hypot(matrix.rotateSkew1, matrix.scaleY);
    p.rotation = std::atan2(matrix.rotateSkew0, matrix.scaleX) * kDegrees;
    p.skew = std::atan2(-matrix.rotateSkew1, matrix.scaleY) * kDegrees - p.rotation;
    return p;
}

void DisplayObject::setParts(const Parts& p) {
    parts_ = p;
    partsKept_ = true;
    const double r = p.rotation / kDegrees, ry = (p.rotation + p.skew) / kDegrees;
    matrix.scaleX = p.xScale * std::cos(r);
    matrix.rotateSkew0 = p.xScale * std::sin(r);
    matrix.rotateSkew1 = -p.yScale * std::sin(ry);
    matrix.scaleY = p.yScale * std::cos(ry);
    scriptSet_ |= kSetMatrix;
    changed();
}

double DisplayObject::xScale() const {
    return parts().xScale;
}
double DisplayObject::yScale() const {
    return parts().yScale;
}
double DisplayObject::rotation() const {
    return parts().rotation;
}

void DisplayObject::setXScale(double scale) {
    Parts p = parts();
    p.xScale = std::isfinite(scale) ? scale : 0;
    setParts(p);
}

void DisplayObject::setYScale(double scale) {
    Parts p = parts();
    p.yScale = std::isfinite(scale) ? scale : 0;
    setParts(p);
}

void DisplayObject::setRotation(double degrees) {
    if (!std::isfinite(degrees)) return;
    Parts p = parts();
    degrees = std::fmod(degrees, 360.0);
    if (degrees > 180) degrees -= 360;
    if (degrees <= -180) degrees += 360;
    p.rotation = degrees;
    setParts(p);
}

void DisplayObject::setAlpha(double a) {
    ColorTransform t = colorTransform;
    const double mult = std::isfinite(a) ? std::clamp(std::round(a * 256), -32768.0, 32767.0) : 0;
    t.alphaMult = static_cast<std::int16_t>(mult);
    setColorTransform(t);
}

void DisplayObject::setBlendMode(BlendMode mode) {
    blendMode = mode;
    scriptSet_ |= kSetBlend;
    changed();
}

void DisplayObject::setFilters(std::vector<Filter> list) {
    filters = std::move(list);
    scriptSet_ |= kSetFilters;
    changed();
}

void DisplayObject::setCacheAsBitmap(bool cache) {
    cacheAsBitmap = cache;
    scriptSet_ |= kSetCache;
    changed();
}

void DisplayObject::setScale9Grid(std::optional<Rect> grid) {
    scale9Grid_ = grid;
    changed();
}

void DisplayObject::setScrollRect(std::optional<Rect> rect) {
    scrollRect_ = rect;
    changed();
}

void DisplayObject::setOpaqueBackground(std::optional<Rgba> color) {
    backgroundColor = color;
    scriptSet_ |= kSetBackground;
    changed();
}

void DisplayObject::setScriptMask(DisplayObject* mask) {
    if (DisplayObject* old = context_ ? context_->registry.find(mask_) : nullptr)
        old->masked_ = InstanceHandle{};
    mask_ = InstanceHandle{};
    if (mask && mask != this) {
        // A mask masks one instance at a time.
        if (DisplayObject* before = context_->registry.find(mask->masked_))
            before->mask_ = InstanceHandle{};
        mask_ = mask->handle();
        mask->masked_ = handle_;
    }
    changed();
}

const DisplayObject* DisplayObject::scriptMask() const {
    if (!context_) return nullptr;
    const DisplayObject* m = context_->registry.find(mask_);
    return m && m->masked_ == handle_ ? m : nullptr;
}

bool DisplayObject::isScriptMask() const {
    if (!context_) return false;
    const DisplayObject* o = context_->registry.find(masked_);
    return o && o->mask_ == handle_;
}

Drawing& DisplayObject::editDrawing() {
    if (!drawing_) drawing_ = std::make_unique<Drawing>(context_->drawingBudget);
    changed();
    return *drawing_;
}

void DisplayObject::setWantsEnterFrame(bool wants) {
    if (wants == wantsEnterFrame_) return;
    wantsEnterFrame_ = wants;
    if (context_) context_->setWantsEnterFrame(*this, wants);
}

void DisplayObject::applyTimeline(const Placement& p) {
    revision = p.revision;
    if (!(scriptSet_ & kSetMatrix) && !(matrix == p.matrix)) {
        matrix = p.matrix;
        partsKept_ = false;
    }
    if (!(scriptSet_ & kSetColor)) colorTransform = p.colorTransform;
    if (!(scriptSet_ & kSetVisible)) visible = p.visible;
    if (!(scriptSet_ & kSetName)) rename(p.name);
    ratio = p.ratio;
    clipDepth = p.clipDepth;
    if (!(scriptSet_ & kSetBlend)) blendMode = p.blendMode;
    if (!(scriptSet_ & kSetFilters)) filters = p.filters;
    if (!(scriptSet_ & kSetCache)) cacheAsBitmap = p.cacheAsBitmap;
    if (!(scriptSet_ & kSetBackground)) backgroundColor = p.backgroundColor;
    changed();
}

}  // namespace swf
