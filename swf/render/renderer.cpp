#include "swf/render/renderer.h"

#include <QImage>
#include <QPaintDevice>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <optional>
#include <variant>

#include "swf/format/movie.h"
#include "swf/player/drawn_extent.h"
#include "swf/player/movie_clip.h"
#include "swf/player/player.h"
#include "swf/player/text_field.h"
#include "swf/render/blend_modes.h"
#include "swf/render/character_cache.h"
#include "swf/render/display_bounds.h"
#include "swf/render/draw_budget.h"
#include "swf/render/drawing_cache.h"
#include "swf/render/filter_layer.h"
#include "swf/render/focus_rect.h"
#include "swf/render/image_painter.h"
#include "swf/render/nine_slice.h"
#include "swf/render/pool_thread.h"
#include "swf/render/text_drawing.h"
#include "swf/render/video_drawing.h"

namespace swf {

using namespace render;

namespace {

// Sprites nested deeper than this are not drawn; the player bounds nesting too, this keeps a
// display list built by other means from recursing without end.
constexpr int kMaxDrawNesting = 64;
// Masks in force at once in one display list; deeper ones are left out and counted, which
// bounds what re-applying the masks after one ends in the middle can cost.
constexpr std::size_t kMaxMasksInForce = 64;
// Each layer holds an image while the objects inside it draw; past this many open at once,
// blend modes and filters are left out rather than memory run out.
constexpr int kMaxOpenLayers = 8;
// A scrolled clip's mask is cut to its rectangle by intersecting paths, which grows faster
// than their edges: past this many it is not cut (and hides what it masks).
constexpr int kMaxCutMaskElements = 20000;

struct DrawState {
    QTransform matrix;  // the list's twips to device pixels
    render::ColorTransform colorTransform;
    bool inLayer = false;  // drawing into a layer of a parent's own
    int layers = 0;        // layers open around this list
    int nesting = 0;
    // The nine-slice warp of the clip whose list this is (for the objects in it), and of the
    // clip this object sits in with that clip's matrix (for the object itself).
    const NineSlice* listSlice = nullptr;
    const NineSlice* slice = nullptr;
    QTransform sliceMatrix;
    // Device pixels per twip of the sliced clip's parent, which measures strokes there.
    double listLineScale = 0, lineScale = 0;
};

}  // namespace

// What the renderer builds from one movie's definitions. Movies loaded into clips and levels
// have their own dictionaries, so each gets its own.
struct MovieParts {
    MovieParts(const Movie& m, RenderWarnings& warnings)
        : cache(m, warnings), drawings(cache, warnings), text(m), video(m, warnings) {}
    CharacterCache cache;
    DrawingCache drawings;
    TextDrawing text;
    VideoDrawing video;
    bool drawn = false;  // met in the picture being drawn
};

struct Renderer::Impl {
    explicit Impl(const Movie& m) : main(m, warnings) {}

    RenderWarnings warnings;
    MovieParts main;
    std::map<std::uint64_t, std::unique_ptr<MovieParts>> loaded;  // by the player's movie serial
    MovieParts* parts = &main;
    std::function<void()> videoReady;
    const video::AttachedVideos* attachedVideo = nullptr;
    Quality quality = Quality::High;
    double stageScale = 1.0 / 20;
    QTransform view;                    // stage twips to device pixels, for masks set by scripts
    std::int64_t filterBudgetLeft = 0;  // shared by the filters of one picture
    // The device pixels being drawn again, when not all: what lies wholly outside is left out.
    std::optional<QRectF> redrawArea;
    QImage scratch;  // where drawArea draws before copying the area out (device-sized, kept)
    DrawnExtents extents;
    DrawBudget budget;  // the picture's drawing work (draw_budget.h)

    // Spends `units` for drawing `o`; false (counted) when the picture cannot afford it.
    bool afford(const DisplayObject& o, std::int64_t units) {
        if (budget.spend(units)) return true;
        warnings.add("objects left out: the picture's drawing budget was spent", o.characterId);
        return false;
    }
    // The pixels `twips` covers on the painter's device under `matrix`.
    static std::int64_t pixelsOf(const QPainter& painter, const QTransform& matrix,
                                 const QRectF& twips) {
        const QRect device(0, 0, painter.device()->width(), painter.device()->height());
        return devicePixels(matrix.mapRect(twips), device);
    }

    PaintContext paintContext(const DrawState& s) const {
        return {quality, s.colorTransform, stageScale, s.slice ? s.lineScale : 0};
    }

    DrawState childState(const DisplayObject& o, const DrawState& parent) const {
        DrawState s;
        s.matrix = toQTransform(o.matrix) * parent.matrix;
        s.colorTransform = parent.colorTransform.after(toColorTransform(o.colorTransform));
        s.inLayer = parent.inLayer;
        s.layers = parent.layers;
        s.nesting = parent.nesting + 1;
        s.slice = parent.listSlice;
        s.sliceMatrix = parent.matrix;
        s.lineScale = parent.listLineScale;
        return s;
    }

    bool missesArea(const DisplayObject& o, const DrawState& own);
    void drawList(QPainter& painter, const DisplayList& list, const DrawState& state);
    void drawObject(QPainter& painter, const DisplayObject& o, const DrawState& parent);
    void drawUnmasked(QPainter& painter, const DisplayObject& o, const DrawState& parent);
    void drawContent(QPainter& painter, const DisplayObject& o, const DrawState& own);
    void drawLayered(QPainter& painter, const DisplayObject& o, const DrawState& own,
                     const std::vector<LayerFilter>& filters);
    void addMaskPath(QPainterPath& out, const DisplayObject& o, const DrawState& own);

    // While a clip holding a loaded movie draws, its characters come from that movie.
    class EnterMovie {
      public:
        EnterMovie(Impl& impl, const DisplayObject& o) : impl_(impl), saved_(impl.parts) {
            const MovieClip* clip = o.clip();
            if (clip && clip->holdsLoadedMovie()) impl.parts = &impl.partsFor(*clip);
        }
        ~EnterMovie() { impl_.parts = saved_; }
        EnterMovie(const EnterMovie&) = delete;
        EnterMovie& operator=(const EnterMovie&) = delete;

      private:
        Impl& impl_;
        MovieParts* saved_;
    };
    MovieParts& partsFor(const MovieClip& clip) {
        std::unique_ptr<MovieParts>& slot = loaded[clip.movieSerial()];
        if (!slot) {
            slot = std::make_unique<MovieParts>(clip.movie(), warnings);
            if (videoReady) slot->video.decodeInBackground(videoReady);
            slot->video.showAttached(attachedVideo);
        }
        slot->drawn = true;
        return *slot;
    }
    template <class F>
    void forEachParts(F f) {
        f(main);
        for (auto& [serial, p] : loaded) f(*p);
    }
};

// True when what the instance draws itself lies wholly outside the area being drawn again.
// Clips go on to their children; inside a layer everything draws, since a filter can carry any
// of it into the area.
bool Renderer::Impl::missesArea(const DisplayObject& o, const DrawState& own) {
    if (!redrawArea || own.inLayer || own.slice || !o.definition) return false;
    DrawnExtent extent = extents.of(*o.definition);
    // A live field draws inside the bounds it has now, its border on them.
    if (const TextField* field = o.textField()) extent.box = Box::of(field->bounds()).grown(40);
    if (extent.kind != DrawnExtent::Kind::Own) return false;
    if (extent.box.empty) return true;
    const QRectF box(extent.box.x0, extent.box.y0, extent.box.x1 - extent.box.x0,
                     extent.box.y1 - extent.box.y0);
    Matrix linear;
    linear.scaleX = own.matrix.m11();
    linear.rotateSkew0 = own.matrix.m12();
    linear.rotateSkew1 = own.matrix.m21();
    linear.scaleY = own.matrix.m22();
    // Two pixels more for anti-aliasing and for strokes never drawn thinner than a pixel.
    const double reach =
        extent.scaledHalfLine * stretchOf(linear) + extent.fixedHalfLine * stageScale + 2;
    const QRectF device = own.matrix.mapRect(box).adjusted(-reach, -reach, reach, reach);
    return !device.intersects(*redrawArea);
}

void Renderer::Impl::drawList(QPainter& painter, const DisplayList& list, const DrawState& state) {
    // Clip layers: each masks the depths above it up to its clip depth. Each mask in force is
    // one saved painter state with its clip intersected in, so nested masks (the usual kind,
    // ending in the reverse order of their start) come and go at the cost of one clip each;
    // only a mask ending under others makes those others be applied again.
    struct Mask {
        int clipDepth;
        QPainterPath path;  // device pixels
    };
    std::vector<Mask> masks;
    int emptyMasks = 0;  // masks in force that show nothing
    auto push = [&](Mask m) {
        // Clipping to a path rasterizes it over the device: a mask that cannot be afforded
        // shows nothing, rather than what it should hide.
        if (!m.path.isEmpty() &&
            !budget.spend(kObjectCost + m.path.elementCount() * kPathElementCost +
                          devicePixels(m.path.boundingRect(), QRect(0, 0, painter.device()->width(),
                                                                    painter.device()->height())))) {
            warnings.add("masks that the drawing budget could not afford hide what they mask");
            m.path = QPainterPath();
        }
        painter.save();
        painter.resetTransform();
        painter.setClipPath(m.path, Qt::IntersectClip);
        emptyMasks += m.path.isEmpty();
        masks.push_back(std::move(m));
    };
    auto popTo = [&](std::size_t count) {
        for (; masks.size() > count; masks.pop_back()) {
            emptyMasks -= masks.back().path.isEmpty();
            painter.restore();
        }
    };
    painter.save();  // what drawing the list changes in the painter ends with it
    for (const DisplayObject& o : list) {
        auto ended = [&](const Mask& m) { return m.clipDepth < o.depth; };
        const auto first = std::find_if(masks.begin(), masks.end(), ended);
        if (first != masks.end()) {
            std::vector<Mask> kept;
            std::copy_if(first, masks.end(), std::back_inserter(kept),
                         [&](const Mask& m) { return !ended(m); });
            popTo(std::size_t(first - masks.begin()));
            for (Mask& m : kept) push(std::move(m));
        }
        if (o.clipDepth > 0) {
            if (masks.size() >= kMaxMasksInForce) {
                warnings.add("masks nested too deep not applied", o.id);
                continue;
            }
            Mask m{o.clipDepth, {}};
            m.path.setFillRule(Qt::WindingFill);
            if (state.nesting < kMaxDrawNesting) addMaskPath(m.path, o, childState(o, state));
            push(std::move(m));
            continue;
        }
        if (emptyMasks == 0) drawObject(painter, o, state);
    }
    popTo(0);
    painter.restore();
}

void Renderer::Impl::drawObject(QPainter& painter, const DisplayObject& o,
                                const DrawState& parent) {
    // A mask set by a script shows only through what it masks.
    if (o.isScriptMask()) return;
    const DisplayObject* mask = o.scriptMask();
    if (!mask) {
        drawUnmasked(painter, o, parent);
        return;
    }
    // The mask's fills where the mask is on stage, through its own parents.
    DrawState at;
    at.matrix = toQTransform(mask->matrix);
    int guard = 0;
    for (const DisplayObject* p = mask->parent(); p && guard < kMaxDrawNesting;
         p = p->parent(), ++guard)
        at.matrix = at.matrix * toQTransform(p->matrix);
    at.matrix = at.matrix * view;
    QPainterPath clip;
    clip.setFillRule(Qt::WindingFill);
    addMaskPath(clip, *mask, at);
    if (clip.isEmpty()) return;
    painter.save();
    painter.resetTransform();
    painter.setClipPath(clip, Qt::IntersectClip);
    drawUnmasked(painter, o, parent);
    painter.restore();
}

void Renderer::Impl::drawUnmasked(QPainter& painter, const DisplayObject& o,
                                  const DrawState& parent) {
    if (!o.visible || parent.nesting >= kMaxDrawNesting) return;
    const int blend = int(o.blendMode);
    // Alpha and erase only act on a parent's layer; on the stage they leave nothing to see.
    if (actsOnParentLayer(blend) && !parent.inLayer) return;
    const DrawState own = childState(o, parent);
    const std::vector<LayerFilter> filters = layerFilters(o.filters, stageScale * 20, warnings);
    if ((needsLayer(blend) || !filters.empty()) && own.layers >= kMaxOpenLayers) {
        warnings.add("layers nested too deep to blend or filter", o.id);
        if (!missesArea(o, own)) drawContent(painter, o, own);
    } else if (needsLayer(blend) || !filters.empty()) {
        drawLayered(painter, o, own, filters);
    } else if (!missesArea(o, own)) {
        drawContent(painter, o, own);
    }
}

void Renderer::Impl::drawLayered(QPainter& painter, const DisplayObject& o, const DrawState& own,
                                 const std::vector<LayerFilter>& filters) {
    const QRect device(0, 0, painter.device()->width(), painter.device()->height());
    const int margin = filtersMargin(filters, device.size());
    // Bounds can reach the ends of the coordinate range: widened and clamped to the device
    // (and the margin the filters need around it) in floating point, then made integers.
    const QRectF bounds =
        own.matrix.mapRect(localBounds(o, parts->cache)).adjusted(-margin, -margin, margin, margin);
    const QRect area = deviceRect(bounds, device.adjusted(-margin, -margin, margin, margin));
    if (area.isEmpty()) return;
    const std::int64_t pixels = std::int64_t(area.width()) * area.height();
    if (pixels > kMaxLayerPixels) {
        warnings.add("layer too large, not drawn", o.id);
        return;
    }
    // Clearing the layer and composing it back.
    if (!afford(o, kObjectCost + 2 * pixels)) return;
    if (redrawArea && !own.inLayer && !QRectF(area).intersects(*redrawArea)) {
        // Left out, but its filters still spend what they would of the picture's budget, so
        // that those after it draw as in a whole picture.
        RenderWarnings unused;
        affordableFilters(filters, pixels, filterBudgetLeft, unused);
        return;
    }
    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull()) return;  // no memory for it: leave the object out
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        DrawState shifted = own;
        shifted.matrix = own.matrix * QTransform::fromTranslate(-area.left(), -area.top());
        shifted.sliceMatrix =
            own.sliceMatrix * QTransform::fromTranslate(-area.left(), -area.top());
        shifted.inLayer = true;
        shifted.layers = own.layers + 1;
        drawContent(p, o, shifted);
    }
    const QPointF corner = bounds.topLeft() + QPointF(margin, margin) - QPointF(area.topLeft());
    for (const LayerFilter& f :
         placedFilters(affordableFilters(filters, pixels, filterBudgetLeft, warnings), corner))
        layer = applyLayerFilter(layer, f);
    if (!composeLayer(painter, layer, area.topLeft(), int(o.blendMode)))
        warnings.add("blend mode not drawn", std::uint64_t(o.blendMode));
}

void Renderer::Impl::drawContent(QPainter& painter, const DisplayObject& o, const DrawState& own) {
    const Definition* d = o.definition;
    if (!d) return;
    if (std::holds_alternative<ShapeDefinition>(*d) ||
        std::holds_alternative<MorphShapeDefinition>(*d)) {
        const auto* shape = std::get_if<ShapeDefinition>(d);
        const PreparedShape& prepared =
            shape ? parts->cache.shape(*shape)
                  : parts->cache.morph(std::get<MorphShapeDefinition>(*d), o.ratio);
        if (prepared.tooComplex) {
            warnings.add("shapes with too many edges not drawn", o.characterId);
            return;
        }
        const QRectF reach = prepared.bounds.adjusted(-prepared.lineReach, -prepared.lineReach,
                                                      prepared.lineReach, prepared.lineReach);
        if (!afford(o, kObjectCost + prepared.pathElements * kPathElementCost +
                           pixelsOf(painter, own.matrix, reach) * prepared.pixelCost +
                           kTintPixelCost * pixelsToTint(prepared, own.colorTransform)))
            return;
        if (own.slice) {
            painter.setWorldTransform(own.sliceMatrix);
            paintShape(painter, own.slice->map(prepared, toQTransform(o.matrix)),
                       paintContext(own));
        } else {
            painter.setWorldTransform(own.matrix);
            paintShape(painter, prepared, paintContext(own));
        }
    } else if (std::holds_alternative<SpriteDefinition>(*d) ||
               std::holds_alternative<ButtonDefinition>(*d)) {
        if (!afford(o, kObjectCost)) return;
        std::optional<NineSlice> slice;
        if (const std::optional<SliceWarp> warp = SliceWarp::of(o)) slice.emplace(*warp);
        // Strokes in the clip keep the width its parent gives them: its scale taken out of
        // the device's (never zero, which would leave them to the painter's transform).
        const double clipArea = std::abs(toQTransform(o.matrix).determinant());
        const double sliceLineScale =
            slice && clipArea > 0
                ? std::max(1e-9, std::sqrt(std::abs(own.matrix.determinant()) / clipArea))
                : 0;
        // scrollRect: the content moved so the rectangle's corner is at the clip's origin,
        // and cut to the rectangle.
        DrawState inside = own;
        std::optional<QPainterPath> cut;
        if (const std::optional<Rect>& scroll = o.scrollRect()) {
            cut.emplace();
            cut->addRect(QRectF(0, 0, scroll->width(), scroll->height()));
            *cut = own.matrix.map(*cut);
            inside.matrix = QTransform::fromTranslate(-scroll->xMin, -scroll->yMin) * own.matrix;
            painter.save();
            painter.resetTransform();
            painter.setClipPath(*cut, Qt::IntersectClip);
        }
        // opaqueBackground fills the clip's bounds behind everything in it.
        if (const std::optional<Rgba>& background = o.opaqueBackground()) {
            const QRectF bounds = localBounds(o, parts->cache);
            if (!bounds.isEmpty()) {
                painter.setWorldTransform(own.matrix);
                painter.fillRect(bounds, own.colorTransform.apply(toQColor(*background)));
            }
        }
        // What scripts drew lies under the children.
        if (const Drawing* drawing = o.drawing(); drawing && !drawing->empty()) {
            painter.setWorldTransform(inside.matrix);
            const PreparedShape& shape = parts->drawings.shape(o, *drawing);
            if (slice) {
                PaintContext context = paintContext(own);
                context.lineScale = sliceLineScale;
                paintShape(painter, slice->map(shape, QTransform()), context);
            } else {
                paintShape(painter, shape, paintContext(own));
            }
        }
        if (const DisplayList* children = o.children()) {
            EnterMovie movie(*this, o);
            inside.listSlice = slice ? &*slice : nullptr;
            inside.listLineScale = sliceLineScale;
            drawList(painter, *children, inside);
        }
        if (cut) painter.restore();
    } else if (const auto* staticText = std::get_if<TextDefinition>(d)) {
        if (!afford(o,
                    kObjectCost + 2 * pixelsOf(painter, own.matrix, localBounds(o, parts->cache))))
            return;
        painter.setWorldTransform(own.matrix);
        if (!parts->text.drawStaticText(painter, *staticText, paintContext(own)))
            warnings.add("static text not drawn", staticText->id);
    } else if (const auto* field = std::get_if<EditTextDefinition>(d)) {
        if (!afford(o,
                    kObjectCost + 2 * pixelsOf(painter, own.matrix, localBounds(o, parts->cache))))
            return;
        painter.setWorldTransform(own.matrix);
        if (!parts->text.drawEditText(painter, *field, o, paintContext(own)))
            warnings.add("edit text not drawn", field->id);
        // The clips showing the images of its HTML, placed where the text left them room.
        if (const DisplayList* images = o.children()) {
            EnterMovie movie(*this, o);
            drawList(painter, *images, own);
        }
    } else if (const BitmapSurface* attached = o.attachedBitmap()) {
        // A script's bitmap, shown live: its pixels are Qt's premultiplied layout already.
        if (attached->disposed()) return;
        const QImage image(reinterpret_cast<const uchar*>(attached->pixels()), attached->width(),
                           attached->height(), attached->width() * 4,
                           QImage::Format_ARGB32_Premultiplied);
        const std::int64_t tint = own.colorTransform.onlyScalesAlpha()
                                      ? 0
                                      : kTintPixelCost * image.width() * image.height();
        if (afford(o, kObjectCost + tint +
                          kBitmapPixelCost *
                              pixelsOf(painter, own.matrix, localBounds(o, parts->cache))))
            paintImage(painter, image, QTransform::fromScale(20, 20) * own.matrix,
                       own.colorTransform, o.smoothsAttachedBitmap() && quality != Quality::Low);
    } else if (const auto* bitmap = std::get_if<BitmapDefinition>(d)) {
        // A bitmap placed on its own shows one pixel per 20 twips.
        const QImage* image = parts->cache.bitmap(bitmap->id);
        const std::int64_t tint = own.colorTransform.onlyScalesAlpha() || !image
                                      ? 0
                                      : kTintPixelCost * image->width() * image->height();
        if (image && afford(o, kObjectCost + tint +
                                   kBitmapPixelCost *
                                       pixelsOf(painter, own.matrix, localBounds(o, parts->cache))))
            paintImage(painter, *image, QTransform::fromScale(20, 20) * own.matrix,
                       own.colorTransform, smoothsBitmaps(quality));
    } else if (const auto* stream = std::get_if<VideoStreamDefinition>(d)) {
        parts->video.draw(painter, o, *stream, own.matrix, paintContext(own));
    }
}

void Renderer::Impl::addMaskPath(QPainterPath& out, const DisplayObject& o, const DrawState& own) {
    const Definition* d = o.definition;
    if (!d || own.nesting >= kMaxDrawNesting) return;
    // Mask paths are built in full before they are charged as a clip (drawList): each piece
    // is charged as it is added, so that a mask of many parts cannot cost without bound.
    if (!afford(o, kObjectCost)) return;
    auto addShape = [&](QPainterPath& to, const PreparedShape& shape, const QTransform& matrix) {
        if (shape.tooComplex) {
            warnings.add("shapes with too many edges not drawn", o.characterId);
            return;
        }
        if (!afford(o, shape.pathElements * kPathElementCost)) return;
        for (const PreparedItem& item : shape.items)
            if (!item.stroke) to.addPath(matrix.map(item.path));
    };
    // A shape in a nine-sliced clip masks where the clip's warp draws it.
    auto addPlaced = [&](const PreparedShape& shape) {
        if (own.slice)
            addShape(out, own.slice->map(shape, toQTransform(o.matrix)), own.sliceMatrix);
        else
            addShape(out, shape, own.matrix);
    };
    if (const auto* shape = std::get_if<ShapeDefinition>(d)) {
        addPlaced(parts->cache.shape(*shape));
    } else if (const auto* morph = std::get_if<MorphShapeDefinition>(d)) {
        addPlaced(parts->cache.morph(*morph, o.ratio));
    } else if (const DisplayList* children = o.children()) {
        EnterMovie movie(*this, o);
        DrawState inside = own;
        const std::optional<Rect>& scroll = o.scrollRect();
        if (scroll)
            inside.matrix = QTransform::fromTranslate(-scroll->xMin, -scroll->yMin) * own.matrix;
        std::optional<NineSlice> slice;
        if (const std::optional<SliceWarp> warp = SliceWarp::of(o)) slice.emplace(*warp);
        inside.listSlice = slice ? &*slice : nullptr;
        // A scrolled clip masks only with what shows inside its rectangle: its content is
        // gathered apart and cut to it.
        QPainterPath content;
        content.setFillRule(Qt::WindingFill);
        QPainterPath& to = scroll ? content : out;
        if (const Drawing* drawing = o.drawing(); drawing && !drawing->empty()) {
            const PreparedShape& drawn = parts->drawings.shape(o, *drawing);
            if (slice)
                addShape(to, slice->map(drawn, QTransform()), inside.matrix);
            else
                addShape(to, drawn, inside.matrix);
        }
        for (const DisplayObject& child : *children)
            if (child.clipDepth == 0 && child.visible)
                addMaskPath(to, child, childState(child, inside));
        if (scroll && !content.isEmpty()) {
            QPainterPath rectangle;
            rectangle.addRect(QRectF(0, 0, scroll->width(), scroll->height()));
            rectangle = own.matrix.map(rectangle);
            // Cutting costs by the edges of both; past the budget the mask shows nothing
            // rather than what lies outside the rectangle.
            if (content.elementCount() > kMaxCutMaskElements ||
                !afford(o, content.elementCount() * kPathElementCost)) {
                warnings.add("scrolled masks too complex to cut hide what they mask", o.id);
                return;
            }
            out.addPath(content.intersected(rectangle));
        }
    } else if (const auto* staticText = std::get_if<TextDefinition>(d)) {
        out.addPath(own.matrix.map(parts->text.staticTextOutline(*staticText)));
    } else if (const auto* field = std::get_if<EditTextDefinition>(d)) {
        out.addPath(own.matrix.map(parts->text.editTextOutline(*field, o)));
    } else {
        // Bitmaps mask by their bounds.
        const QRectF bounds = localBounds(o, parts->cache);
        if (!bounds.isEmpty()) {
            QPainterPath box;
            box.addRect(bounds);
            out.addPath(own.matrix.map(box));
        }
        warnings.add("mask drawn as its bounding box", o.characterId);
    }
}

Renderer::Renderer(const Movie& movie) : impl_(std::make_unique<Impl>(movie)) {}
Renderer::~Renderer() = default;

void Renderer::draw(QPainter& painter, const Player& player, const QTransform& view,
                    Quality quality) {
    painter.save();
    painter.resetTransform();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(0, 0, painter.device()->width(), painter.device()->height()),
                     toQColor(player.backgroundColor()));
    painter.restore();
    for (auto& [serial, p] : impl_->loaded) p->drawn = false;
    drawDisplayList(painter, player.levels(), view, quality);
    render::drawFocusRect(painter, player, view);
    // A loaded movie that has left the stage takes what was built from it along.
    std::erase_if(impl_->loaded, [](const auto& entry) { return !entry.second->drawn; });
}

void Renderer::drawArea(QPainter& painter, const Player& player, const QTransform& view,
                        Quality quality, const QRect& area) {
    const QSize device(painter.device()->width(), painter.device()->height());
    const QRect target = area.intersected(QRect(QPoint(0, 0), device));
    if (target.isEmpty()) return;
    // Qt steps a gradient's colours and a transformed bitmap's pixels along each span from
    // where the span starts, so a span cut short on the left comes out a level or two off.
    // The instances reaching into the area are drawn on a picture of the device's size with
    // their spans starting where a whole drawing starts them (clipped only to the area's rows
    // and right edge), and only the area is copied over: what lands left of it there is
    // never shown.
    QImage& scratch = impl_->scratch;
    if (scratch.size() != device) scratch = QImage(device, QImage::Format_ARGB32_Premultiplied);
    if (scratch.isNull()) return;  // no memory for it: the area keeps what it showed
    {
        QPainter p(&scratch);
        p.setClipRect(QRect(0, target.top(), target.right() + 1, target.height()));
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(target, toQColor(player.backgroundColor()));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        impl_->redrawArea = QRectF(target);
        try {
            drawDisplayList(p, player.levels(), view, quality);
            render::drawFocusRect(p, player, view);
        } catch (...) {
            impl_->redrawArea.reset();
            throw;
        }
        impl_->redrawArea.reset();
    }
    painter.save();
    painter.resetTransform();
    painter.setClipRect(target);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(target.topLeft(), scratch, target);
    painter.restore();
}

void Renderer::drawDisplayList(QPainter& painter, const DisplayList& list, const QTransform& view,
                               Quality quality) {
    impl_->quality = quality;
    impl_->stageScale = std::sqrt(std::abs(view.determinant()));
    const QSize device(painter.device()->width(), painter.device()->height());
    impl_->filterBudgetLeft = filterBudget(device);
    impl_->budget = DrawBudget(DrawBudget::forDevice(device));
    DrawState root;
    root.matrix = view;
    impl_->view = view;
    painter.save();
    auto drawAll = [&] { impl_->drawList(painter, list, root); };
    // Only images: a widget's painter stays on its own thread.
    if (painter.device()->devType() == QInternal::Image)
        runOnPoolThread(drawAll);
    else
        drawAll();
    painter.restore();
    impl_->forEachParts([](MovieParts& p) {
        p.video.endPicture();
        p.drawings.endPicture();
        if (p.cache.bitmapBytes() > CharacterCache::kBitmapBytesKept) {
            p.cache.clear();
            p.drawings.clear();
        }
    });
}

void Renderer::drawInstanceContent(QPainter& painter, const DisplayObject& instance,
                                   const QTransform& matrix,
                                   const render::ColorTransform& colorTransform, Quality quality) {
    impl_->quality = quality;
    impl_->stageScale = std::sqrt(std::abs(matrix.determinant()));
    const QSize device(painter.device()->width(), painter.device()->height());
    impl_->filterBudgetLeft = filterBudget(device);
    impl_->budget = DrawBudget(DrawBudget::forDevice(device));
    impl_->view = matrix;
    DrawState root;
    root.matrix = matrix;
    root.colorTransform = colorTransform;
    // Inside a loaded movie, its characters come from that movie's dictionary.
    MovieParts* saved = impl_->parts;
    int guard = 0;
    for (const DisplayObject* p = &instance; p && guard < kMaxDrawNesting;
         p = p->parent(), ++guard) {
        const MovieClip* clip = p->clip();
        if (clip && clip->holdsLoadedMovie()) {
            impl_->parts = &impl_->partsFor(*clip);
            break;
        }
    }
    painter.save();
    runOnPoolThread([&] { impl_->drawContent(painter, instance, root); });
    painter.restore();
    impl_->parts = saved;
}

render::RenderWarnings& Renderer::warningsToAdd() {
    return impl_->warnings;
}

const QImage* Renderer::movieBitmap(std::uint16_t id) {
    return impl_->main.cache.bitmap(id);
}

QTransform Renderer::showAll(const Rect& stage, QSize device) {
    const double w = std::max(1, stage.width()), h = std::max(1, stage.height());
    const double scale = std::min(device.width() / w, device.height() / h);
    const double dx = (device.width() - w * scale) / 2, dy = (device.height() - h * scale) / 2;
    return QTransform::fromTranslate(-stage.xMin, -stage.yMin) *
           QTransform::fromScale(scale, scale) * QTransform::fromTranslate(dx, dy);
}

QTransform Renderer::actualSize(const Rect& stage) {
    return QTransform::fromTranslate(-stage.xMin, -stage.yMin) *
           QTransform::fromScale(1.0 / 20, 1.0 / 20);
}

void Renderer::showAttachedVideo(const video::AttachedVideos* attached) {
    impl_->attachedVideo = attached;
    impl_->forEachParts([&](MovieParts& p) { p.video.showAttached(attached); });
}

void Renderer::decodeVideoInBackground(std::function<void()> ready) {
    impl_->videoReady = ready;
    impl_->forEachParts([&](MovieParts& p) { p.video.decodeInBackground(ready); });
}

const RenderWarnings& Renderer::warnings() const {
    return impl_->warnings;
}

}  // namespace swf
