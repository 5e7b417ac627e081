/*
 * Draws a benchmark's items twice, with the scanline filler and with QPainter, and measures how
 * far the two pictures differ. Brushes are converted once at construction, while strokes become
 * outline paths inside the draw, so the filler itself only ever fills. Both drawing functions
 * paint the background first and then the items in list order, as later ones blend over earlier
 * ones. The coverage check stands apart from the pictures: it compares the filler's raw coverage
 * with figures worked out by hand.
 */
#include "scanline_scene.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QPen>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace bench {

ScanlineScene::ScanlineScene(const std::vector<SceneItem>& items, QColor background)
    : background_(background) {
    for (const SceneItem& item : items) {
        // The paint holds the mapping from device pixels to the gradient, so it fits only this
        // item's transform and the two are stored together.
        std::optional<ScanlinePaint> paint = ScanlinePaint::fromBrush(item.brush, item.transform);
        if (!paint) {
            ++unsupported_;
            continue;
        }
        items_.push_back({item.transform, item.path, *paint, item.lineWidth, item.stroke});
    }
}

void ScanlineScene::draw(QImage& image) const {
    image.fill(background_);
    ScanlineFiller filler(image);
    QPainterPathStroker stroker;
    // Caps and joins must match the pen in paintWithQPainter, or compare() would measure different
    // shapes.
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    for (const Item& item : items_) {
        if (!item.stroke) {
            filler.fill(item.path, item.transform, item.path.fillRule(), item.paint);
        } else if (item.lineWidth > 0) {
            stroker.setWidth(item.lineWidth);
            // The outline is made before the transform, so the width scales with the item: 2 under
            // a scale of 3 covers 6 pixels. Outlines can overlap themselves, and an even-odd fill
            // would leave holes there.
            filler.fill(stroker.createStroke(item.path), item.transform, Qt::WindingFill,
                        item.paint);
        } else {
            // A zero-width pen is one device pixel wide whatever the transform.
            stroker.setWidth(1);
            // The path is mapped first and then stroked, hence the identity transform here; the
            // paint still maps gradients through the item's own.
            filler.fill(stroker.createStroke(item.transform.map(item.path)), QTransform(),
                        Qt::WindingFill, item.paint);
        }
    }
}

void paintWithQPainter(const std::vector<SceneItem>& items, QColor background, QImage& image) {
    QPainter painter(&image);
    painter.fillRect(image.rect(), background);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const SceneItem& item : items) {
        // Replaces the previous item's transform instead of adding to it.
        painter.setTransform(item.transform);
        if (item.stroke) {
            QPen pen(item.brush, item.lineWidth);
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            painter.strokePath(item.path, pen);
        } else {
            painter.fillPath(item.path, item.brush);
        }
    }
}

PictureDifference compare(const QImage& a, const QImage& b) {
    PictureDifference d;
    // Pictures that can't be compared count as wholly different. Matching formats must also have
    // 32 bits per pixel, as the loop reads them so.
    if (a.size() != b.size() || a.format() != b.format()) return {255, 255};
    double total = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const std::uint32_t*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const std::uint32_t*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            // Alpha counts as a channel too. For one pixel, 0xff102030 against 0xff102434 differs
            // by 4 in two channels: mean 2, largest 4.
            for (int shift = 0; shift < 32; shift += 8) {
                const int diff =
                    std::abs(int((p[x] >> shift) & 0xff) - int((q[x] >> shift) & 0xff));
                total += diff;
                d.maxChannel = std::max(d.maxChannel, diff);
            }
        }
    }
    d.meanChannel = total / (4.0 * a.width() * a.height());
    return d;
}

std::string checkScanlineCoverage() {
    constexpr int kSize = 48;
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    ScanlineFiller filler(image);
    auto polygon = [](std::initializer_list<QPointF> points) {
        QPainterPath path;
        path.addPolygon(QPolygonF(points));
        path.closeSubpath();
        return path;
    };
    QPainterPath overlapping;
    overlapping.addRect(0, 0, 10, 10);
    overlapping.addRect(5, 5, 10, 10);
    struct Pixel {
        int x, y;
        double coverage;
    };
    struct Case {
        const char* name;
        QPainterPath path;
        Qt::FillRule rule;
        double area;  // of the part inside the image
        std::vector<Pixel> pixels;
    };
    // The squares share 25 of their 100 pixels each: non-zero gives 200 - 25 = 175, even-odd 200 -
    // 50 = 150. The slope enters the image at y = 10 and reaches x = 10 at y = 20, which leaves 10
    // * 10 / 2 = 50.
    const Case cases[] = {
        {"square with its sides at half pixels",
         polygon({{10.5, 10}, {20.5, 10}, {20.5, 20}, {10.5, 20}}),
         Qt::WindingFill,
         100,
         {{10, 15, 0.5}, {15, 15, 1}, {20, 15, 0.5}, {21, 15, 0}, {15, 20, 0}}},
        {"triangle",
         polygon({{3.2, 4.7}, {40.9, 12.3}, {17.5, 33.1}}),
         Qt::WindingFill,
         std::fabs((40.9 - 3.2) * (33.1 - 4.7) - (17.5 - 3.2) * (12.3 - 4.7)) / 2,
         {{20, 15, 1}, {2, 4, 0}}},
        {"overlapping squares, non-zero", overlapping, Qt::WindingFill, 175, {{7, 7, 1}}},
        {"overlapping squares, even-odd", overlapping, Qt::OddEvenFill, 150, {{7, 7, 0}}},
        {"rectangle past the top left corner",
         polygon({{-5, -5}, {3.5, -5}, {3.5, 8}, {-5, 8}}),
         Qt::WindingFill,
         3.5 * 8,
         {{0, 0, 1}, {3, 0, 0.5}, {3, 7, 0.5}}},
        {"rectangle past the right side",
         polygon({{36.25, 2}, {70, 2}, {70, 6}, {36.25, 6}}),
         Qt::WindingFill,
         (kSize - 36.25) * 4,
         {{36, 3, 0.75}, {kSize - 1, 3, 1}}},
        {"slope crossing the left side",
         polygon({{-10, 0}, {10, 20}, {-10, 20}}),
         Qt::WindingFill,
         50,
         {{0, 15, 1}, {4, 15, 1}, {12, 15, 0}}},
    };
    for (const Case& c : cases) {
        const std::vector<float> cover = filler.coverage(c.path, QTransform(), c.rule);
        double total = 0;
        for (float v : cover) total += v;
        std::ostringstream error;
        if (std::fabs(total - c.area) > 1e-3)
            error << c.name << ": total coverage " << total << ", area " << c.area;
        // A right total can still hide coverage in the wrong place, which these single pixels
        // reveal.
        for (const Pixel& p : c.pixels) {
            const float v = cover[std::size_t(p.y * kSize + p.x)];
            if (std::fabs(v - p.coverage) > 1e-4 && error.str().empty())
                error << c.name << ": pixel " << p.x << "," << p.y << " covered " << v
                      << ", expected " << p.coverage;
        }
        if (!error.str().empty()) return error.str();
    }
    return {};
}

}  // namespace bench
