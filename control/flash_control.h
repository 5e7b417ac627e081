#pragma once

// The movie control the player uses: one engine player inside a widget, driven only through the
// dispatch calls of the movie window. It opens local movies at once and web addresses in the
// background (drawing the progress and any failure), plays at the movie's frame rate while it is
// shown, and draws the movie with the zoom, scale, alignment and quality set on it.

#include "control/frame_clock.h"
#include "control/movie_audio.h"
#include "control/movie_control.h"
#include "control/movie_fetcher.h"
#include "control/movie_file.h"
#include "control/movie_frame.h"
#include "control/movie_loading.h"
#include "control/movie_quality.h"
#include "control/movie_scripts.h"
#include "control/movie_view.h"
#include "control/text_clipboard.h"
#include "swf/loading/shared_object_store.h"
#include "swf/script/vm.h"

#include <QString>
#include <QTimer>

#include <cstdint>

#include <functional>
#include <memory>
#include <optional>

class QMenu;

namespace swf {
struct Movie;
class Player;
class Renderer;
}  // namespace swf

namespace control {

class MovieDownload;

class FlashControl : public MovieControl {
    Q_OBJECT
  public:
    explicit FlashControl(QWidget* parent = nullptr);
    ~FlashControl() override;

    void dispatch(CallKind kind, DispId id, const std::vector<DispValue>& args) override;

    // The control's settings as the dispatch calls leave them; a new control has the design
    // settings of the movie window.
    struct Settings {
        QString movie;
        bool playing = true;  // play on: a movie opened starts playing
        bool loop = true;
        QString quality = "High";  // as Quality2 names it
        int scaleMode = 0;         // show all
        int alignMode = 0;         // centred
        int zoom = 100;
        // Menu: the built-in entries of the context menu (the movie window's design says off).
        bool menu = false;
    };
    const Settings& settings() const { return settings_; }
    MovieQuality quality() const { return quality_; }
    // What is drawn at the moment (the automatic qualities follow playback).
    DrawQuality drawQuality() const { return control::drawQuality(quality_, keepingUp_); }

    const std::optional<MovieInfo>& movie() const { return info_; }
    // The engine player, once a movie's header is in; null before and after a failure.
    swf::Player* player() { return player_.get(); }
    const swf::Player* player() const { return player_.get(); }

    enum class LoadState { Empty, Loading, Failed, Ready };
    LoadState loadState() const;
    qint64 bytesReceived() const;
    qint64 bytesTotal() const;  // -1 while unknown
    QString loadFailure() const { return failure_; }

    // Stage twips to control pixels with the current view settings and size.
    QTransform viewTransform() const;
    // Whether a frame timer is running (it is not while nothing moves or nothing is shown).
    bool isTicking() const { return timer_.isActive(); }
    // The picture of the movie last drawn.
    const MovieFrame& frame() const { return frame_; }
    // The movie's sound, while a movie with sounds is open (whether or not sound can play).
    const MovieAudio* audio() const { return audio_.get(); }
    // What the control says over the movie for a while (that sound is off); empty otherwise.
    const QString& notice() const { return notice_; }

    // What is shown over the movie about its scripts (empty when nothing is).
    QString scriptNotice() const { return scripts_ ? scripts_->notice() : QString(); }
    // The scripts' limits (time, depth, memory) for movies opened from now on.
    void setScriptSettings(const swf::script::Settings& settings) { scriptSettings_ = settings; }

    // For tests and benchmarks: the clock frames are timed by, and limits of web loading.
    void setTimeSource(FrameClock::TimeSource now);
    void setFetchLimits(const MovieFetchLimits& limits) { fetchLimits_ = limits; }
    // Runs the frames due now, as the frame timer does.
    void tick();

    // The right-click menu at a control pixel (movie_context_menu.cpp), not shown yet; the
    // caller owns it. Building it runs the movie's onSelect for the menu found there.
    QMenu* contextMenuAt(QPoint controlPixel, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The movie's scripts hear the new size (Stage, in noScale mode).
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // A double click selects the word in a text field, a press soon after it the paragraph.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Tab and Shift+Tab belong to the movie (they move its focus), not to the window's chain.
    bool focusNextPrevChild(bool next) override;
    // With fscommand("trapallkeys", "true") the movie keeps every key, menu shortcuts too.
    bool event(QEvent* event) override;
    // The menu of contextMenuAt where the pointer is.
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void openMovie(const QString& source);
    void closeMovie();
    void startPlayer(std::shared_ptr<const swf::Movie> movie);
    // Connects the movie's sound once the movie is seen to have any.
    void startAudio();
    // Hands the loads that ended (or the unloads asked for) to the movie.
    void pumpLoads();
    // fscommand: quit, fullscreen, allowscale, showmenu and trapallkeys act on the movie window
    // and its view.
    void windowCommand(const FsCommand& command);
    void showNotice(const QString& text);
    void onFramesArrived();
    void onDownloadFailed(const QString& message);
    // Drops the movie and shows the message in its place.
    void stopWithMessage(const QString& message);
    void step();
    // Input (flash_control_input.cpp): a control pixel on the stage, in twips; one input call on
    // the engine, guarded as a tick is, then what it changed drawn and the cursor set.
    std::optional<QPointF> stagePoint(QPointF controlPixel) const;
    void deliverInput(const std::function<void(swf::Player&)>& input);
    void updateCursor();
    // Stage.scaleMode and Stage.align that scripts set change the view; the view's size goes to
    // the player.
    void followStage();
    // The control's scale mode, set from this side, is what Stage.scaleMode reads.
    void tellStageScaleMode();

    void play();
    void halt();
    void forward();
    void back();
    void rewind();
    void setLoop(bool loop);
    void setQuality(std::optional<MovieQuality> quality);

    // Starts or stops the frame timer for what is on screen now.
    void reschedule();
    void endLoading();
    std::shared_ptr<swf::sound::MovieSound> streamSound();
    bool isOnScreen() const;
    void watchAncestors();
    void drawFrame(QPainter& painter);
    // After a frame: the kept picture brought up to date at once, and only what it drew again
    // sent to the screen.
    void repaintChanged();

    Settings settings_;
    // fscommand("showmenu"): whether the movie lets the built-in menu entries show.
    bool builtInsShown_ = true;
    // Counts the players made, so that a menu entry of an earlier movie's reaches no other.
    std::uint64_t playerSerial_ = 0;
    // The user's SharedObject store, opened for the context menu.
    std::unique_ptr<swf::loading::SharedObjectStore> savedData_;
    MovieQuality quality_ = MovieQuality::High;
    bool trapAllKeys_ = false;
    // When and where the last double click was, for the triple click after it.
    std::optional<std::pair<quint64, QPointF>> doubleClicked_;
    bool keepingUp_ = true;
    std::uint64_t stageChangesSeen_ = 0;
    int onTimeTicks_ = 0;
    MovieFetchLimits fetchLimits_;

    std::optional<MovieInfo> info_;
    std::shared_ptr<const swf::Movie> movie_;
    std::unique_ptr<MovieScripts> scripts_;
    // The movie's own loads, links and saved data; lets go of the machine before the player.
    std::unique_ptr<MovieRequests> requests_;
    std::unique_ptr<MovieLoading> loading_;
    // Where NetStreams' sound plays, made when a stream first asks.
    std::shared_ptr<swf::sound::MovieSound> streamSound_;
    std::unique_ptr<swf::Player> player_;
    std::unique_ptr<MovieAudio> audio_;  // refers to the player: goes before it
    QString notice_;
    QTimer noticeTimer_;
    bool soundOffSaid_ = false;  // a window says so once
    MovieDownload* download_ = nullptr;
    QString failure_;

    FrameClock clock_;
    FrameClock::TimeSource timeSource_;
    swf::script::Settings scriptSettings_;
    QTimer timer_;

    std::unique_ptr<swf::Renderer> renderer_;
    // Takes the renderer away from the player's scripts, then ends it.
    void forgetRenderer();
    MovieFrame frame_;
    // Text fields: the clipboard they copy to and paste from, and the caret's blink.
    std::unique_ptr<SystemTextClipboard> clipboard_;
    std::unique_ptr<CaretBlink> caretBlink_;
};

}  // namespace control
