#include "swf/script/script_engine.h"

#include <algorithm>

#include "swf/player/movie_clip.h"
#include "swf/script/builtins.h"

namespace swf::script {

ScriptEngine::ScriptEngine(std::shared_ptr<const Movie> movie, Settings settings, ScriptHost& host)
    : movie_(std::move(movie)), host_(host) {
    settings.swfVersion = movie_->header.version;
    actionScript3_ = movie_->isActionScript3();
    vm_ = std::make_unique<Vm>(settings, static_cast<ScriptHost&>(*this));
    vm_->setRootTracer([this](Tracer& t) { markRoots(t); });
    const Rect& stage = movie_->header.stage;
    installStage(*vm_, stage.width() / 20.0, stage.height() / 20.0);
    onEnterFrame_ = vm_->key("onEnterFrame");
    onLoad_ = vm_->intern("onLoad");
    onUnload_ = vm_->intern("onUnload");
    vm_->addRoot(onEnterFrame_);
    vm_->addRoot(onLoad_);
    vm_->addRoot(onUnload_);
    for (const AssetName& e : movie_->exports) linkage_.emplace(e.id, e.name);
    pointer_ = std::make_unique<ClipPointer>(*this);
    pointer_->setMouse(vm_->getMember(Value::object(vm_->global()), "Mouse").objectOrNull());
    // Key and Selection as installed: scripts may rename or replace the globals.
    const Value global = Value::object(vm_->global());
    key_ = vm_->getMember(global, vm_->intern("Key")).objectOrNull();
    selection_ = vm_->getMember(global, vm_->intern("Selection")).objectOrNull();
    stage_ = vm_->getMember(global, vm_->intern("Stage")).objectOrNull();
}

ScriptEngine::~ScriptEngine() = default;

void ScriptEngine::markRoots(Tracer& t) {
    for (ClipRef* c : bySlot_) t.mark(c);
    for (const Unload& u : unloads_) t.mark(u.clip);
    sounds_.trace(t);
    if (pointer_) pointer_->trace(t);
    t.mark(key_);
    t.mark(selection_);
    t.mark(stage_);
    t.mark(menuOwner_);
    for (const Value& item : menuItems_) t.mark(item);
}

void ScriptEngine::setQuality(std::string q) {
    for (char& c : q) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (q == "LOW" || q == "MEDIUM" || q == "HIGH" || q == "BEST") quality_ = q;
}

ClipRef* ScriptEngine::clipFor(DisplayObject& instance) {
    const InstanceHandle h = instance.handle();
    if (h.slot >= bySlot_.size()) bySlot_.resize(h.slot + 1, nullptr);
    ClipRef*& slot = bySlot_[h.slot];
    if (slot && slot->handle() == h) return slot;
    Object* proto = vm_->clipPrototype();
    const InstanceKind kind = instance.kind();
    if (kind == InstanceKind::Button || kind == InstanceKind::EditText ||
        kind == InstanceKind::Video) {
        const char* cls = kind == InstanceKind::Button  ? "Button"
                          : kind == InstanceKind::Video ? "Video"
                                                        : "TextField";
        const Value ctor = vm_->getMember(Value::object(vm_->global()), vm_->intern(cls));
        const Value p = vm_->getMember(ctor, vm_->names().prototype);
        if (p.isObject()) proto = p.asObject();
    }
    slot = vm_->make<ClipRef>(proto, *this, h, kind);
    return slot;
}

ClipRef* ScriptEngine::findClip(const DisplayObject& instance) const {
    const InstanceHandle h = instance.handle();
    if (h.slot >= bySlot_.size()) return nullptr;
    ClipRef* clip = bySlot_[h.slot];
    return clip && clip->handle() == h ? clip : nullptr;
}

bool ScriptEngine::spendWork() {
    return player_ && player_->spendStepWork(player_->limits().scriptWork);
}

bool ScriptEngine::takesPointer(const DisplayObject& instance) {
    // Buttons of a movie whose scripts do not run still show their states.
    return actionScript3_ ? instance.isButton() : pointer_->takesPointer(instance);
}

const DisplayObject* ScriptEngine::hitArea(const DisplayObject& instance) {
    return pointer_->hitArea(instance);
}

bool ScriptEngine::tracksAsMenu(const DisplayObject& instance) {
    return pointer_->tracksAsMenu(instance);
}

void ScriptEngine::buttonEvent(DisplayObject& target, ButtonTransition transition) {
    if (!actionScript3_) pointer_->buttonEvent(target, transition);
}

void ScriptEngine::mouseEvent(MouseEvent event) {
    if (!actionScript3_) pointer_->mouseEvent(event);
}

void ScriptEngine::mouseWheel(int delta, DisplayObject* under) {
    if (!actionScript3_) pointer_->mouseWheel(delta, under);
}

bool ScriptEngine::usesHandCursor(const DisplayObject& instance) {
    return pointer_->usesHandCursor(instance);
}

bool ScriptEngine::hidesCursor() const {
    return pointer_->cursorHidden();
}

std::shared_ptr<const CodeBlock> ScriptEngine::codeFor(std::span<const std::uint8_t> bytes,
                                                       const std::shared_ptr<const Movie>& owner) {
    const std::shared_ptr<const Movie>& movie = owner ? owner : movie_;
    auto it = code_.find(bytes.data());
    if (it != code_.end() && it->second->bytes.size() == bytes.size() && it->second->owner == movie)
        return it->second;
    auto block = std::make_shared<CodeBlock>();
    block->owner = movie;
    block->bytes = bytes;
    block->swfVersion = movie->header.version;
    code_[bytes.data()] = block;
    return block;
}

void ScriptEngine::forgetCode(const Movie& movie) {
    if (&movie == movie_.get()) return;
    std::erase_if(code_, [&](const auto& entry) { return entry.second->owner.get() == &movie; });
}

const std::shared_ptr<const Movie>& ScriptEngine::placingMovie(
    const DisplayObject& instance) const {
    const DisplayObject* parent = instance.parent();
    if (parent && parent->clip()) return parent->clip()->sharedMovie();
    return movie_;
}

void ScriptEngine::stopAllSounds() {
    if (player_) player_->sounds().stopAll();
}

ClipObject* ScriptEngine::level(int n) {
    if (!player_) return nullptr;
    DisplayObject* o = player_->level(n);
    return o ? clipFor(*o) : nullptr;
}

Value ScriptEngine::classFor(const DisplayObject& instance) {
    const Movie& movie = *placingMovie(instance);
    auto registered = [&](const std::string& name) {
        return vm_->getMember(Value::object(vm_->registry()), vm_->intern(name));
    };
    if (&movie != movie_.get()) {
        // A loaded movie's linkage names are few and looked up where its clips are made.
        for (const AssetName& e : movie.exports) {
            if (e.id != instance.characterId) continue;
            if (const Value ctor = registered(e.name); ctor.isObject()) return ctor;
        }
        return Value();
    }
    auto range = linkage_.equal_range(instance.characterId);
    for (auto it = range.first; it != range.second; ++it) {
        if (const Value ctor = registered(it->second); ctor.isObject()) return ctor;
    }
    return Value();
}

void ScriptEngine::attached(Player& player) {
    player_ = &player;
}

void ScriptEngine::instanceCreated(DisplayObject& instance) {
    if (!actionScript3_ && instance.kind() == InstanceKind::EditText) bindField(instance);
    if (actionScript3_ || instance.kind() != InstanceKind::Clip) return;
    ClipRef* ref = clipFor(instance);
    // A registered class makes the instance one of its own; the constructor runs with the
    // load event (or at once, for what attachMovie makes).
    const Value ctor = classFor(instance);
    if (!ctor.isObject()) return;
    const Value proto = vm_->getMember(ctor, vm_->names().prototype);
    if (proto.isObject()) ref->setProto(proto.asObject());
    ref->pendingConstructor = ctor;
    if (hasHandler(*ref, onEnterFrame_)) instance.setWantsEnterFrame(true);
}

bool ScriptEngine::hasHandler(ClipRef& clip, String* name) {
    return vm_->hasProperty(&clip, name);
}

void ScriptEngine::construct(ClipRef& clip) {
    if (!clip.pendingConstructor.isObject()) return;
    const Value ctor = clip.pendingConstructor;
    clip.pendingConstructor = Value();
    Vm::Rooted keep(*vm_, ctor);
    vm_->defineOwn(&clip, vm_->names().protoConstructor, ctor, kDontEnum);
    const Value proto = vm_->getMember(ctor, vm_->names().prototype);
    Object* home = proto.objectOrNull();
    vm_->callFunction(ctor, Value::object(&clip), {}, home);
}

void ScriptEngine::runClipEvents(ClipRef& clip, std::span<const ClipAction> actions,
                                 std::uint32_t events, const std::shared_ptr<const Movie>& owner) {
    for (const ClipAction& a : actions) {
        if ((a.events & events) && !a.actions.empty())
            vm_->runActions(codeFor(a.actions, owner), &clip);
    }
}

void ScriptEngine::runInitAction(MovieClip& timeline, const DoInitAction& action) {
    if (actionScript3_) return;
    vm_->runActions(codeFor(action.actions, timeline.sharedMovie()), clipFor(timeline.instance()));
}

void ScriptEngine::clipLoaded(DisplayObject& instance) {
    if (actionScript3_) return;
    ClipRef* clip = clipFor(instance);
    Vm::Rooted keep(*vm_, Value::object(clip));
    const std::shared_ptr<const Movie> placing = placingMovie(instance);
    runClipEvents(*clip, instance.clipActions, kClipInitialize | kClipConstruct, placing);
    construct(*clip);
    if (DisplayObject* o = clip->instance())
        runClipEvents(*clip, o->clipActions, kClipLoad, placing);
    if (clip->isLive()) vm_->callMethod(clip, "onLoad");
    if (DisplayObject* o = clip->instance(); o && hasHandler(*clip, onEnterFrame_)) {
        o->setWantsEnterFrame(true);
    }
}

void ScriptEngine::variablesArrived(Object* target) {
    ClipObject* c = target ? target->asClip() : nullptr;
    if (actionScript3_ || !c || !c->isLive()) return;
    auto* clip = static_cast<ClipRef*>(c);
    Vm::Rooted keep(*vm_, Value::object(clip));
    if (DisplayObject* o = clip->instance())
        runClipEvents(*clip, o->clipActions, kClipData, placingMovie(*o));
    if (clip->isLive()) vm_->callMethod(clip, "onData");
}

void ScriptEngine::enterFrame(DisplayObject& instance) {
    if (actionScript3_) return;
    ClipRef* clip = clipFor(instance);
    Vm::Rooted keep(*vm_, Value::object(clip));
    runClipEvents(*clip, instance.clipActions, kClipEnterFrame, placingMovie(instance));
    if (clip->isLive()) vm_->callMethod(clip, "onEnterFrame");
}

void ScriptEngine::runFrameScript(MovieClip& timeline, std::span<const std::uint8_t> actions) {
    if (actionScript3_) return;
    vm_->runActions(codeFor(actions, timeline.sharedMovie()), clipFor(timeline.instance()));
}

void ScriptEngine::instanceRemoved(DisplayObject& instance) {
    const InstanceHandle h = instance.handle();
    if (h.slot >= bySlot_.size()) return;
    ClipRef* clip = bySlot_[h.slot];
    if (!clip || clip->handle() != h) return;
    bySlot_[h.slot] = nullptr;
    bool wanted = false;
    for (const ClipAction& a : instance.clipActions) wanted |= (a.events & kClipUnload) != 0;
    if (wanted || hasHandler(*clip, onUnload_))
        unloads_.push_back({clip, instance.clipActions, placingMovie(instance)});
}

void ScriptEngine::contentReplaced(DisplayObject& instance) {
    const InstanceHandle h = instance.handle();
    if (h.slot >= bySlot_.size()) return;
    ClipRef* clip = bySlot_[h.slot];
    if (!clip || clip->handle() != h) return;
    // The clip starts over as a plain MovieClip: its variables, handlers and class went with
    // the old content.
    clip->properties().clear();
    clip->setProto(vm_->clipPrototype());
    clip->pendingConstructor = Value();
    // onClipEvent handlers belong to the placement, which stays.
    instance.setWantsEnterFrame(std::ranges::any_of(
        instance.clipActions, [](const ClipAction& a) { return a.events & kClipEnterFrame; }));
}

bool ScriptEngine::runQueued() {
    bool ran = false;
    const double now = host_.elapsedMs();
    if (now != timersRunAt_) {
        timersRunAt_ = now;
        vm_->runTimers();
    }
    // Sounds that ended since the last frame: their onSoundComplete.
    if (player_ && sounds_.deliverFinished(*vm_, player_->sounds())) ran = true;
    while (!unloads_.empty()) {
        const Unload u = unloads_.front();
        unloads_.pop_front();
        Vm::Rooted keep(*vm_, Value::object(u.clip));
        runClipEvents(*u.clip, u.actions, kClipUnload, u.owner);
        vm_->callMethod(u.clip, "onUnload");
        ran = true;
    }
    while (!imageLoads_.empty() && player_) {
        const ImageLoad load = std::move(imageLoads_.front());
        imageLoads_.pop_front();
        DisplayObject* holder = player_->find(load.holder);
        if (!holder) continue;
        ClipRef* ref = clipFor(*holder);
        vm_->getUrlFor(ref, load.url, ref->targetPath(false), 0, true, false);
        ran = true;
    }
    if (std::exchange(stageResized_, false)) {
        // Stage's listeners hear it once for every change told since the last time.
        const Value stage = vm_->getMember(Value::object(vm_->global()), vm_->intern("Stage"));
        if (Object* o = stage.objectOrNull()) {
            const Value message = Value::string(vm_->intern("onResize"));
            vm_->callMethod(o, "broadcastMessage", std::span<const Value>(&message, 1));
        }
        ran = true;
    }
    if (!ran) syncBoundFields();
    return ran;
}

std::optional<std::pair<double, double>> ScriptEngine::stageSize() {
    if (!player_) return std::nullopt;
    return player_->stageSize();
}

std::optional<std::string> ScriptEngine::stageSetting(bool align) {
    if (!player_) return std::nullopt;
    return align ? player_->stageSettings().align : player_->stageSettings().scaleMode;
}

void ScriptEngine::setStageSetting(bool align, std::string value) {
    if (!player_) return;
    if (align)
        player_->setStageAlign(std::move(value));
    else
        player_->setStageScaleMode(std::move(value));
}

void ScriptEngine::setClipboard(std::string_view text) {
    if (TextClipboard* clipboard = player_ ? player_->textClipboard() : nullptr)
        clipboard->setText(std::string(text));
}

void ScriptEngine::loadImage(DisplayObject& holder, std::string_view url) {
    if (actionScript3_ || imageLoads_.size() >= 4096) return;
    imageLoads_.push_back({holder.handle(), std::string(url)});
}

bool ScriptEngine::wantsTicks() const {
    return vm_->hasTimers() || sounds_.waiting();
}

namespace {

void copyProperties(Vm& vm, const Value& from, Object* to) {
    Object* source = from.objectOrNull();
    if (!source) return;
    for (String* name : vm.enumerate(source)) {
        const Value v = vm.getMember(from, name);
        Vm::Rooted keep(vm, v);
        vm.setMember(to, name, v);
    }
}

}  // namespace

ClipRef* ScriptEngine::attachClip(Vm& vm, ClipRef& parent, std::string_view linkage,
                                  std::string_view name, int depth, const Value& init) {
    MovieClip* t = parent.timeline();
    if (!t || !player_) return nullptr;
    const auto id = t->exportedCharacter(linkage, vm.caseSensitive());
    if (!id) return nullptr;
    return adopt(vm, t->attach(*id, name, depth), init);
}

ClipRef* ScriptEngine::adopt(Vm& vm, DisplayObject* made, const Value& init) {
    if (!made) return nullptr;
    ClipRef* clip = clipFor(*made);
    Vm::Rooted keep(vm, Value::object(clip));
    copyProperties(vm, init, clip);
    construct(*clip);
    return clip;
}

ClipRef* ScriptEngine::duplicateClip(Vm& vm, ClipRef& source, std::string_view name, int depth,
                                     const Value& init) {
    DisplayObject* o = source.instance();
    if (!o || !o->parent() || !o->parent()->clip()) return nullptr;
    return adopt(vm, o->parent()->clip()->duplicate(*o, name, depth), init);
}

}  // namespace swf::script
