#pragma once

// The script machine plugged into the player: a swf::ScriptRunner that runs frame scripts,
// init actions, clip events and handlers (onLoad, onEnterFrame, onUnload...) in the player's
// phases, and gives each instance on stage its one script object (ClipRef).
//
//   auto engine = std::make_unique<swf::script::ScriptEngine>(movie, settings, host);
//   swf::Player player(movie, limits, std::move(engine), swf::StartState::Playing);
//
// `host` hears trace lines, notices, fscommands and URLs, and gives the movie's clock.

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "swf/format/movie.h"
#include "swf/player/bitmap_drawer.h"
#include "swf/player/player.h"
#include "swf/player/script_runner.h"
#include "swf/script/clip_pointer.h"
#include "swf/script/clip_ref.h"
#include "swf/script/movie_menu.h"
#include "swf/script/script_sounds.h"
#include "swf/script/vm.h"

namespace swf::script {

// What the movie window and --info say of a movie whose file says it needs ActionScript 3.
inline constexpr std::string_view kActionScript3Notice =
    "This movie needs ActionScript 3, which Quelmar does not run yet.";

class ScriptEngine : public ScriptRunner, private ScriptHost {
  public:
    ScriptEngine(std::shared_ptr<const Movie> movie, Settings settings, ScriptHost& host);
    ~ScriptEngine() override;

    Vm& vm() { return *vm_; }
    Player* player() const { return player_; }
    const Movie& movie() const { return *movie_; }

    // The script object of an instance (made on first use, the same one for its whole life).
    ClipRef* clipFor(DisplayObject& instance);
    // The script object of an instance if it has one already.
    ClipRef* findClip(const DisplayObject& instance) const;
    // Charges the step in progress for a handler the engine calls on its own (the pointer's
    // events reach every clip); false once the step's work is spent.
    bool spendWork();
    // The mouse as scripts hear it (clip_pointer.h).
    ClipPointer& pointer() { return *pointer_; }
    // The action block of bytes a movie holds, ready to run (made once per block); `owner` is
    // the movie the bytes live in (the main one, or one loaded into a clip).
    std::shared_ptr<const CodeBlock> codeFor(std::span<const std::uint8_t> bytes,
                                             const std::shared_ptr<const Movie>& owner);
    std::shared_ptr<const CodeBlock> codeFor(std::span<const std::uint8_t> bytes) {
        return codeFor(bytes, movie_);
    }
    // A loaded movie has left the stage: the blocks made of its bytes are no longer kept here
    // (functions made from them keep theirs).
    void forgetCode(const Movie& movie);

    // Script-made instances: the registered class's constructor (or none) after the initial
    // properties are copied.
    ClipRef* attachClip(Vm& vm, ClipRef& parent, std::string_view linkage, std::string_view name,
                        int depth, const Value& init);
    ClipRef* duplicateClip(Vm& vm, ClipRef& source, std::string_view name, int depth,
                           const Value& init);
    // Runs a constructor still pending on a clip.
    void construct(ClipRef& clip);
    // Variables that loadVariables asked for have arrived in `target`: a live clip's
    // onClipEvent(data) handlers run, then its onData. Anything else hears nothing.
    void variablesArrived(Object* target);

    std::string movieUrl() const { return url_; }
    void setMovieUrl(std::string url) { url_ = std::move(url); }
    const std::string& quality() const { return quality_; }
    void setQuality(std::string q);
    String* onEnterFrameKey() { return onEnterFrame_; }
    // The Sound objects waiting for the ends of their sounds.
    ScriptSounds& sounds() { return sounds_; }
    // What draws into BitmapData objects (the host's renderer); null leaves draw() and
    // applyFilter() doing nothing.
    void setBitmapDrawer(BitmapDrawer* drawer) { bitmapDrawer_ = drawer; }
    BitmapDrawer* bitmapDrawer() const { return bitmapDrawer_; }
    // The movie's _focusrect (an instance may set its own).
    bool focusRect() const { return focusRect_; }
    void setFocusRect(bool shown) { focusRect_ = shown; }
    // Key and Selection, once installed (their listeners hear the keyboard and the focus).
    Object* keyObject() const { return key_; }
    Object* selectionObject() const { return selection_; }
    // The right-click menu at a stage point (engine_menu.cpp): the menu of the topmost instance
    // there, or of the nearest parent, whose `menu` holds one, else the root's; its onSelect
    // runs first, as a step of the player's. chooseMenuItem runs the onSelect of an item of the
    // menu opened last, by its place in MovieMenu::items.
    MovieMenu openMenu(HitPoint stage);
    void chooseMenuItem(std::size_t index);

    // ScriptRunner
    void attached(Player& player) override;
    void runInitAction(MovieClip& timeline, const DoInitAction& action) override;
    void clipLoaded(DisplayObject& clip) override;
    void enterFrame(DisplayObject& clip) override;
    void runFrameScript(MovieClip& clip, std::span<const std::uint8_t> actions) override;
    bool runQueued() override;
    void instanceCreated(DisplayObject& instance) override;
    void loadImage(DisplayObject& holder, std::string_view url) override;
    void instanceRemoved(DisplayObject& instance) override;
    void contentReplaced(DisplayObject& clip) override;
    bool wantsTicks() const override;
    bool takesPointer(const DisplayObject& instance) override;
    const DisplayObject* hitArea(const DisplayObject& instance) override;
    bool tracksAsMenu(const DisplayObject& instance) override;
    void buttonEvent(DisplayObject& target, ButtonTransition transition) override;
    void mouseEvent(MouseEvent event) override;
    void mouseWheel(int delta, DisplayObject* under) override;
    bool usesHandCursor(const DisplayObject& instance) override;
    bool hidesCursor() const override;
    void textEvent(DisplayObject& field, TextEvent event) override;
    void textLink(DisplayObject& field, std::string_view url, std::string_view target) override;
    void stageResized() override { stageResized_ = true; }
    // The keyboard and the focus (engine_keys.cpp).
    void keyEvent(KeyEvent event) override;
    TabStop tabStop(const DisplayObject& instance) override;
    bool showsFocusRect(const DisplayObject& instance) override;
    swf::Box stageBox(const DisplayObject& instance) override;
    void focusChanged(DisplayObject* from, DisplayObject* to) override;

  private:
    friend class ClipPointer;
    // ScriptHost, for the machine.
    void trace(std::string_view line) override { host_.trace(line); }
    double elapsedMs() override { return host_.elapsedMs(); }
    void notice(std::string_view message) override { host_.notice(message); }
    void fsCommand(std::string_view command, std::string_view args) override {
        host_.fsCommand(command, args);
    }
    void getUrl(std::string_view url, std::string_view target, int method, bool loadTarget,
                bool loadVariables) override {
        host_.getUrl(url, target, method, loadTarget, loadVariables);
    }
    ClipObject* level(int n) override;
    void stopAllSounds() override;
    void setClipboard(std::string_view text) override;
    std::optional<std::pair<double, double>> stageSize() override;
    std::optional<std::string> stageSetting(bool align) override;
    void setStageSetting(bool align, std::string value) override;

    // A clip a script just made: its initial properties, then its class's constructor.
    ClipRef* adopt(Vm& vm, DisplayObject* made, const Value& init);
    // Runs the clip event handlers of an instance's placement for these events; they live in
    // the movie of the timeline that placed it.
    void runClipEvents(ClipRef& clip, std::span<const ClipAction> actions, std::uint32_t events,
                       const std::shared_ptr<const Movie>& owner);
    bool hasHandler(ClipRef& clip, String* name);
    Value classFor(const DisplayObject& instance);
    const std::shared_ptr<const Movie>& placingMovie(const DisplayObject& instance) const;
    // The script object of an instance if one was made (none is made here).
    ClipRef* existingClip(const DisplayObject& instance) const;
    void markRoots(Tracer& t);
    // Text fields bound to variables (text_binding.cpp): each shows its variable, and what is
    // typed into it sets the variable.
    void bindField(DisplayObject& field);
    void syncBoundFields();
    struct Binding {
        InstanceHandle field;
        std::string shown;  // the variable's text the field was last given
    };
    std::vector<Binding> bindings_;

    std::shared_ptr<const Movie> movie_;
    ScriptHost& host_;
    std::unique_ptr<Vm> vm_;
    Player* player_ = nullptr;
    bool actionScript3_ = false;
    std::vector<ClipRef*> bySlot_;
    std::unordered_map<const std::uint8_t*, std::shared_ptr<const CodeBlock>> code_;
    // Linkage names of exported characters, for registered classes.
    std::unordered_multimap<std::uint16_t, std::string> linkage_;
    struct Unload {
        ClipRef* clip;
        std::span<const ClipAction> actions;
        std::shared_ptr<const Movie> owner;  // keeps the actions' bytes
    };
    std::deque<Unload> unloads_;
    // Images of text fields to load into their clips (loadImage), from runQueued.
    struct ImageLoad {
        InstanceHandle holder;
        std::string url;
    };
    std::deque<ImageLoad> imageLoads_;
    bool stageResized_ = false;
    double timersRunAt_ = -1;
    std::string url_;
    std::string quality_ = "HIGH";
    String* onEnterFrame_ = nullptr;
    String* onLoad_ = nullptr;
    String* onUnload_ = nullptr;
    ScriptSounds sounds_;
    std::unique_ptr<ClipPointer> pointer_;
    BitmapDrawer* bitmapDrawer_ = nullptr;
    bool focusRect_ = true;
    Object* key_ = nullptr;
    Object* selection_ = nullptr;
    Object* stage_ = nullptr;
    // The menu opened last: whose it is and its items, by their place in MovieMenu::items.
    Value menuOwner_;
    std::vector<Value> menuItems_;
};

}  // namespace swf::script
