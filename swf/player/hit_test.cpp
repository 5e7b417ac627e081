#include "swf/player/hit_test.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "swf/player/movie_clip.h"
#include "swf/player/player_context.h"
#include "swf/player/slice_warp.h"
#include "swf/player/text_field.h"

namespace swf {
namespace {

// Hairlines and thin strokes take the pointer across a pixel at least.
constexpr double kMinStrokeTwips = 20;
// Nesting past this is not looked into (a hostile movie's definitions may loop).
constexpr int kMaxHitNesting = 64;

bool insideBox(double xMin, double yMin, double xMax, double yMax, HitPoint p) {
    return p.x >= xMin && p.x <= xMax && p.y >= yMin && p.y <= yMax;
}

// The clip layers of a list and what each of them says of a point, found as the list is
// walked: an instance is hidden where a mask over it (a clip layer below it whose clip depth
// reaches it) does not cover the point.
class ListMasks {
  public:
    ListMasks(const DisplayList& list, HitBudget& budget) : budget_(budget) {
        for (const DisplayObject& o : list)
            if (o.clipDepth > 0) masks_.push_back({&o, -1});
    }
    bool any() const { return !masks_.empty(); }
    template <class Covers>
    bool shows(const DisplayObject& o, Covers&& covers) {
        for (Mask& m : masks_) {
            if (m.object->depth >= o.depth) break;
            if (m.object->clipDepth < o.depth) continue;
            if (!budget_.spend(1)) return false;
            if (m.covers < 0) m.covers = covers(*m.object) ? 1 : 0;
            if (m.covers == 0) return false;
        }
        return true;
    }

  private:
    struct Mask {
        const DisplayObject* object;
        int covers;  // -1 not known yet
    };
    std::vector<Mask> masks_;
    HitBudget& budget_;
};

// scrollRect: a clip's content is moved by the rectangle's corner and cut to the rectangle.
std::optional<HitPoint> intoContent(const DisplayObject& o, HitPoint p) {
    const std::optional<Rect>& scroll = o.scrollRect();
    if (!scroll) return p;
    if (!insideBox(0, 0, scroll->width(), scroll->height(), p)) return std::nullopt;
    return HitPoint{p.x + scroll->xMin, p.y + scroll->yMin};
}

// Masks set by scripts are looked into this deep (a mask may itself sit under a masked clip).
constexpr int kMaxScriptMaskNesting = 8;

}  // namespace

std::optional<HitPoint> inverseMap(const Matrix& m, HitPoint p) {
    const double det = m.scaleX * m.scaleY - m.rotateSkew1 * m.rotateSkew0;
    if (det == 0 || !std::isfinite(det)) return std::nullopt;
    const double x = p.x - m.translateX, y = p.y - m.translateY;
    return HitPoint{(m.scaleY * x - m.rotateSkew1 * y) / det,
                    (m.scaleX * y - m.rotateSkew0 * x) / det};
}

HitPoint map(const Matrix& m, HitPoint p) {
    return {m.scaleX * p.x + m.rotateSkew1 * p.y + m.translateX,
            m.rotateSkew0 * p.x + m.scaleY * p.y + m.translateY};
}

std::optional<HitPoint> stageToLocal(const DisplayObject& o, HitPoint stage) {
    std::vector<const DisplayObject*> chain;
    for (const DisplayObject* at = &o; at && chain.size() < kMaxHitNesting; at = at->parent())
        chain.push_back(at);
    std::optional<HitPoint> p = stage;
    for (std::size_t i = chain.size(); i-- > 0 && p;) {
        p = inverseMap(chain[i]->matrix, *p);
        // Its content is drawn moved by its scrollRect; points outside the rectangle still
        // have a place in it.
        if (const std::optional<Rect>& scroll = chain[i]->scrollRect(); p && scroll)
            p = HitPoint{p->x + scroll->xMin, p->y + scroll->yMin};
    }
    return p;
}

bool HitTester::hitsContent(const DisplayObject& o, HitPoint local, bool fillsOnly) {
    return hitsObject(o, local, fillsOnly, 0);
}

bool HitTester::hitsAtStage(const DisplayObject& o, HitPoint stage, bool fillsOnly) {
    hiddenToo_ = true;
    const bool hit = hitsAt(o, stage, fillsOnly);
    hiddenToo_ = false;
    return hit;
}

bool HitTester::hitsAt(const DisplayObject& o, HitPoint stage, bool fillsOnly) {
    // The chain from the level down to the instance, then the point carried down it; at each
    // list on the way the masks over the next instance must cover the point.
    std::vector<const DisplayObject*> chain;
    for (const DisplayObject* at = &o; at && chain.size() < kMaxHitNesting; at = at->parent())
        chain.push_back(at);
    HitPoint p = stage;
    for (std::size_t i = chain.size(); i-- > 0;) {
        const DisplayObject& node = *chain[i];
        if (const DisplayObject* mask = node.scriptMask()) {
            if (maskNesting_ >= kMaxScriptMaskNesting) return false;
            JudgingMask judging(*this);
            ++maskNesting_;
            const bool covered = hitsAt(*mask, stage, true);
            --maskNesting_;
            if (!covered) return false;
        }
        if (const DisplayObject* parent = node.parent(); parent && parent->children()) {
            ListMasks masks(*parent->children(), budget_);
            if (masks.any() && !masks.shows(node, [&](const DisplayObject& m) {
                    JudgingMask judging(*this);
                    const auto inMask = inverseMap(m.matrix, p);
                    return inMask && hitsObject(m, *inMask, true, 0);
                }))
                return false;
        }
        // A shape in a nine-sliced clip is hit where the clip's warp draws it.
        if (i == 0 && isSliced(node) && node.parent()) {
            if (const std::optional<SliceWarp> warp = SliceWarp::of(*node.parent()))
                return hitsSliced(node, p, *warp, fillsOnly);
        }
        const auto inside = inverseMap(node.matrix, p);
        if (!inside) return false;
        p = *inside;
        if (i > 0) {
            const auto content = intoContent(node, p);
            if (!content) return false;
            p = *content;
        }
    }
    return hitsObject(o, p, fillsOnly, 0);
}

bool HitTester::hitsList(const DisplayList& list, HitPoint p, bool fillsOnly, int nesting,
                         const SliceWarp* slice) {
    ListMasks masks(list, budget_);
    for (const DisplayObject& child : list) {
        if (child.clipDepth > 0 || skips(child)) continue;
        if (slice && isSliced(child)) {
            if (!hitsSliced(child, p, *slice, fillsOnly)) continue;
        } else {
            const auto local = inverseMap(child.matrix, p);
            if (!local || !hitsObject(child, *local, fillsOnly, nesting + 1)) continue;
        }
        if (masks.any() && !masks.shows(child, [&](const DisplayObject& m) {
                JudgingMask judging(*this);
                const auto inMask = inverseMap(m.matrix, p);
                return inMask && hitsObject(m, *inMask, true, nesting + 1);
            }))
            continue;
        return true;
    }
    return false;
}

bool HitTester::hitsObject(const DisplayObject& o, HitPoint local, bool fillsOnly, int nesting) {
    if (nesting > kMaxHitNesting) return false;
    ShapeHitOptions options;
    options.strokes = !fillsOnly;
    options.minStrokeWidth = kMinStrokeTwips;
    const Definition* d = o.definition;
    if (!d) return false;
    if (const auto* shape = std::get_if<ShapeDefinition>(d))
        return shapeContains(*shape, local, options, budget_);
    if (const auto* morph = std::get_if<MorphShapeDefinition>(d))
        return morphContains(*morph, o.ratio, local, options, budget_);
    if (const TextField* field = o.textField()) {
        // A field answers over its box as it is now (an auto-sized one follows its text), and
        // over the images of its HTML.
        if (contains(field->bounds(), local)) return true;
        const DisplayList* images = o.children();
        return images && hitsList(*images, local, fillsOnly, nesting);
    }
    if (const DisplayList* children = o.children()) {
        const auto content = intoContent(o, local);
        if (!content) return false;
        const std::optional<SliceWarp> slice = SliceWarp::of(o);
        const SliceWarp* warp = slice ? &*slice : nullptr;
        // What scripts drew lies under the children.
        return hitsList(*children, *content, fillsOnly, nesting, warp) ||
               hitsDrawing(o, *content, options, warp);
    }
    scope_ = o.parent() ? o.parent()->clip() : nullptr;
    return hitsCharacter(o.characterId, local, nesting);
}

bool HitTester::hitsDrawing(const DisplayObject& o, HitPoint local, ShapeHitOptions options,
                            const SliceWarp* slice) {
    const Drawing* drawing = o.drawing();
    if (!drawing || drawing->empty()) return false;
    if (slice) {
        options.slice = slice;
        local = {local.x * slice->scaleX(), local.y * slice->scaleY()};
    }
    return shapeContains(drawing->shape(), drawing->bounds(), local, options, budget_);
}

bool HitTester::isSliced(const DisplayObject& o) {
    return o.definition && isShapeDefinition(*o.definition);
}

bool HitTester::isShapeDefinition(const Definition& d) {
    return std::holds_alternative<ShapeDefinition>(d) ||
           std::holds_alternative<MorphShapeDefinition>(d);
}

bool HitTester::hitsSliced(const DisplayObject& o, HitPoint p, const SliceWarp& slice,
                           bool fillsOnly) {
    return o.definition && hitsSlicedShape(*o.definition, o.matrix, o.ratio, p, slice, fillsOnly);
}

bool HitTester::hitsSlicedShape(const Definition& d, const Matrix& placed, std::uint16_t ratio,
                                HitPoint p, const SliceWarp& slice, bool fillsOnly) {
    ShapeHitOptions options;
    options.strokes = !fillsOnly;
    options.minStrokeWidth = kMinStrokeTwips;
    options.slice = &slice;
    options.placed = placed;
    // Strokes keep the width they have in the clip unscaled (the shape's own scale applies).
    options.strokeScale = stretchOf(placed);
    const HitPoint at{p.x * slice.scaleX(), p.y * slice.scaleY()};
    if (const auto* shape = std::get_if<ShapeDefinition>(&d))
        return shapeContains(*shape, at, options, budget_);
    if (const auto* morph = std::get_if<MorphShapeDefinition>(&d))
        return morphContains(*morph, ratio, at, options, budget_);
    return false;
}

bool HitTester::hitsButtonArea(const ButtonDefinition& button, HitPoint local, int nesting,
                               const SliceWarp* slice) {
    if (nesting > kMaxHitNesting) return false;
    const Movie* movie = scope_ ? &scope_->movie() : context_.movie;
    for (const ButtonRecord& r : button.records) {
        if (!(r.states & ButtonRecord::kHitTest)) continue;
        if (!budget_.spend(1)) return false;
        // A sliced button's shapes are hit where its warp draws them.
        if (const Definition* d = slice && movie ? movie->dictionary.find(r.characterId) : nullptr;
            d && isShapeDefinition(*d)) {
            if (hitsSlicedShape(*d, r.matrix, 0, local, *slice, false)) return true;
            continue;
        }
        const auto inside = inverseMap(r.matrix, local);
        if (inside && hitsCharacter(r.characterId, *inside, nesting + 1)) return true;
    }
    return false;
}

bool HitTester::hitsCharacter(std::uint16_t id, HitPoint local, int nesting) {
    // Characters of the movie the instance belongs to (the first one, or one loaded).
    const Movie* movie = scope_ ? &scope_->movie() : context_.movie;
    if (nesting > kMaxHitNesting || !movie) return false;
    const Definition* d = movie->dictionary.find(id);
    if (!d) return false;
    ShapeHitOptions options;
    options.minStrokeWidth = kMinStrokeTwips;
    if (const auto* shape = std::get_if<ShapeDefinition>(d))
        return shapeContains(*shape, local, options, budget_);
    if (const auto* morph = std::get_if<MorphShapeDefinition>(d))
        return morphContains(*morph, 0, local, options, budget_);
    if (const auto* button = std::get_if<ButtonDefinition>(d))
        return hitsButtonArea(*button, local, nesting);
    if (const auto* sprite = std::get_if<SpriteDefinition>(d)) {
        if (sprite->timeline.frames.empty()) return false;
        // What the sprite shows on its first frame; its masks are not looked into.
        const std::uint64_t serial = scope_ ? scope_->movieSerial() : 0;
        for (const auto& [depth, placement] : context_.spriteIndex(serial, *sprite).tableAt(0)) {
            if (placement.clipDepth > 0 || (!placement.visible && !hiddenToo_)) continue;
            if (!budget_.spend(1)) return false;
            const auto inside = inverseMap(placement.matrix, local);
            if (inside && hitsCharacter(placement.characterId, *inside, nesting + 1)) return true;
        }
        return false;
    }
    if (const auto* text = std::get_if<TextDefinition>(d)) return contains(text->bounds, local);
    if (const auto* field = std::get_if<EditTextDefinition>(d))
        return contains(field->bounds, local);
    if (const auto* bitmap = std::get_if<BitmapDefinition>(d))
        return insideBox(0, 0, bitmap->width * 20.0, bitmap->height * 20.0, local);
    if (const auto* video = std::get_if<VideoStreamDefinition>(d))
        return insideBox(0, 0, video->width * 20.0, video->height * 20.0, local);
    return false;
}

bool HitTester::takes(const DisplayObject& o, HitPoint local, HitPoint stage, const Active& active,
                      int nesting) {
    // A hit area takes the pointer wherever it is on stage, shown or not.
    if (const DisplayObject* area = active.hitArea ? active.hitArea(o) : nullptr)
        return area != &o && hitsAt(*area, stage, false);
    if (const auto* button = o.as<ButtonDefinition>()) {
        scope_ = o.parent() ? o.parent()->clip() : nullptr;
        const std::optional<SliceWarp> warp = SliceWarp::of(o);
        return hitsButtonArea(*button, local, nesting, warp ? &*warp : nullptr);
    }
    return hitsObject(o, local, false, nesting);
}

DisplayObject* HitTester::topmostIn(const DisplayList& list, HitPoint p, HitPoint stage,
                                    const Active& active, int nesting, const SliceWarp* slice) {
    if (nesting > kMaxHitNesting || list.empty()) return nullptr;
    ListMasks masks(list, budget_);
    for (auto it = list.end(); it != list.begin();) {
        const DisplayObject& child = *--it;
        if (child.clipDepth > 0 || !child.visible || &child == active.skip) continue;
        const auto local = inverseMap(child.matrix, p);
        if (!local) continue;
        DisplayObject* found = nullptr;
        if (active.takesPointer(child)) {
            const bool hit = slice && isSliced(child)
                                 ? hitsSliced(child, p, *slice, false)
                                 : takes(child, *local, stage, active, nesting + 1);
            if (hit) found = const_cast<DisplayObject*>(&child);
        } else if (const DisplayList* children = child.children(); children && !child.isButton()) {
            if (const auto content = intoContent(child, *local)) {
                const std::optional<SliceWarp> inner = SliceWarp::of(child);
                const SliceWarp* warp = inner ? &*inner : nullptr;
                found = topmostIn(*children, *content, stage, active, nesting + 1, warp);
                if (!found && active.drawings) {
                    ShapeHitOptions options;
                    options.minStrokeWidth = kMinStrokeTwips;
                    if (hitsDrawing(child, *content, options, warp))
                        found = const_cast<DisplayObject*>(&child);
                }
            }
        }
        if (!found) continue;
        if (masks.any() && !masks.shows(child, [&](const DisplayObject& m) {
                const auto inMask = inverseMap(m.matrix, p);
                return inMask && hitsObject(m, *inMask, true, nesting + 1);
            }))
            continue;
        return found;
    }
    return nullptr;
}

DisplayObject* HitTester::topmostActive(const DisplayList& levels, HitPoint stage,
                                        const Active& active) {
    return topmostIn(levels, stage, stage, active, 0);
}

DisplayObject* HitTester::topmostShown(const DisplayList& levels, HitPoint stage,
                                       const DisplayObject* skip) {
    Active shown{
        [](const DisplayObject& o) { return o.isButton() || !o.children(); }, {}, skip, true};
    return topmostIn(levels, stage, stage, shown, 0);
}

}  // namespace swf
