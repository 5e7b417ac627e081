/*
 * Draws a list of Qt paths and brushes with Cairo, and is compiled only when QUELMAR_BENCH_CAIRO
 * is defined. The constructor converts each item to Cairo's own path and pattern, so draw() spends
 * its time on drawing, not conversion. Those objects live until the destructor and are only read
 * by draw(), which can therefore be repeated.
 */
#include "cairo_scene.h"

#ifdef QUELMAR_BENCH_CAIRO

#include <cairo.h>

#include <QGradient>

namespace bench {

namespace {

cairo_matrix_t toCairo(const QTransform& t) {
    cairo_matrix_t m;
    // Both libraries list the coefficients in the same order, so they pass straight across: m12 is
    // the share of x in the new y, Cairo's yx.
    cairo_matrix_init(&m, t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy());
    return m;
}

// A Qt gradient brush as a Cairo pattern in the same coordinates.
cairo_pattern_t* patternFor(const QBrush& brush) {
    // Null for a brush that is not a gradient, which then becomes its plain colour. The caller
    // owns the returned pattern and must destroy it.
    const QGradient* g = brush.gradient();
    if (!g) {
        const QColor c = brush.color();
        return cairo_pattern_create_rgba(c.redF(), c.greenF(), c.blueF(), c.alphaF());
    }
    cairo_pattern_t* p = nullptr;
    if (g->type() == QGradient::LinearGradient) {
        const auto* l = static_cast<const QLinearGradient*>(g);
        p = cairo_pattern_create_linear(l->start().x(), l->start().y(), l->finalStop().x(),
                                        l->finalStop().y());
    } else {
        // Whatever is not linear is cast to radial, so a conical gradient must not be passed in.
        // The inner circle has radius 0 at the focal point, where the first stop sits.
        const auto* r = static_cast<const QRadialGradient*>(g);
        p = cairo_pattern_create_radial(r->focalPoint().x(), r->focalPoint().y(), 0,
                                        r->center().x(), r->center().y(), r->radius());
    }
    for (const auto& [at, c] : g->stops())
        cairo_pattern_add_color_stop_rgba(p, at, c.redF(), c.greenF(), c.blueF(), c.alphaF());
    cairo_pattern_set_extend(p, g->spread() == QGradient::ReflectSpread  ? CAIRO_EXTEND_REFLECT
                                : g->spread() == QGradient::RepeatSpread ? CAIRO_EXTEND_REPEAT
                                                                         : CAIRO_EXTEND_PAD);
    // A Cairo pattern's matrix maps user space to pattern space: the brush's inverse.
    cairo_matrix_t m = toCairo(brush.transform().inverted());
    cairo_pattern_set_matrix(p, &m);
    return p;
}

}  // namespace

struct CairoScene::Impl {
    // Owns its path and pattern through raw pointers. Copying an Item copies only the pointers, so
    // the scene's destructor is the one place that frees them.
    struct Item {
        cairo_matrix_t transform;
        cairo_path_t* path;
        cairo_pattern_t* pattern;
        double lineWidth;
        bool stroke;
        cairo_fill_rule_t fillRule;
    };
    std::vector<Item> items;
    QColor background;
};

CairoScene::CairoScene(const std::vector<SceneItem>& items, QColor background)
    : impl_(std::make_unique<Impl>()) {
    impl_->background = background;
    // Paths are recorded on a scratch context, then copied out.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    for (const SceneItem& item : items) {
        // Drops the previous item's segments, which would otherwise be copied into this one as
        // well.
        cairo_new_path(cr);
        for (int i = 0; i < item.path.elementCount(); ++i) {
            const QPainterPath::Element e = item.path.elementAt(i);
            if (e.isMoveTo()) {
                cairo_move_to(cr, e.x, e.y);
            } else if (e.isLineTo()) {
                cairo_line_to(cr, e.x, e.y);
            } else if (e.isCurveTo()) {
                // Qt stores a cubic as three elements: the first control point, the second, and
                // the end. A curve at index 1 also reads 2 and 3, and the extra step of 2 makes
                // the loop resume at 4.
                const auto c2 = item.path.elementAt(i + 1), end = item.path.elementAt(i + 2);
                cairo_curve_to(cr, e.x, e.y, c2.x, c2.y, end.x, end.y);
                i += 2;
            }
        }
        impl_->items.push_back({toCairo(item.transform), cairo_copy_path(cr),
                                patternFor(item.brush), item.lineWidth, item.stroke,
                                item.path.fillRule() == Qt::WindingFill
                                    ? CAIRO_FILL_RULE_WINDING
                                    : CAIRO_FILL_RULE_EVEN_ODD});
    }
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
}

CairoScene::~CairoScene() {
    for (Impl::Item& item : impl_->items) {
        cairo_path_destroy(item.path);
        cairo_pattern_destroy(item.pattern);
    }
}

void CairoScene::draw(QImage& image) const {
    // The surface draws directly into the image's pixels and does not own them, so the image must
    // outlive it.
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(image.bits(), CAIRO_FORMAT_ARGB32, image.width(),
                                            image.height(), int(image.bytesPerLine()));
    cairo_t* cr = cairo_create(surface);
    const QColor bg = impl_->background;
    cairo_set_source_rgb(cr, bg.redF(), bg.greenF(), bg.blueF());
    cairo_paint(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (const Impl::Item& item : impl_->items) {
        // The matrix must be set before the path and the source, since Cairo interprets both in
        // the user space in force when they are given. It replaces the previous item's matrix
        // instead of adding to it.
        cairo_set_matrix(cr, &item.transform);
        cairo_new_path(cr);
        cairo_append_path(cr, item.path);
        cairo_set_source(cr, item.pattern);
        if (item.stroke) {
            cairo_set_line_width(cr, item.lineWidth);
            cairo_stroke(cr);
        } else {
            cairo_set_fill_rule(cr, item.fillRule);
            cairo_fill(cr);
        }
    }
    cairo_destroy(cr);
    // Completes any pending drawing, so the pixels are in the image when the caller reads it.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
}

}  // namespace bench

#endif  // QUELMAR_BENCH_CAIRO
