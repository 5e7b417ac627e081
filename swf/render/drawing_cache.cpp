#include "swf/render/drawing_cache.h"

#include <iterator>
#include <vector>

namespace swf::render {

namespace {

// The bitmaps a drawing's fills name by index (beginBitmapFill), copied for the brushes, so a
// bitmap disposed later takes nothing from under them.
class DrawingBitmaps : public BitmapSource {
  public:
    explicit DrawingBitmaps(const Drawing& drawing) {
        for (const auto& b : drawing.bitmaps()) {
            if (!b || b->disposed()) {
                images_.emplace_back();
                continue;
            }
            images_.push_back(QImage(reinterpret_cast<const uchar*>(b->pixels()), b->width(),
                                     b->height(), b->width() * 4,
                                     QImage::Format_ARGB32_Premultiplied)
                                  .copy());
        }
    }
    const QImage* bitmap(std::uint16_t id) override {
        return id < images_.size() && !images_[id].isNull() ? &images_[id] : nullptr;
    }

  private:
    std::vector<QImage> images_;
};

}  // namespace

DrawingCache::DrawingCache(BitmapSource& bitmaps, RenderWarnings& warnings)
    : bitmaps_(bitmaps), warnings_(warnings) {}

const PreparedShape& DrawingCache::shape(const DisplayObject& instance, const Drawing& drawing) {
    auto [it, made] = prepared_.try_emplace(instance.id);
    Entry& e = it->second;
    if (made || e.revision != drawing.revision() ||
        e.bitmapRevisions != drawing.bitmapRevisions()) {
        // Fills drawn by script follow the even-odd rule; their bitmaps are the drawing's own.
        DrawingBitmaps own(drawing);
        e.shape =
            prepareShape(drawing.shape(), false, drawing.bitmaps().empty() ? &bitmaps_ : &own);
        e.revision = drawing.revision();
        e.bitmapRevisions = drawing.bitmapRevisions();
        if (drawing.droppedRecords() > 0)
            warnings_.add("drawing past its limits, partly left out", instance.id);
    }
    e.drawn = true;
    return e.shape;
}

void DrawingCache::endPicture() {
    for (auto it = prepared_.begin(); it != prepared_.end();) {
        if (!it->second.drawn) {
            it = prepared_.erase(it);
        } else {
            it->second.drawn = false;
            ++it;
        }
    }
}

}  // namespace swf::render
