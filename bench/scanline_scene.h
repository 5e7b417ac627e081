#pragma once

// The prebuilt paths and brushes of a drawing benchmark drawn with our own scanline filler
// (scanline_filler.h), and what keeps a fast but wrong filler from winning: its picture compared
// with QPainter's of the same items, and checks of its coverage on shapes whose areas are known.

#include <QColor>
#include <QImage>
#include <string>
#include <vector>

#include "cairo_scene.h"  // SceneItem
#include "scanline_filler.h"

namespace bench {

class ScanlineScene {
  public:
    ScanlineScene(const std::vector<SceneItem>& items, QColor background);
    // Items whose brush the filler cannot paint; they are left out of draw().
    int unsupported() const { return unsupported_; }
    // Paints the background and every item into the image (ARGB32 premultiplied). Strokes
    // are turned into outlines here, each time, as QPainter and Cairo stroke on every draw.
    void draw(QImage& image) const;

  private:
    struct Item {
        QTransform transform;
        QPainterPath path;
        ScanlinePaint paint;
        double lineWidth;
        bool stroke;
    };
    std::vector<Item> items_;
    QColor background_;
    int unsupported_ = 0;
};

// The items drawn with QPainter, anti-aliased, as the direct benchmark cases draw them.
void paintWithQPainter(const std::vector<SceneItem>& items, QColor background, QImage& image);

struct PictureDifference {
    double meanChannel = 0;  // mean absolute difference over all channels of all pixels
    int maxChannel = 0;      // largest difference of one channel
};
PictureDifference compare(const QImage& a, const QImage& b);

// Checks of the filler's coverage and fill rules on small shapes of known area; the first
// failure, or empty.
std::string checkScanlineCoverage();

}  // namespace bench
