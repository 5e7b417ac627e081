/*
 * Plays a movie in a Qt widget on orders that come through dispatch. A file is opened at once and
 * a download as its first frames arrive; both go through startPlayer, which builds scripts, loads,
 * renderer, player and sound in an order their references depend on, and closeMovie takes them
 * down. A single-shot timer drives playing: reschedule arms it, tick guards one step, and step
 * ends in reschedule. Choices such as scale and loop are kept in settings_ so that they hold
 * without a movie, and followStage copies back what scripts change.
 */
#include "control/flash_control.h"

#include "control/sound_output.h"

#include "control/load_progress_painter.h"
#include "control/movie_download.h"
#include "control/movie_file.h"
#include "control/movie_loading_host.h"
#include "control/movie_notice_painter.h"
#include "control/movie_source.h"
#include "control/sound_output.h"
#include "host/runtime_error.h"
#include "swf/player/player.h"
#include "swf/render/edit_text_instance.h"
#include "swf/render/renderer.h"
#include "swf/script/script_engine.h"
#include "swf/sound/movie_sound.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <new>

namespace control {

namespace {
// What a person reads when the engine gives up on a movie; running out of memory is said in
// words rather than by the exception's name.
QString engineFailure(const QString& doing, const std::exception& e) {
    // The cast also matches classes derived from bad_alloc. The text in doing is left out here,
    // since the memory message stands by itself.
    if (dynamic_cast<const std::bad_alloc*>(&e)) return movieMemoryMessage();
    return doing + QString::fromUtf8(e.what());
}

// The result refers into args, so it must not be kept longer than the caller's vector.
const DispValue& onlyArgument(DispId id, const std::vector<DispValue>& args) {
    if (args.size() != 1)
        throw host::RuntimeError(
            450, "Wrong number of arguments or invalid property assignment: " + memberName(id));
    return args.front();
}

// Text passes unchanged, the number 5 becomes "5" and a boolean becomes "True" or "False". The
// last std::get has no test before it because DispValue is taken to hold one of these three types;
// a fourth type would make it throw.
QString textArgument(DispId id, const std::vector<DispValue>& args) {
    const DispValue& v = onlyArgument(id, args);
    if (const auto* s = std::get_if<QString>(&v)) return *s;
    if (const auto* i = std::get_if<std::int32_t>(&v)) return QString::number(*i);
    return std::get<VariantBool>(v).isTrue() ? "True" : "False";
}

// Numbers pass unchanged and a boolean gives its stored value. Text is trimmed and must be a whole
// number: " 12 " gives 12, while "abc" or "12.5" raises error 13.
std::int32_t integerArgument(DispId id, const std::vector<DispValue>& args) {
    const DispValue& v = onlyArgument(id, args);
    if (const auto* i = std::get_if<std::int32_t>(&v)) return *i;
    if (const auto* b = std::get_if<VariantBool>(&v)) return b->value;
    bool ok = false;
    const int n = std::get<QString>(v).trimmed().toInt(&ok);
    if (!ok) throw host::RuntimeError(13, "Type mismatch: " + memberName(id) + " takes a number");
    return n;
}

// Goes through integerArgument, so any nonzero number is true, and text has to be a number: "0" is
// false and "1" is true.
bool booleanArgument(DispId id, const std::vector<DispValue>& args) {
    return integerArgument(id, args) != 0;
}

void noArguments(DispId id, const std::vector<DispValue>& args) {
    if (!args.empty())
        throw host::RuntimeError(
            450, "Wrong number of arguments or invalid property assignment: " + memberName(id));
}

bool isKnownId(DispId id) {
    return !memberName(id).isEmpty();
}

// Ticks that must come on time before an automatic quality draws high again.
constexpr int kOnTimeTicksToRecover = 24;

}  // namespace

FlashControl::FlashControl(QWidget* parent) : MovieControl(parent) {
    setObjectName("Flash");
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    setMouseTracking(true);
    // Every pixel is painted once a movie is open; before that the window shows through.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // Single shot, because the wait differs from frame to frame; reschedule works it out anew
    // after each step.
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &FlashControl::tick);
    noticeTimer_.setSingleShot(true);
    connect(&noticeTimer_, &QTimer::timeout, this, [this] {
        notice_.clear();
        update();
    });
    swf::ReadLimits formatLimits;
    // Downloads start with the same size limit as the movie reader's default. openMovie copies
    // this field back into the reader's limits, so one setting governs files and downloads alike.
    fetchLimits_.maxBytes = static_cast<qint64>(formatLimits.maxFileSize);
}

// Must run while player_ still exists, because the script engine is reached through it. The engine
// holds a plain pointer to the renderer, which would dangle if the renderer went first.
void FlashControl::forgetRenderer() {
    // Scripts that still run draw into their bitmaps with nothing from then on.
    if (player_)
        if (auto* engine = dynamic_cast<swf::script::ScriptEngine*>(&player_->scriptRunner()))
            engine->setBitmapDrawer(nullptr);
    renderer_.reset();
}

FlashControl::~FlashControl() {
    // The renderer and the player refer to the movie the download grows; they go first, the
    // sound (which follows the player) before them.
    audio_.reset();
    forgetRenderer();
    endLoading();
    caretBlink_.reset();
    player_.reset();
    loading_.reset();
}

// Can be called twice or with no movie open: the stream sound is dropped first in any case, and
// the rest is skipped without loading_. The shared output lives on after this control, so the
// sound has to be taken out of it here.
void FlashControl::endLoading() {
    if (streamSound_) SoundOutput::shared().remove(streamSound_.get());  // silent at once
    streamSound_.reset();
    if (!loading_) return;
    loading_->close();
    loading_->detach();
    loading_.reset();
}

// Every call of the movie window arrives here and only here.
void FlashControl::dispatch(CallKind kind, DispId id, const std::vector<DispValue>& args) {
    const bool put = kind == CallKind::PropertyPut;
    // Settings the control does not have are taken and ignored, as a container expects of
    // properties it sets from a design; unknown methods are errors.
    if (!isKnownId(id)) {
        if (put) return;
        throw host::RuntimeError(438, "Object doesn't support this property or method");
    }
    // Zoom counts as a method although it takes an argument, so it must be called and cannot be
    // assigned.
    const bool method = id == DispId::Play || id == DispId::Stop || id == DispId::Back ||
                        id == DispId::Forward || id == DispId::Rewind || id == DispId::Zoom;
    // The two flags must differ. Assigning to Play has both true and calling Movie has both false,
    // and either raises error 438; assigning Movie or calling Play goes on.
    if (put == method)
        throw host::RuntimeError(
            438, "Object doesn't support this property or method: " + memberName(id));
    switch (id) {
        case DispId::Movie:
            openMovie(textArgument(id, args));
            break;
        case DispId::Quality:
            setQuality(qualityFromNumber(integerArgument(id, args)));
            break;
        case DispId::Quality2:
            setQuality(qualityFromName(textArgument(id, args)));
            break;
        case DispId::Loop:
            setLoop(booleanArgument(id, args));
            break;
        case DispId::Playing:
            if (booleanArgument(id, args))
                play();
            else
                halt();
            break;
        case DispId::ScaleMode:
            // The setting is stored before the player is told, so without a movie it waits in
            // settings_ until startPlayer hands it over in the first view.
            settings_.scaleMode = integerArgument(id, args);
            tellStageScaleMode();
            break;
        case DispId::AlignMode:
            settings_.alignMode = integerArgument(id, args);
            if (player_) player_->setViewAlign(stageAlignLetters(settings_.alignMode));
            break;
        case DispId::Menu:
            settings_.menu = booleanArgument(id, args);
            break;
        case DispId::Zoom: {
            const int zoom = integerArgument(id, args);
            // Zero and negative zooms mean 100 percent, which keeps the value used by
            // viewTransform positive.
            settings_.zoom = zoom > 0 ? zoom : 100;
            break;
        }
        case DispId::Play:
            noArguments(id, args);
            play();
            break;
        case DispId::Stop:
            noArguments(id, args);
            halt();
            break;
        case DispId::Forward:
            noArguments(id, args);
            forward();
            break;
        case DispId::Back:
            noArguments(id, args);
            back();
            break;
        case DispId::Rewind:
            noArguments(id, args);
            rewind();
            break;
    }
    // Reached after each order that did not throw. An order can start or stop the animation or
    // replace the movie, so the timer is looked at again here rather than in the separate cases.
    reschedule();
    update();
}

// The wish is noted even without a player, and startPlayer reads it to choose the start state. A
// movie still downloading therefore starts as the last Play or Stop asked.
void FlashControl::play() {
    settings_.playing = true;
    if (!player_) return;
    // A movie that does not loop and has stopped on its last frame plays again from the start.
    if (!player_->loops() && !player_->isPlaying() && !player_->isLoading() &&
        player_->currentFrame() >= player_->frameCount())
        player_->gotoFrame(1);
    player_->play();
}

void FlashControl::halt() {
    settings_.playing = false;
    if (player_) player_->stop();
    if (audio_) audio_->stopAll();  // Stop halts the movie's sounds, event sounds too
}

// Halting first makes the step a single one: the movie shows the next frame and stays there. back
// and rewind work the same way.
void FlashControl::forward() {
    halt();
    if (player_) player_->nextFrame();
}

void FlashControl::back() {
    halt();
    if (player_) player_->prevFrame();
}

void FlashControl::rewind() {
    halt();
    if (player_) player_->gotoFrame(1);
}

void FlashControl::setLoop(bool loop) {
    settings_.loop = loop;
    if (player_) player_->setLoop(loop);
}

// An unknown quality arrives as an empty optional and changes nothing. Every quality but AutoLow
// starts as keeping up; AutoLow has to earn it in step with a run of ticks on time.
void FlashControl::setQuality(std::optional<MovieQuality> quality) {
    if (!quality) return;
    quality_ = *quality;
    settings_.quality = qualityName(quality_);
    keepingUp_ = quality_ != MovieQuality::AutoLow;
    onTimeTicks_ = 0;
}

// The order of the tests matters. A failure outranks the rest, and a movie with one frame loaded
// is Ready even while its download goes on, so it is drawn instead of the progress.
FlashControl::LoadState FlashControl::loadState() const {
    if (!failure_.isEmpty()) return LoadState::Failed;
    if (player_ && player_->framesLoaded() > 0) return LoadState::Ready;
    if (download_) return LoadState::Loading;
    return LoadState::Empty;
}

qint64 FlashControl::bytesReceived() const {
    return download_ ? download_->received() : 0;
}

// Gives -1 when there is no download, which keeps that case apart from a total of 0 bytes.
qint64 FlashControl::bytesTotal() const {
    return download_ ? download_->total() : -1;
}

// Things go before what they refer to: audio before the player, the renderer while the player
// still exists, the player before scripts_, whose reference its engine holds. Settings stay, so
// the next movie starts with the same scale, loop and quality.
void FlashControl::closeMovie() {
    timer_.stop();
    clock_.stop();
    audio_.reset();  // silent at once
    forgetRenderer();
    endLoading();
    caretBlink_.reset();
    player_.reset();
    loading_.reset();
    scripts_.reset();
    movie_.reset();
    info_.reset();
    if (download_) {
        // This can run inside a signal of the download itself, as when it reports a failure, so
        // the object is deleted later from the event loop. Disconnecting first keeps its remaining
        // signals from reaching the movie opened next.
        download_->disconnect(this);
        download_->deleteLater();
        download_ = nullptr;
    }
    failure_.clear();
    frame_.clear();
}

void FlashControl::openMovie(const QString& text) {
    // The old movie goes before the new one is read. If reading then throws, the error reaches the
    // caller of dispatch and the control is left empty, with the new name already in settings_.
    closeMovie();
    settings_.movie = text;
    builtInsShown_ = true;
    const MovieSource source = movieSource(text);
    switch (source.kind) {
        case MovieSource::Kind::None:
            return;
        case MovieSource::Kind::File: {
            swf::ReadLimits limits;
            limits.maxFileSize = static_cast<std::size_t>(fetchLimits_.maxBytes);
            limits.maxMovieMemory = fetchLimits_.maxMovieMemory;
            std::shared_ptr<const swf::Movie> movie = readMovieFile(source.path, limits);
            info_ = movieInfo(*movie, source.path);
            startPlayer(std::move(movie));
            // A file is whole once read, so the movie is marked complete at once. A download
            // passes its own count and completeness in onFramesArrived instead.
            player_->setFramesLoaded(0, true);
            return;
        }
        case MovieSource::Kind::Web:
            download_ = new MovieDownload(source.url, fetchLimits_, this);
            connect(download_, &MovieDownload::progressed, this, [this] { update(); });
            connect(download_, &MovieDownload::framesArrived, this, &FlashControl::onFramesArrived);
            connect(download_, &MovieDownload::failed, this, &FlashControl::onDownloadFailed);
            return;
    }
}

// Expects closeMovie to have run or no movie to have been opened. Constructing the player runs the
// first frame's scripts, so whatever they may call has to be in place before that; a failure there
// leaves as an exception for the caller to handle.
void FlashControl::startPlayer(std::shared_ptr<const swf::Movie> movie) {
    movie_ = std::move(movie);
    scripts_ = std::make_unique<MovieScripts>(timeSource_);
    scripts_->onNotice([this] { update(); });
    if (movie_->isActionScript3()) {
        // Its timeline still shows; its scripts do not run.
        scripts_->setNotice(QString::fromUtf8(swf::script::kActionScript3Notice.data(),
                                              swf::script::kActionScript3Notice.size()));
    }
    auto engine = std::make_unique<swf::script::ScriptEngine>(movie_, scriptSettings_, *scripts_);
    // Made once and kept from movie to movie. The loads get a plain pointer to it, so it has to
    // outlive loading_.
    if (!requests_)
        requests_ = std::make_unique<DesktopMovieRequests>(
            [this](const FsCommand& command) { windowCommand(command); });
    MovieLoadingOptions loadOptions;
    loadOptions.limits = fetchLimits_;
    loadOptions.requests = requests_.get();
    loading_ = std::make_unique<MovieLoading>(settings_.movie, loadOptions);
    // Has to come before the engine is moved into the player below, after which the local pointer
    // is empty.
    loading_->attach(*engine);
    scripts_->onGetUrl([this](std::string_view url, std::string_view target, int method,
                              bool loadTarget, bool loadVariables) {
        if (loading_) loading_->getUrl(url, target, method, loadTarget, loadVariables);
    });
    scripts_->onFsCommand([this](std::string_view command, std::string_view args) {
        if (loading_) loading_->fsCommand(command, args);
    });
    if (MovieLoader* loader = loading_->loader())
        connect(loader, &MovieLoader::eventsReady, this, &FlashControl::pumpLoads);
    // The sound heard is the streams' clock; without a sound device they keep the movie's.
    const auto latency = std::uint64_t(SoundOutput::kAheadFrames + SoundOutput::kDeviceFrames);
    loading_->setVideoSound({[this] { return streamSound(); }, latency, true});
    // Play given before the movie came is where it starts; the first frame's scripts, which
    // run when that frame is first shown, still have the last word (a stop there wins).
    // The renderer comes before the player: the first frame's scripts may draw into bitmaps.
    renderer_ = std::make_unique<swf::Renderer>(*movie_);
    engine->setBitmapDrawer(renderer_.get());
    ++playerSerial_;
    // The first frame's scripts already see the view: its scale mode, alignment and size.
    swf::StageView view;
    view.scaleMode = stageScaleModeName(settings_.scaleMode);
    view.align = stageAlignLetters(settings_.alignMode);
    view.width = width();
    view.height = height();
    player_ = std::make_unique<swf::Player>(
        movie_, swf::PlayerLimits{}, std::move(engine),
        settings_.playing ? swf::StartState::Playing : swf::StartState::Stopped,
        swf::render::makeTextMeasurer(movie_), std::move(view));
    renderer_->showAttachedVideo(loading_->attachedVideo());
    clipboard_ = std::make_unique<SystemTextClipboard>();
    player_->setTextClipboard(clipboard_.get());
    caretBlink_ = std::make_unique<CaretBlink>(*player_, [this] { update(); });
    // Starting from 0 makes the followStage call below notice the stage changes the first frame's
    // scripts made while the player was being constructed.
    stageChangesSeen_ = 0;
    followStage();
    // Video pictures are decoded on a thread of their own; each one asked for is shown as it
    // comes (the renderer stops that thread before it goes, so no call outlives this control).
    renderer_->decodeVideoInBackground([this] {
        // The callback runs on the decoding thread, where widgets must not be touched. The queued
        // call moves the work to this object's thread, and Qt discards it if the object is
        // destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                frame_.redrawNext();
                update();
            },
            Qt::QueuedConnection);
    });
    player_->setLoop(settings_.loop);
    clock_.setFrameRate(player_->frameRate());
    // The clock stays stopped until reschedule finds the movie wanted and on screen, so the time
    // spent opening it does not count as frames due.
    clock_.stop();
    startAudio();
}

void FlashControl::startAudio() {
    // Harmless to repeat. onFramesArrived calls it with each batch, because a movie still
    // downloading may show its first sound later than its first frame.
    if (audio_ || !player_ || !MovieAudio::hasSound(*movie_)) return;
    audio_ = std::make_unique<MovieAudio>(*player_, movie_);
    // The reason is told once in the control's life, not again for each movie.
    if (auto off = audio_->soundOff(); off && !soundOffSaid_) {
        soundOffSaid_ = true;
        showNotice(QStringLiteral("Sound is off: %1").arg(QString::fromStdString(*off)));
    }
}

// Runs when loads have something to report, even if the timer is stopped. The movie may start to
// animate because of it, so the timer is looked at again afterwards.
void FlashControl::pumpLoads() {
    if (!loading_ || !player_) return;
    try {
        loading_->pump();
    } catch (const std::exception& e) {
        stopWithMessage(QStringLiteral("The movie cannot be played on: %1").arg(e.what()));
        return;
    }
    reschedule();
    update();
}

void FlashControl::windowCommand(const FsCommand& command) {
    // The movie window: the MDI child around the control, or the control's own window.
    QWidget* movieWindow = window();
    // The nearest MDI child is taken, if there is one. Without it movieWindow stays the top-level
    // window, and the comparisons with window() below then skip the child's part.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
            movieWindow = sub;
            break;
        }
    }
    // A guarded pointer, as the window may be gone by the time the delayed close runs.
    QPointer<QWidget> target = movieWindow;
    switch (command.kind) {
        case FsCommandKind::Quit:
            // After the script that asked has ended: closing unloads this control.
            QTimer::singleShot(0, movieWindow, [target] {
                if (target) target->close();
            });
            break;
        case FsCommandKind::FullScreen:
            if (command.on) {
                // The child is maximized inside its parent before the parent fills the screen;
                // leaving full screen undoes the two in reverse order.
                if (movieWindow != window()) movieWindow->showMaximized();
                window()->showFullScreen();
            } else {
                window()->showNormal();
                if (movieWindow != window()) movieWindow->showNormal();
            }
            break;
        case FsCommandKind::AllowScale:
            // The command comes from a script, in the step it runs in.
            settings_.scaleMode =
                static_cast<int>(command.on ? ScaleMode::ShowAll : ScaleMode::NoScale);
            if (player_) player_->setViewScaleMode(stageScaleModeName(settings_.scaleMode));
            update();
            break;
        case FsCommandKind::ShowMenu:
            // The built-in entries of the context menu (the movie's own and the user's stay).
            builtInsShown_ = command.on;
            break;
        case FsCommandKind::TrapAllKeys:
            trapAllKeys_ = command.on;
            break;
        case FsCommandKind::Exec:
        case FsCommandKind::Other:
            break;
    }
}

bool FlashControl::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && trapAllKeys_) {
        // Accepting this event tells Qt that the widget wants the key itself, so it comes as an
        // ordinary key press and does not trigger a shortcut of the program.
        event->accept();
        return true;
    }
    return MovieControl::event(event);
}

// Made when first asked for and shared from then on. If the device does not open, nothing is
// remembered and the next call tries again.
std::shared_ptr<swf::sound::MovieSound> FlashControl::streamSound() {
    if (streamSound_ || !movie_) return streamSound_;
    SoundOutput& output = SoundOutput::shared();
    if (!output.open()) return nullptr;
    streamSound_ = std::make_shared<swf::sound::MovieSound>(movie_);
    output.add(streamSound_);
    return streamSound_;
}

void FlashControl::showNotice(const QString& text) {
    notice_ = text;
    // Six seconds; starting the timer again gives a newer notice its full time.
    noticeTimer_.start(6000);
    update();
}

void FlashControl::onFramesArrived() {
    if (!download_) return;
    try {
        // The first batch that yields a movie starts the player. Later batches skip this and raise
        // the number of frames the player may reach.
        if (!player_ && download_->movie()) {
            info_ = movieInfo(*download_->movie(), download_->url().toString());
            startPlayer(download_->movie());
        }
        if (player_) {
            player_->setFramesLoaded(download_->framesLoaded(), download_->isComplete());
            startAudio();
        }
    } catch (const std::exception& e) {
        // Arriving frames run the movie's first scripts; nothing thrown may reach the event loop.
        stopWithMessage(engineFailure("The movie cannot be played on: ", e));
        return;
    }
    reschedule();
    update();
}

void FlashControl::onDownloadFailed(const QString& message) {
    // A download that breaks off midway also ends the part already playing, because the movie is
    // closed here.
    stopWithMessage(message);
}

// The message is set after closeMovie, which clears failure_. Afterwards player_ is null, so a
// caller must return or test it before going on.
void FlashControl::stopWithMessage(const QString& message) {
    closeMovie();
    failure_ = message;
    update();
}

void FlashControl::setTimeSource(FrameClock::TimeSource now) {
    // The new clock knows no frame rate, so the old one's is carried over. The source is copied
    // into timeSource_ before it is moved, for the scripts of movies opened later.
    const double rate = clock_.frameRate();
    timeSource_ = now;
    clock_ = FrameClock(std::move(now));
    clock_.setFrameRate(rate);
    reschedule();
}

// isVisible stays true for the children of a minimized window, so each ancestor is asked as well.
bool FlashControl::isOnScreen() const {
    if (!isVisible()) return false;
    for (const QWidget* w = this; w; w = w->parentWidget())
        if (w->isMinimized()) return false;
    return true;
}

// Can be called at any time and as often as wanted. With nothing to animate, or off screen, it
// stops the clock too, so hidden time is not caught up as a burst of frames later.
void FlashControl::reschedule() {
    const bool wanted = player_ && player_->framesLoaded() > 0 &&
                        (player_->isAnimating() || (loading_ && loading_->videoPlaying())) &&
                        isOnScreen();
    if (!wanted) {
        timer_.stop();
        clock_.stop();
        return;
    }
    if (!clock_.isRunning()) clock_.start();
    // Rounded up so that the timer does not fire just before the frame is due: at 24 frames a
    // second a wait of 41.67 ms becomes 42. The clamp turns an overdue wait into 0 and caps a long
    // one at a minute.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(clock_.untilNextFrame());
    timer_.start(std::clamp<std::chrono::milliseconds::rep>(wait.count(), 0, 60'000));
}

void FlashControl::tick() {
    if (!player_) return;
    try {
        step();
    } catch (const std::exception& e) {
        // A movie that breaks the engine ends with a message rather than taking the program.
        stopWithMessage(engineFailure("The movie cannot be played on: ", e));
    }
}

// May throw, so it is called through tick. The version taken first shows at the end whether
// anything visible changed, be it from loads, frames or the stage.
void FlashControl::step() {
    const std::uint64_t shown = player_->version();
    // Loads that ended reach the movie's scripts; NetStreams play on.
    const bool streaming = loading_ && loading_->videoPlaying();
    if (loading_) loading_->pump();
    int due = clock_.takeDueFrames();
    // While the movie streams sound, the sound's clock says how far to go.
    if (audio_) due = audio_->stepsDue(due, clock_.maxCatchUp());
    // A frame's script may stop the movie, so this is tested before each frame: with 3 due and a
    // stop in the first, the other 2 are not played.
    for (int i = 0; i < due && player_->isAnimating(); ++i) player_->advance();
    followStage();
    if (audio_) audio_->afterStep();
    // The automatic qualities draw low as soon as frames are dropped, and high again after a
    // run of ticks on time.
    if (due > 1) {
        keepingUp_ = false;
        // The run must be unbroken: after a tick with 3 frames due it takes 24 ticks with exactly
        // one due, a second at 24 frames a second. Ticks with none due neither count nor break the
        // run.
        onTimeTicks_ = 0;
    } else if (due == 1 && !keepingUp_ && ++onTimeTicks_ >= kOnTimeTicksToRecover) {
        keepingUp_ = true;
    }
    if (player_->version() != shown) repaintChanged();
    if (streaming || (loading_ && loading_->videoPlaying())) {
        frame_.redrawNext();  // a stream's next picture, whatever the timeline does
        update();
    }
    reschedule();
}

// An order from outside comes between script steps, so the change is wrapped in a step of its own.
// AllowScale in windowCommand is already inside one and sets the mode directly.
void FlashControl::tellStageScaleMode() {
    if (!player_) return;
    const std::uint64_t shown = player_->version();
    try {
        player_->runStep(
            [&] { player_->setViewScaleMode(stageScaleModeName(settings_.scaleMode)); });
        followStage();
    } catch (const std::exception& e) {
        stopWithMessage(QString::fromUtf8("The movie cannot be played on: ") +
                        QString::fromUtf8(e.what()));
        return;
    }
    if (player_ && player_->version() != shown) repaintChanged();
}

// Brings the settings in line with the stage as scripts left it, when the change counter has
// moved. The widget's size is handed over on every call, changed or not.
void FlashControl::followStage() {
    if (!player_) return;
    const swf::Player::StageSettings& stage = player_->stageSettings();
    if (stage.changes != stageChangesSeen_) {
        stageChangesSeen_ = stage.changes;
        const std::string& mode = stage.scaleMode;
        // A mode name not listed here counts as ShowAll.
        settings_.scaleMode = static_cast<int>(mode == "noScale"    ? ScaleMode::NoScale
                                               : mode == "exactFit" ? ScaleMode::ExactFit
                                               : mode == "noBorder" ? ScaleMode::NoBorder
                                                                    : ScaleMode::ShowAll);
        int align = 0;
        // Each letter adds its flag, so "TL" gives top and left together. Other characters add
        // nothing, and an empty text leaves 0.
        for (const char c : stage.align)
            align |= c == 'L'   ? kAlignLeft
                     : c == 'R' ? kAlignRight
                     : c == 'T' ? kAlignTop
                     : c == 'B' ? kAlignBottom
                                : 0;
        settings_.alignMode = align;
        frame_.redrawNext();
        update();
    }
    player_->setViewSize(width(), height());
}

// Handing over the new size can fail like a step of the movie, so the exception is caught here and
// does not pass into Qt's event handling.
void FlashControl::resizeEvent(QResizeEvent* event) {
    MovieControl::resizeEvent(event);
    if (!player_) return;
    const std::uint64_t shown = player_->version();
    try {
        followStage();
    } catch (const std::exception& e) {
        stopWithMessage(QString::fromUtf8("The movie cannot be played on: ") +
                        QString::fromUtf8(e.what()));
        return;
    }
    if (player_ && player_->version() != shown) repaintChanged();
}

QTransform FlashControl::viewTransform() const {
    // Without a player there is no stage to fit, and the identity transform is returned.
    if (!player_) return {};
    const MovieView view{settings_.zoom, settings_.scaleMode, settings_.alignMode};
    return movieViewTransform(player_->stageRect(), size(), view);
}

void FlashControl::showEvent(QShowEvent* event) {
    MovieControl::showEvent(event);
    // Repeated at each show, since the control may have been given other parents while hidden.
    watchAncestors();
    reschedule();
}

void FlashControl::hideEvent(QHideEvent* event) {
    MovieControl::hideEvent(event);
    reschedule();
}

// A window minimized keeps its children "visible"; its state changes arrive at the window.
void FlashControl::watchAncestors() {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        // Removing first keeps a single filter on each ancestor however often the control is
        // shown.
        w->removeEventFilter(this);
        w->installEventFilter(this);
    }
}

bool FlashControl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowStateChange || event->type() == QEvent::Show ||
        event->type() == QEvent::Hide)
        QTimer::singleShot(0, this, &FlashControl::reschedule);
    return MovieControl::eventFilter(watched, event);
}

void FlashControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    switch (loadState()) {
        case LoadState::Empty:
            return;
        case LoadState::Loading:
            paintLoadProgress(painter, QRectF(rect()), bytesReceived(), bytesTotal());
            return;
        case LoadState::Failed:
            paintLoadFailure(painter, QRectF(rect()), failure_);
            return;
        case LoadState::Ready:
            try {
                drawFrame(painter);
                // The scripts' notice first; otherwise that sound is off, for a while.
                const QString notice =
                    scripts_ && !scripts_->notice().isEmpty() ? scripts_->notice() : notice_;
                if (!notice.isEmpty()) paintMovieNotice(painter, QRectF(rect()), notice);
            } catch (const std::exception& e) {
                painter.end();
                // Closing the movie now would pull the frame and renderer away in the middle of
                // painting, so it waits for the event loop. The text is captured by value because
                // the exception is gone by then.
                QTimer::singleShot(0, this,
                                   [this, what = engineFailure("The movie cannot be drawn: ", e)] {
                                       stopWithMessage(what);
                                   });
            }
            return;
    }
}

// Draws the change into frame_ and asks Qt to repaint just that part. When this cannot be done,
// the whole widget is repainted; the tests run in order, so the renderer and player are not
// touched unless the movie is Ready.
void FlashControl::repaintChanged() {
    if (!isVisible() || loadState() != LoadState::Ready ||
        !frame_.update(*renderer_, *player_, viewTransform(), size(), devicePixelRatioF(),
                       drawQuality())) {
        update();
        return;
    }
    const QRect drawn = frame_.lastDrawn();
    if (drawn.isEmpty()) return;
    const qreal ratio = frame_.image().devicePixelRatio();
    // The rectangle is in image pixels and the widget wants its own units, rounded outwards so no
    // edge is missed. At a ratio of 1.5, x 10 and width 20 become 6.67 to 20, so 6 to 20 is
    // repainted.
    update(
        QRectF(drawn.x() / ratio, drawn.y() / ratio, drawn.width() / ratio, drawn.height() / ratio)
            .toAlignedRect());
}

// Called in the Ready state, where the renderer and player exist. The view, size, pixel ratio and
// quality match those in repaintChanged, so both work on the same picture in frame_.
void FlashControl::drawFrame(QPainter& painter) {
    drawMovie(painter, frame_, *renderer_, *player_, viewTransform(), size(), devicePixelRatioF(),
              drawQuality());
}

}  // namespace control
