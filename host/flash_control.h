#pragma once

// The movie control the player uses. It answers the dispatch calls of the movie window, opens
// local movies (a path or a file URL), checks their header and shows the stage in the movie's
// background colour, fitted to the control with the whole stage visible.

#include "host/movie_control.h"

#include <QColor>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

namespace swf {
struct Movie;
}

namespace host {

// What the control knows of an open movie.
struct MovieInfo {
    QString path;
    char signature = 'F';  // 'F' plain, 'C' zlib, 'Z' LZMA
    int version = 0;
    QRectF stage;  // in pixels
    double frameRate = 0;
    int frameCount = 0;
    QColor background = Qt::white;
    std::shared_ptr<const swf::Movie> parsed;  // the whole decoded movie
};

class FlashControl : public MovieControl {
    Q_OBJECT
  public:
    explicit FlashControl(QWidget* parent = nullptr);
    ~FlashControl() override;

    void dispatch(CallKind kind, DispId id, const std::vector<DispValue>& args) override;

    // The control's settings, as the dispatch calls leave them.
    struct Settings {
        QString movie;
        bool playing = true;
        bool loop = true;
        QString quality = "High";
        int scaleMode = 0;  // 0 show all
        int alignMode = 0;
        int zoom = 100;  // percent of the fitted view; 0 resets
    };
    const Settings& settings() const { return settings_; }
    const std::optional<MovieInfo>& movie() const { return movie_; }

    // Where the stage lies in the control: the stage scaled to fit whole, centred.
    QRectF stageRect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void openMovie(const QString& source);

    Settings settings_;
    std::optional<MovieInfo> movie_;
};

// Maps a movie source text to a local file path; raises a runtime error for web addresses and
// other schemes.
QString localMoviePath(const QString& source);

}  // namespace host
