#pragma once

// swf::Renderer draws a player's display list with QPainter.
//
//   swf::Renderer renderer(player.movie());
//   QPainter painter(&image);
//   renderer.draw(painter, player, swf::Renderer::showAll(player.stageRect(), image.size()),
//                 swf::Renderer::Quality::High);
//
// The view transform maps stage twips to device pixels. Everything the renderer builds from
// the movie's definitions (paths, brushes, decoded bitmaps, morph shapes per ratio) is built
// on first use and kept, so a renderer belongs to one movie and should live as long as its
// player.

#include <QPainter>
#include <QSize>
#include <QTransform>
#include <functional>
#include <memory>

#include "swf/format/geometry.h"
#include "swf/player/bitmap_drawer.h"
#include "swf/render/paint_context.h"
#include "swf/render/render_warnings.h"

namespace swf::video {
class AttachedVideos;
}

namespace swf {

struct Movie;
class Player;
class DisplayList;

// Also what BitmapData draws with (swf/player/bitmap_drawer.h; renderer_bitmaps.cpp), so a
// host hands its renderer to the script engine.
class Renderer : public BitmapDrawer {
  public:
    using Quality = render::Quality;

    explicit Renderer(const Movie& movie);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Fills the painter's whole device with the stage background, then draws the main
    // timeline's display list.
    void draw(QPainter& painter, const Player& player, const QTransform& view, Quality quality);
    // Draws again only `area` (device pixels) of what draw() draws, leaving the device's other
    // pixels as they are: the background and the instances that reach into the area. The
    // pixels inside come out as a whole drawing makes them, byte for byte. The drawing goes
    // through a picture of the device's size that the renderer keeps.
    void drawArea(QPainter& painter, const Player& player, const QTransform& view, Quality quality,
                  const QRect& area);
    // Draws a display list over what the device holds, without background.
    void drawDisplayList(QPainter& painter, const DisplayList& list, const QTransform& view,
                         Quality quality);

    // The view that fits the stage inside `device` keeping its proportions, centred.
    static QTransform showAll(const Rect& stageTwips, QSize device);
    // The view at 20 twips per pixel with the stage's top left corner at the origin.
    static QTransform actualSize(const Rect& stageTwips);

    // Video frames are decoded while drawing unless this moves decoding to a thread of its
    // own; drawing then shows the newest picture ready and `ready` is called (on that thread)
    // when a frame asked for has been decoded, so the host can draw again.
    void decodeVideoInBackground(std::function<void()> ready);

    // What scripts did to video instances (Video.attachVideo and the rest); not owned, null
    // for none. It must outlive the renderer or be unset first.
    void showAttachedVideo(const video::AttachedVideos* attached);

    // BitmapDrawer
    bool drawInstance(BitmapSurface& target, const DisplayObject& source,
                      const BitmapDrawOptions& options) override;
    bool drawSurface(BitmapSurface& target, const BitmapSurface& source,
                     const BitmapDrawOptions& options) override;
    bool applyFilter(BitmapSurface& target, const BitmapSurface& source,
                     const PixelRect& sourceRect, int atX, int atY, const Filter& filter) override;
    std::shared_ptr<BitmapSurface> decodeBitmap(std::uint16_t id) override;

    // Draws what one instance shows (its children, drawing, shape...) with `matrix` from its
    // own twips to device pixels and `colorTransform` as the whole of what applies, within a
    // budget for the painter's device.
    void drawInstanceContent(QPainter& painter, const DisplayObject& instance,
                             const QTransform& matrix, const render::ColorTransform& colorTransform,
                             Quality quality);

    // What was met and not drawn so far.
    const render::RenderWarnings& warnings() const;

  private:
    // A decoded bitmap character of the main movie, or null.
    const QImage* movieBitmap(std::uint16_t id);
    render::RenderWarnings& warningsToAdd();

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace swf
