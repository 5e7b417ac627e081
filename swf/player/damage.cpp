#include "swf/player/damage.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>

#include "swf/player/display_list.h"
#include "swf/player/drawing.h"
#include "swf/player/player.h"
#include "swf/player/text_field.h"

namespace swf {

namespace {

// The renderer draws no deeper than this either.
constexpr int kMaxNesting = 64;
constexpr int kMaxPasses = 15;

// An instance's twips to stage twips, without the rounding of the file's matrices.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Affine then(const Matrix& m) const {
        // This matrix applied after m: point -> this(m(point)).
        Affine r;
        r.a = a * m.scaleX + c * m.rotateSkew0;
        r.b = b * m.scaleX + d * m.rotateSkew0;
        r.c = a * m.rotateSkew1 + c * m.scaleY;
        r.d = b * m.rotateSkew1 + d * m.scaleY;
        r.tx = a * m.translateX + c * m.translateY + tx;
        r.ty = b * m.translateX + d * m.translateY + ty;
        return r;
    }
    Box map(const Box& in) const {
        Box out;
        if (in.empty) return out;
        for (const double x : {in.x0, in.x1})
            for (const double y : {in.y0, in.y1}) out.add(a * x + c * y + tx, b * x + d * y + ty);
        return out;
    }
    double stretch() const {
        Matrix m;
        m.scaleX = a;
        m.rotateSkew0 = b;
        m.rotateSkew1 = c;
        m.scaleY = d;
        return stretchOf(m);
    }
};

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

double finiteOr0(double v) {
    return std::isfinite(v) ? std::abs(v) : 0.0;
}

// Each filter of the renderer reaches (blur / 2 + 2) device pixels a pass, plus its distance.
template <class F>
void addBlurred(FilterReach& r, const F& f, double distance) {
    const int passes = std::clamp(f.passes, 1, kMaxPasses);
    const double pixels =
        std::max(finiteOr0(f.blurX), finiteOr0(f.blurY)) / 2 * passes + finiteOr0(distance);
    r.twips += pixels * 20;
    r.devicePixels += 2 * passes + 1;
}

}  // namespace

FilterReach filterReach(const std::vector<Filter>& filters) {
    FilterReach r;
    for (const Filter& f : filters) {
        if (const auto* b = std::get_if<BlurFilter>(&f)) addBlurred(r, *b, 0);
        if (const auto* s = std::get_if<DropShadowFilter>(&f)) addBlurred(r, *s, s->distance);
        if (const auto* g = std::get_if<GlowFilter>(&f)) addBlurred(r, *g, 0);
        if (const auto* b = std::get_if<BevelFilter>(&f)) addBlurred(r, *b, b->distance);
        if (const auto* g = std::get_if<GradientFilter>(&f)) addBlurred(r, *g, g->distance);
        // A convolution reads half its kernel away whatever the scale; a displacement map
        // moves pixels by up to half its scale.
        if (const auto* c = std::get_if<ConvolutionFilter>(&f))
            r.devicePixels += std::clamp(std::max(c->columns, c->rows), 0, 255) / 2 + 1;
        if (const auto* d = std::get_if<DisplacementMapFilter>(&f)) {
            r.twips +=
                std::min(std::max(std::abs(finiteOr0(d->scaleX)), std::abs(finiteOr0(d->scaleY))),
                         1e6) /
                2 * 20;
            r.devicePixels += 2;
        }
    }
    r.twips = std::min(r.twips, 1e9);
    r.devicePixels = std::min(r.devicePixels, 1 << 16);
    return r;
}

struct DamageTracker::Walk {
    DamageTracker& tracker;
    std::vector<Box> damaged;
    int devicePixels = 0;
    bool everything = false;
    bool dry = false;  // only finding where things reach, the tracker left as it is

    struct Out {
        Box reach;
        int devicePixels = 0;
        bool unbounded = false;
    };

    // Half the widest stroke of what a nine-sliced clip warps (its drawing and the shapes
    // placed in it, each with its own scale), in the clip's parent's twips.
    double slicedHalfLine(const DisplayObject& clip, const Drawing* drawing) {
        double half = 0;
        if (drawing)
            for (const StyleTable& t : drawing->shape().styles)
                for (const LineStyle& l : t.lines) half = std::max(half, l.width / 2.0);
        if (const DisplayList* children = clip.children()) {
            for (const DisplayObject& c : *children) {
                if (!c.definition) continue;
                const DrawnExtent e = tracker.extents_.of(*c.definition);
                if (e.kind == DrawnExtent::Kind::Own)
                    half = std::max(half, e.scaledHalfLine * stretchOf(c.matrix));
            }
        }
        return half;
    }

    void hurt(const Seen& s) {
        if (s.unbounded) everything = true;
        if (!s.reach.empty) damaged.push_back(s.reach);
        devicePixels = std::max(devicePixels, s.devicePixels);
    }

    // `sliced`: the reach of the whole content of a clip with a nine-slice grid, which its
    // shapes and drawing may be moved anywhere inside.
    Out list(const DisplayList& list, std::uint64_t parent, const Affine& stage, double twips,
             int pixels, int nesting, const Box* sliced = nullptr) {
        Out out;
        if (nesting >= kMaxNesting) return out;
        // Clip layers in force: (clip depth, id) of those placed below.
        std::vector<std::pair<int, std::uint64_t>> masks;
        for (const DisplayObject& o : list) {
            std::erase_if(masks, [&](const auto& m) { return m.first < o.depth; });
            std::uint64_t maskKey = 0;
            for (const auto& m : masks) maskKey = mix(maskKey, m.second);
            const Out one = object(o, parent, maskKey, stage, twips, pixels, nesting, sliced);
            out.reach.unite(one.reach);
            out.devicePixels = std::max(out.devicePixels, one.devicePixels);
            out.unbounded |= one.unbounded;
            if (o.clipDepth > 0) masks.push_back({o.clipDepth, o.id});
        }
        return out;
    }

    Out object(const DisplayObject& o, std::uint64_t parent, std::uint64_t maskKey,
               const Affine& parentStage, double parentTwips, int parentPixels, int nesting,
               const Box* sliced) {
        Out out;
        // A clip layer masks whether visible or not.
        if ((!o.visible && o.clipDepth == 0) || !o.definition) return out;
        const Affine stage = parentStage.then(o.matrix);
        const FilterReach own = filterReach(o.filters);
        const double twips = parentTwips + own.twips;
        const int pixels = parentPixels + own.devicePixels;
        DrawnExtent extent = tracker.extents_.of(*o.definition);
        // A live field draws inside the bounds it has now, its border on them.
        if (const TextField* field = o.textField()) extent.box = Box::of(field->bounds()).grown(40);
        switch (extent.kind) {
            case DrawnExtent::Kind::Container: {
                const Drawing* drawing = o.drawing();
                if (drawing && drawing->empty()) drawing = nullptr;
                // What scripts drew lies under the children; a hairline reaches a device pixel
                // past its edges at any scale.
                const Box drawn =
                    drawing ? stage.map(Box::of(drawing->bounds())).grown(twips) : Box{};
                const DisplayList* children = o.children();
                std::optional<Box> whole;
                std::optional<Out> looked;  // the whole content's walk, for a nine-slice grid
                // scrollRect: the content moved and cut to the rectangle, which it may fill.
                Affine inner = stage;
                if (const std::optional<Rect>& scroll = o.scrollRect()) {
                    Matrix shift;
                    shift.translateX = -scroll->xMin;
                    shift.translateY = -scroll->yMin;
                    inner = stage.then(shift);
                    whole = stage.map(Box::of({0, scroll->width(), 0, scroll->height()}))
                                .grown(twips + 20);
                } else if (o.scale9Grid()) {
                    whole = drawn;
                    if (children) {
                        Walk look{tracker, {}, 0, false, true};
                        looked = look.list(*children, o.id, stage, twips, pixels, nesting + 1);
                        whole->unite(looked->reach);
                    }
                    // Strokes there keep the width the clip's parent gives them, reaching that
                    // far past their edges however far the clip's scale shrinks the rest.
                    *whole = whole->grown(slicedHalfLine(o, drawing) * parentStage.stretch());
                }
                if (children && dry && looked) {
                    // Where the sliced content reaches is where the whole content may: one
                    // walk of it, so that grids inside grids cost a walk each, not one more
                    // for every grid around them.
                    out = *looked;
                    out.reach = *whole;
                } else if (children) {
                    out = list(*children, o.id, inner, twips, pixels, nesting + 1,
                               whole ? &*whole : nullptr);
                }
                if (drawing) {
                    out.reach.unite(whole ? *whole : drawn);
                    out.devicePixels = std::max(out.devicePixels, pixels + 1);
                }
                if (o.scrollRect()) out.reach = *whole;
                break;
            }
            case DrawnExtent::Kind::Own:
                out.reach = sliced ? *sliced
                                   : stage.map(extent.box)
                                         .grown(extent.scaledHalfLine * stage.stretch() +
                                                extent.fixedHalfLine + twips);
                out.devicePixels = pixels;
                break;
            case DrawnExtent::Kind::Unknown:
                out.unbounded = true;
                out.devicePixels = pixels;
                break;
        }
        if (dry) return out;
        Seen now;
        now.definition = o.definition;
        now.depth = o.depth;
        now.parent = parent;
        now.matrix = o.matrix;
        now.colorTransform = o.colorTransform;
        now.ratio = o.ratio;
        now.clipDepth = o.clipDepth;
        now.blendMode = std::uint8_t(o.blendMode);
        now.masks = maskKey;
        now.changes = o.changes();
        now.filters = o.filters;
        now.reach = out.reach;
        now.devicePixels = out.devicePixels;
        now.unbounded = out.unbounded;
        now.container = extent.kind == DrawnExtent::Kind::Container;
        now.pass = tracker.pass_;
        auto [it, fresh] = tracker.seen_.try_emplace(o.id);
        Seen& before = it->second;
        if (fresh) {
            hurt(now);
        } else if (!same(before, now)) {
            hurt(before);
            hurt(now);
        }
        before = std::move(now);
        return out;
    }

    // A clip whose children alone changed reaches elsewhere, but the children say where.
    static bool same(const Seen& a, const Seen& b) {
        const bool drawn =
            a.container == b.container &&
            (a.container || (a.reach == b.reach && a.devicePixels == b.devicePixels &&
                             a.unbounded == b.unbounded));
        return drawn && a.definition == b.definition && a.depth == b.depth &&
               a.parent == b.parent && a.matrix == b.matrix &&
               a.colorTransform == b.colorTransform && a.ratio == b.ratio &&
               a.clipDepth == b.clipDepth && a.blendMode == b.blendMode && a.masks == b.masks &&
               a.changes == b.changes && a.filters == b.filters;
    }
};

namespace {

Rect outward(const Box& b) {
    auto lo = [](double v) { return std::int32_t(std::clamp(std::floor(v), -1e9, 1e9)); };
    auto hi = [](double v) { return std::int32_t(std::clamp(std::ceil(v), -1e9, 1e9)); };
    return {lo(b.x0) - 1, hi(b.x1) + 1, lo(b.y0) - 1, hi(b.y1) + 1};
}

bool overlap(const Rect& a, const Rect& b) {
    return a.xMin <= b.xMax && b.xMin <= a.xMax && a.yMin <= b.yMax && b.yMin <= a.yMax;
}

Rect unite(const Rect& a, const Rect& b) {
    return {std::min(a.xMin, b.xMin), std::max(a.xMax, b.xMax), std::min(a.yMin, b.yMin),
            std::max(a.yMax, b.yMax)};
}

// Overlapping boxes become one area; past kMaxAreas, all become one.
std::vector<Rect> areasOf(const std::vector<Box>& boxes, std::size_t most) {
    std::vector<Rect> areas;
    for (const Box& b : boxes) {
        Rect r = outward(b);
        for (bool merged = true; merged;) {
            merged = false;
            for (std::size_t i = 0; i < areas.size(); ++i) {
                if (!overlap(areas[i], r)) continue;
                r = unite(r, areas[i]);
                areas.erase(areas.begin() + std::ptrdiff_t(i));
                merged = true;
                break;
            }
        }
        areas.push_back(r);
    }
    if (areas.size() > most) {
        Rect all = areas.front();
        for (const Rect& r : areas) all = unite(all, r);
        areas = {all};
    }
    return areas;
}

}  // namespace

Damage DamageTracker::update(const Player& player) {
    Damage damage;
    const Rgba background = player.backgroundColor();
    if (looked_ && player.version() == version_ && background == background_) return damage;
    if (player.moviesUnloaded() != moviesUnloaded_) {
        // A freed movie's definitions may live again at the same addresses as another's.
        extents_ = {};
        moviesUnloaded_ = player.moviesUnloaded();
    }
    Walk walk{*this, {}, 0, false};
    ++pass_;
    walk.list(player.levels(), 0, Affine{}, 0, 0, 0);
    for (auto it = seen_.begin(); it != seen_.end();) {
        if (it->second.pass == pass_) {
            ++it;
            continue;
        }
        walk.hurt(it->second);
        it = seen_.erase(it);
    }
    damage.everything = !looked_ || background != background_ || walk.everything;
    if (!damage.everything) damage.areas = areasOf(walk.damaged, kMaxAreas);
    damage.devicePixels = walk.devicePixels;
    looked_ = true;
    version_ = player.version();
    background_ = background;
    return damage;
}

void DamageTracker::reset() {
    looked_ = false;
}

}  // namespace swf
