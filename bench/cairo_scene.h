#pragma once

// The prebuilt paths and brushes of a drawing benchmark drawn straight with Cairo, to compare
// the renderer with the general-purpose rasterizers on the same work. Only built when Cairo's
// development files are installed (QUELMAR_BENCH_CAIRO).

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QTransform>
#include <memory>
#include <vector>

namespace bench {

struct SceneItem {
    QTransform transform;  // path to device pixels
    QPainterPath path;
    QBrush brush;  // solid or gradient
    double lineWidth = 0;
    bool stroke = false;
};

// Cairo's paths and patterns made once from the items; draw() paints the background and every
// item, anti-aliased, into the image (ARGB32 premultiplied, which Cairo draws into in place).
class CairoScene {
  public:
    CairoScene(const std::vector<SceneItem>& items, QColor background);
    ~CairoScene();
    void draw(QImage& image) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace bench
