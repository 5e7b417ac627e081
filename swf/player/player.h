#pragma once

// swf::Player plays a decoded movie: it owns the levels (level 0 is the movie's main
// timeline), steps them frame by frame, seeks to any frame, runs the scripts of the frames
// through a ScriptRunner, and offers what the renderer reads.
//
//   auto player = swf::Player(std::make_shared<swf::Movie>(swf::parseMovie(bytes)));
//   player.advance();                        // one frame at the movie's frame rate
//   renderer.draw(player, ...);
//
// A movie still arriving is played as far as it has come: the loader keeps the Movie it grows
// alive in the shared pointer (an aliasing pointer into its MovieStream works) and reports each
// feed with setFramesLoaded().

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "swf/format/movie.h"
#include "swf/player/cursor.h"
#include "swf/player/display_list.h"
#include "swf/player/focus_input.h"
#include "swf/player/frame_script.h"
#include "swf/player/key_input.h"
#include "swf/player/movie_clip.h"
#include "swf/player/player_context.h"
#include "swf/player/pointer_drag.h"
#include "swf/player/pointer_input.h"
#include "swf/player/script_runner.h"
#include "swf/player/sound_control.h"
#include "swf/player/text_input.h"

namespace swf {

// Whether the main timeline plays from its first frame. Either way the first frame's scripts
// run when it is first shown and have the last word: a stop there stops a movie started
// playing, a play there plays one started stopped.
enum class StartState : std::uint8_t { Playing, Stopped };

// The highest level a movie may be loaded into.
constexpr int kMaxLevel = 16383;

// The view showing the movie as the host has it when the player is made: what Stage reads
// from the first frame's scripts on (its scale mode, alignment, and size in noScale mode).
struct StageView {
    std::string scaleMode = "showAll";
    std::string align;               // letters of L, T, R, B
    double width = -1, height = -1;  // pixels; negative while the host does not know it
};

class Player {
  public:
    // The first frame is built, and its scripts run, before the constructor returns (or, for a
    // movie still arriving, once it has come); a runner given here (instead of
    // SimpleFrameScripts) already runs those, with text fields measured by the measurer given
    // (render::makeTextMeasurer; estimated without one) and the stage seen through `view`.
    explicit Player(std::shared_ptr<const Movie> movie, PlayerLimits limits = {},
                    std::unique_ptr<ScriptRunner> scripts = nullptr,
                    StartState start = StartState::Playing,
                    std::shared_ptr<TextMeasurer> textMeasurer = nullptr, StageView view = {});
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    const Movie& movie() const { return *movie_; }
    Rect stageRect() const { return movie_->header.stage; }  // twips
    Rgba backgroundColor() const;                            // white if the movie sets none
    double frameRate() const { return movie_->header.frameRate(); }

    // The main timeline. Frames count from 1; currentFrame() is 0 until the first frame has
    // arrived.
    int currentFrame() const { return root_->currentFrame(); }
    int frameCount() const { return root_->frameCount(); }
    int framesLoaded() const { return root_->framesAvailable(); }
    bool isLoading() const { return root_->isLoading(); }
    bool isPlaying() const { return root_->isPlaying(); }
    bool loops() const { return loop_; }

    void play() { root_->play(); }
    void stop() { root_->stop(); }
    // Whether the main timeline goes back to its first frame after its last (or stops there).
    void setLoop(bool loop) { loop_ = loop; }

    // One tick: the main timeline moves on a frame if playing, every clip on stage moves on
    // its own, then the phases of script_runner.h run.
    void advance();
    // Shows a frame of the main timeline (clamped to the frames loaded) with the display list
    // playing to it builds, keeping the instances that stay on stage and those scripts made,
    // and runs its scripts. Clips that stay keep their own playheads and clips placed anew
    // start at their first frame, as on any frame change; the seek does not step them. The
    // playing state does not change.
    void gotoFrame(int frame);
    bool gotoLabel(std::string_view label);
    // The step commands: the next or previous frame (no wrapping), then halt.
    void nextFrame();
    void prevFrame();

    // True when advance() would change anything: a playhead that would move, a playing
    // timeline that would stop, a clip that wants enterFrame or a runner that wants ticks.
    // When false, a host need not tick.
    bool isAnimating() const;
    // Grows with every change to what is drawn; equal versions draw equal pictures.
    std::uint64_t version() const { return context_.version + *context_.bitmapChanges; }
    // Spends a BitmapData operation's pixels from the tick's allowance; false (counted in the
    // warnings) when it is spent.
    bool spendBitmapWork(std::uint64_t pixels) { return context_.spendBitmapWork(pixels); }
    // What a bitmap made by this player's scripts counts its changes in.
    std::weak_ptr<std::uint64_t> bitmapChangeCounter() const { return context_.bitmapChanges; }

    // The main timeline's children, as the renderer draws them.
    const DisplayList& displayList() const { return root_->displayList(); }
    // The levels by number, each a clip instance; level 0 is the main timeline.
    const DisplayList& levels() const { return levels_; }
    MovieClip& root() { return *root_; }
    DisplayObject* level(int number) const;

    // The live instance a handle names, or null once it has left the stage.
    DisplayObject* find(InstanceHandle handle) const { return context_.registry.find(handle); }
    // The character a linkage name exports (for attachMovie); ASCII case is ignored unless
    // asked not to.
    std::optional<std::uint16_t> exportedCharacter(std::string_view name, bool caseSensitive) const;

    // Streaming: `frames` whole frames of the main timeline are in; `complete` once no more
    // will come. A player made this way starts on its first frame as soon as it arrives.
    void setFramesLoaded(int frames, bool complete);

    // The dictionary, for drawing: definitions by character id, typed.
    const Definition* definition(std::uint16_t id) const { return movie_->dictionary.find(id); }
    template <class T>
    const T* definitionAs(std::uint16_t id) const {
        return movie_->dictionary.get<T>(id);
    }

    const PlayerWarnings& warnings() const { return context_.warnings; }
    const PlayerLimits& limits() const { return context_.limits; }
    // What the step in progress may still do (PlayerLimits::maxStepWork); once it is 0 the
    // player runs no more scripts in this step, and a script engine may end a script that
    // keeps it busy.
    std::size_t stepWorkLeft() const { return context_.workLeft(); }
    // Charges the step in progress for work a script engine does on its own (each handler it
    // calls for an event); false, and counted as cut off, once it is spent.
    bool spendStepWork(std::size_t units);

    // The pointer, in stage twips (pointer_input.h). Each call is a step of its own that runs
    // the button actions and handlers it causes; after every tick what is under a still
    // pointer is looked at again.
    void pointerMove(double x, double y);
    // With `extendSelection` (Shift held) a press in the text field with the focus moves the
    // selection's end there instead of the caret.
    void pointerDown(bool extendSelection = false);
    void pointerUp();
    void pointerLeave();
    // The wheel turned by `delta` lines (up is positive) where the pointer is.
    void pointerWheel(int delta);
    std::optional<HitPoint> pointerPosition() const { return pointer_->position(); }
    // Where the pointer was last on stage, kept after it leaves (the origin before it came).
    HitPoint lastPointerPosition() const { return pointer_->lastPosition(); }
    bool isPointerDown() const { return pointer_->isDown(); }
    // The active object the pointer tracks (hovered or pressed), or null.
    DisplayObject* pointerTarget() const { return pointer_->target(); }
    // The cursor for where the pointer is (cursor.h): the hand over an active object that is
    // hovered or pressed with the pointer on it, unless its script says otherwise; hidden
    // while scripts hide it.
    Cursor cursor() const;

    // Dragging (pointer_drag.h): one instance at a time follows the pointer. A drag of an
    // instance that leaves the stage is over.
    void startDrag(DisplayObject& instance, bool lockCenter,
                   std::optional<DragBounds> bounds = std::nullopt);
    void stopDrag() { drag_->stop(); }
    DisplayObject* dragTarget() const { return drag_->target(); }
    // Where the instance dragged last is dropped: the topmost instance under the pointer that
    // shows something, outside the dragged one; null when it is not the one dragged last.
    DisplayObject* dropTarget(const DisplayObject& dragged);
    // hitTest by shape: whether a stage point (twips) falls on the instance's shapes, through
    // the masks over it and its parents and their scrollRects; hidden or not (_visible plays
    // no part, as in the classic player).
    bool hitsShape(const DisplayObject& instance, HitPoint stage);
    // The topmost instance at a stage point that shows something, active or not (the one a
    // right-click is over); null over the bare stage.
    DisplayObject* instanceAt(HitPoint stage);
    // Work from outside the player's own calls (a host running a script's callback) as a step
    // of its own: what it queues runs before this returns.
    void runStep(const std::function<void()>& work);

    // Text fields (text_input.h). Typing and commands go to the field with the focus; each
    // call is a step of its own, and an edit runs the field's handlers and sets its variable.
    // Each returns true when a field took the input.
    bool textInput(std::string_view utf8);
    bool textCommand(TextCommand command, bool extendSelection = false);
    // A double click where the pointer is selects the word there, a triple click the
    // paragraph. (pointerWheel scrolls the field under the pointer too.)
    bool pointerDoubleClick();
    bool pointerTripleClick();
    DisplayObject* textFocus() const { return text_->focus(); }
    void setTextFocus(DisplayObject* field) { text_->setFocus(field); }
    // Whether the pointer is over text that can be selected (the I-beam cursor).
    bool isOverSelectableText() const;
    // Whether the pointer is over a link of a field's text (the hand shows there).
    bool isOverTextLink() const;
    // The host's caret timer: every half second or so, while a field has the focus.
    void blinkCaret() { text_->blink(); }
    bool wantsCaretBlink() const { return textFocus() != nullptr; }
    // The clipboard for copy, cut and paste; the player does not own it.
    void setTextClipboard(TextClipboard* clipboard) { text_->setClipboard(clipboard); }
    TextClipboard* textClipboard() const { return text_->clipboard(); }
    // How text fields are measured (the renderer's layout); estimated without one.
    void setTextMeasurer(std::shared_ptr<TextMeasurer> measurer);

    // The keyboard, by classic key code (key_input.h) and the character the key types (0 for
    // none). Each call is a step of its own: scripts hear the key (Key listeners, clip key
    // events), buttons whose key-press condition names it run those actions, Tab and
    // Shift+Tab move the focus, Enter and Space press a focused button. A key held down
    // repeats keyDown.
    void keyDown(int code, char32_t character = 0);
    void keyUp(int code, char32_t character = 0);
    // Every key up, without events (the window lost the keyboard).
    void releaseKeys() { keys_.releaseAll(); }
    const KeyboardState& keyboard() const { return keys_; }

    // The keyboard focus (focus_input.h). setFocus is Selection.setFocus's; the rectangle
    // shows after Tab and after setFocus, and goes when the mouse is pressed.
    DisplayObject* focus() const { return focus_->focused(); }
    void setFocus(DisplayObject* instance, bool showRect = true);
    std::vector<DisplayObject*> tabOrder() const { return focus_->tabOrder(); }
    // The stage box (twips) to draw the yellow focus rectangle around, while one shows.
    std::optional<Box> focusRect() const { return focus_->rect(); }

    // Movies loaded by the movie (loadMovie, loadMovieNum). A clip's content becomes the
    // movie's main timeline from its first frame: its children go, the instance keeps its
    // place, transform and name, and its characters come from the new movie's dictionary. A
    // level is made for the movie, or its content replaced (level 0 is the main timeline; the
    // stage keeps the first movie's size, rate and background). `framesLoaded` is -1 for a movie
    // that is all there, else the frames whole so far (then report more with setLoadProgress).
    // Null when the target is not a clip on stage. Called from a script, the new frame's work
    // joins the running phases; otherwise it runs before returning.
    DisplayObject* loadMovie(DisplayObject& clip, std::shared_ptr<const Movie> movie,
                             int framesLoaded = -1);
    DisplayObject* loadLevel(int number, std::shared_ptr<const Movie> movie, int framesLoaded = -1);
    // unloadMovie: a clip is left empty, a level other than 0 goes.
    void unloadMovie(DisplayObject& clip);
    void unloadLevel(int number);
    // Grows each time a loaded movie leaves the stage and its definitions are freed: what a
    // cache keyed by definition holds may then name another movie's.
    std::uint64_t moviesUnloaded() const { return context_.moviesForgotten(); }
    // A movie still arriving in a clip: whole frames so far, and the bytes.
    void setLoadProgress(DisplayObject& clip, int framesLoaded, bool complete,
                         std::int64_t bytesLoaded);

    // Replaces the script runner (by default SimpleFrameScripts); it takes over from the next
    // script on.
    void setScriptRunner(std::unique_ptr<ScriptRunner> runner);
    ScriptRunner& scriptRunner() const { return *scripts_; }
    // Media observers are called in the order added; the player does not own them.
    void addMediaObserver(MediaObserver* observer);
    void removeMediaObserver(MediaObserver* observer);
    // The movie's sound as scripts and buttons steer it: sounds started for an instance (a
    // button's transition sound is sounds().start(&button, {id, info})), stopped, transformed.
    PlayerSounds& sounds() { return sounds_; }
    const PlayerSounds& sounds() const { return sounds_; }

    // The stage as scripts see it (Stage). The host tells the size of the view that shows the
    // movie (pixels); scripts ask the host for a scale mode ("showAll", "noBorder", "exactFit",
    // "noScale") and an alignment ("", "T", "LT", ...), counted in `changes` so that the host
    // sees a new request. In noScale mode Stage.width and Stage.height are the view's size, and
    // each change of it is told to the scripts (onResize), once.
    struct StageSettings {
        std::string scaleMode = "showAll";
        std::string align;
        std::uint64_t changes = 0;
    };
    const StageSettings& stageSettings() const { return stage_; }
    void setStageScaleMode(std::string mode);
    // The host's own scale mode (its settings, its menu, fscommand allowscale): what
    // Stage.scaleMode reads from now on, and Stage.width and height with it. Not counted in
    // `changes`, which are the scripts' requests. A change of size is heard (onResize) in the
    // step this is called in: from outside one, call it in runStep.
    void setViewScaleMode(std::string mode);
    void setStageAlign(std::string align);
    // The host's own alignment (its AlignMode setting): what Stage.align reads from now on,
    // not counted in `changes`.
    void setViewAlign(std::string align);
    void setViewSize(double widthPx, double heightPx);
    // Stage.width and Stage.height in pixels.
    std::pair<double, double> stageSize() const;

  private:
    // Takes the scale mode of that name (in any case) if it is one; `changed` says whether the
    // mode changed, the result whether Stage's size did.
    bool changeScaleMode(const std::string& mode, bool& changed);
    // The keyboard focus moved: a text field there gets the caret (player_keys.cpp).
    void focusTextField();
    // Tells the script runner what an edit did to the focused field.
    void textEdited(const TextEditResult& result);
    void scrollTextByWheel(HitPoint at, int delta);

    std::shared_ptr<const Movie> movie_;
    std::unique_ptr<ScriptRunner> scripts_;
    std::shared_ptr<TextMeasurer> textMeasurer_;
    PlayerContext context_;
    PlayerSounds sounds_{context_.registry};
    std::unique_ptr<TimelineIndex> rootIndex_;
    DisplayList levels_;
    MovieClip* root_ = nullptr;
    std::unique_ptr<PointerInput> pointer_;
    std::unique_ptr<PointerDrag> drag_;
    std::unique_ptr<TextInput> text_;
    std::unique_ptr<FocusInput> focus_;
    KeyboardState keys_;
    bool loop_ = true;
    StageSettings stage_;
    std::pair<double, double> viewSize_{-1, -1};
    // Linkage names to characters, made on first use and again when more exports arrive.
    mutable std::unordered_map<std::string, std::uint16_t> exportsExact_, exportsFolded_;
    mutable std::size_t exportsIndexed_ = 0;
};

}  // namespace swf
