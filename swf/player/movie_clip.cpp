/*
 * Runs the timeline of a clip and owns the instances placed in it. step(), the goto methods and
 * the loading of a movie lead to enterFrame(), which queues the frame's scripts, tells the media
 * observers and then brings depths in line through syncDepth(). Timeline placements go through
 * place() and script ones through attach() and its kin, but both meet in adopt(), where instances
 * are made; removal goes through eraseChild() and destroyTree(). The shared context holds the work
 * budget, the instance count and the handles, and timelineOwned_ decides whether the timeline may
 * touch a child.
 */
#include "swf/player/movie_clip.h"

#include <algorithm>

#include "swf/player/text_field.h"

namespace swf {
namespace {

// One state of a button as a depth table. Records are numbered in order so that each keeps one
// identity for as long as the button does.
DepthTable buttonState(const ButtonDefinition& button, std::uint8_t state) {
    DepthTable table;
    std::uint32_t serial = 0;
    for (const ButtonRecord& record : button.records) {
        // Counted before the state test, so a record has the same serial in every state: the third
        // record is 3 wherever it shows, and showButtonState() can tell by it that a child may
        // stay.
        ++serial;
        if (!(record.states & state)) continue;
        Placement p;
        p.serial = p.revision = serial;
        p.characterId = record.characterId;
        p.matrix = record.matrix;
        p.colorTransform = record.colorTransform;
        p.filters = record.filters;
        p.blendMode = record.blendMode;
        // With two records at one depth in the same state the first one stays, as try_emplace
        // leaves an existing entry alone.
        table.try_emplace(record.depth, std::move(p));
    }
    return table;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

bool validDepth(int depth) {
    return depth >= 0 && depth <= kMaxDepth;
}

bool hasEnterFrameHandler(std::span<const ClipAction> actions) {
    return std::ranges::any_of(actions,
                               [](const ClipAction& a) { return a.events & kClipEnterFrame; });
}

}  // namespace

// One shared definition for the whole run, so its address can be kept by any number of instances.
// Its empty timeline makes adopt() pass no index, which gives the clip a single fixed frame.
const Definition& emptyClipDefinition() {
    static const Definition empty = SpriteDefinition{};
    return empty;
}

MovieClip::MovieClip(PlayerContext& context, DisplayObject& owner, TimelineIndex* index,
                     int declaredFrames, int nesting, std::shared_ptr<const Movie> movie,
                     std::uint64_t movieSerial)
    : context_(context),
      owner_(owner),
      movie_(std::move(movie)),
      movieSerial_(movieSerial),
      index_(index),
      declaredFrames_(declaredFrames),
      nesting_(nesting) {
    if (!index_) {
        // Fixed content: one frame, shown at once.
        frame_ = 0;
        playing_ = false;
    }
}

MovieClip::~MovieClip() = default;

std::optional<std::uint16_t> MovieClip::exportedCharacter(std::string_view name,
                                                          bool caseSensitive) const {
    for (const AssetName& asset : movie_->exports) {
        if (caseSensitive ? asset.name == name : equalsIgnoringCase(asset.name, name))
            return asset.id;
    }
    return std::nullopt;
}

std::int64_t MovieClip::bytesTotal() const {
    return static_cast<std::int64_t>(movie_->header.declaredLength);
}

std::int64_t MovieClip::bytesLoaded() const {
    return bytesLoaded_ < 0 ? bytesTotal() : std::min(bytesLoaded_, bytesTotal());
}

// Swaps what the clip shows while the instance, its handle and its place in the parent stay. The
// old children are torn down before the serial and the index change. A negative framesLoaded means
// that the movie is whole.
void MovieClip::replaceContent(std::shared_ptr<const Movie> movie, int framesLoaded) {
    while (!list_.objects_.empty()) eraseChild(list_.objects_.begin());
    // Only a clip that owns its index has a serial of its own to forget here. A clip placed from
    // the dictionary shares its parent's serial, which must stay known to the context.
    if (ownIndex_) context_.forgetMovie(movieSerial_);
    if (context_.scripts) context_.scripts->contentReplaced(owner_);
    index_ = nullptr;
    ownIndex_.reset();
    bytesLoaded_ = -1;
    loading_ = false;
    incomplete_ = false;
    ++context_.version;
    if (!movie) {
        // What unloadMovie leaves: an empty clip of the movie around it.
        const DisplayObject* parent = owner_.parent();
        if (parent && parent->clip()) {
            movie_ = parent->clip()->movie_;
            movieSerial_ = parent->clip()->movieSerial_;
        }
        frame_ = 0;
        declaredFrames_ = 1;
        setPlaying(false);
        updateStepping();
        contentArrived();
        return;
    }
    movie_ = std::move(movie);
    movieSerial_ = context_.newMovieSerial();
    ownIndex_ = std::make_unique<TimelineIndex>(&movie_->timeline.frames);
    index_ = ownIndex_.get();
    declaredFrames_ = movie_->header.frameCount;
    // Below any frame, so that enterFrame(0) is not cut short by its test for the frame already
    // shown. It also stays at -1 when no frame has arrived, which setLoadProgress() looks for.
    frame_ = -1;
    if (framesLoaded >= 0) {
        index_->limitAvailableFrames(framesLoaded);
        loading_ = true;
    }
    setPlaying(true);
    updateStepping();
    context_.queueLoad(owner_);
    enterFrame(0, FrameEntry::Played);
    contentArrived();
}

void MovieClip::contentArrived() {
    // A clip showing an image of a text field's HTML: the field lays out around what came.
    if (DisplayObject* field = owner_.parent(); field && field->textField())
        field->textField()->imageContentChanged();
}

void MovieClip::setLoadProgress(int framesLoaded, bool complete, std::int64_t bytesLoaded) {
    if (!ownIndex_) return;
    ownIndex_->limitAvailableFrames(complete ? -1 : std::max(0, framesLoaded));
    bytesLoaded_ = complete ? -1 : bytesLoaded;
    setLoading(!complete);
    // Nothing was there to enter when the movie was set, so the first frame is entered here as
    // soon as one is available; until then enterFrame() returns and frame_ stays negative.
    if (frame_ < 0) {
        enterFrame(0, FrameEntry::Played);
        contentArrived();
    }
}

int MovieClip::frameCount() const {
    const int available = framesAvailable();
    // While loading the declared count stands, unless more has come: 10 declared with 3 available
    // reads 10, and 3 once loading is over. It never reads below 1, even for fixed content.
    return std::max(1, loading_ ? std::max(declaredFrames_, available) : available);
}

std::span<const Frame> MovieClip::frames() const {
    return index_ ? index_->frames() : std::span<const Frame>{};
}

void MovieClip::setLoading(bool loading) {
    loading_ = loading;
    updateStepping();
}

void MovieClip::setPlaying(bool playing) {
    if (playing_ == playing) return;
    playing_ = playing;
    updateStepping();
    for (MediaObserver* m : context_.media) m->playingChanged(owner_, playing);
}

void MovieClip::updateStepping() {
    // Levels are stepped by the player; a clip with one frame never moves.
    const bool steps =
        playing_ && index_ && owner_.parent() && (index_->availableFrames() > 1 || loading_);
    if (steps == steps_) return;
    steps_ = steps;
    context_.setSteps(owner_, steps);
}

void MovieClip::gotoFrame(int frame) {
    enterFrame(frame - 1, FrameEntry::Jumped);
}

bool MovieClip::gotoLabel(std::string_view label) {
    const int frame = index_ ? index_->frameOfLabel(label) : -1;
    if (frame < 0) return false;
    enterFrame(frame, FrameEntry::Jumped);
    return true;
}

void MovieClip::nextFrame() {
    gotoFrame(std::min(currentFrame() + 1, framesAvailable()));
    stop();
}

void MovieClip::prevFrame() {
    gotoFrame(std::max(1, currentFrame() - 1));
    stop();
}

void MovieClip::step(bool loop) {
    if (!playing_ || !index_) return;
    const int available = framesAvailable();
    if (frame_ + 1 < available) {
        enterFrame(frame_ + 1, FrameEntry::Played);
    } else if (loading_) {
        // Wait for the next frame to arrive.
    } else if (!loop) {
        setPlaying(false);
    } else {
        enterFrame(0, FrameEntry::Played);
    }
}

// Foretells whether step() would change anything, without doing it. Reaching the end with loop off
// counts, because step() then stops the clip; looping over a single frame does not.
bool MovieClip::wouldStep(bool loop) const {
    if (!playing_ || !index_) return false;
    const int available = framesAvailable();
    if (frame_ + 1 < available) return true;
    return !loading_ && (!loop || available > 1);
}

void MovieClip::enterFrame(int frame, FrameEntry how) {
    if (!index_) return;
    const int available = framesAvailable();
    if (available == 0) return;
    frame = std::clamp(frame, 0, available - 1);
    if (frame == frame_) return;
    const int from = frame_;
    frame_ = frame;
    // This frame's scripts are queued ahead of those of the clips it places, so that a
    // timeline's script runs before its new children's first-frame scripts.
    const Frame& entered = index_->frame(frame);
    for (const ControlTag& tag : entered.tags) {
        if (const auto* script = std::get_if<DoAction>(&tag)) {
            context_.queueFrameScript(*this, script->actions);
        } else if (const auto* init = std::get_if<DoInitAction>(&tag)) {
            context_.queueInitAction(*this, *init);
        }
    }
    for (MediaObserver* m : context_.media) m->frameEntered(owner_, frame + 1, how, entered.tags);
    if (incomplete_ && context_.workLeft() > 0) {
        // Placements were refused for an earlier step's work: this one looks at every depth.
        incomplete_ = false;
        syncAllDepths();
        return;
    }
    // Only the depths that the frames between the two touch can differ. Looking at them counts
    // in the step's work, so that scripts going back and forth over busy frames are cut off
    // like any others.
    const std::vector<int> depths = from < frame ? index_->depthsTouched(from + 1, frame)
                                                 : index_->depthsTouched(frame + 1, from);
    // Going from 2 to 5 and back from 5 to 2 both look at what frames 3 to 5 touch. The cost is
    // charged but does not refuse the move.
    context_.spendAnyway(depths.size());
    for (int depth : depths) syncDepth(depth);
}

// Makes one depth agree with the current frame. A child that a script placed or took over through
// swapDepths() is left alone, even where the timeline wants something else at its depth.
void MovieClip::syncDepth(int depth) {
    auto live = list_.objects_.find(depth);
    if (live != list_.objects_.end() && !live->second->timelineOwned_) return;
    const Placement* wanted = index_->placementAt(depth, frame_);
    if (!wanted) {
        if (live != list_.objects_.end()) eraseChild(live);
        return;
    }
    if (live != list_.objects_.end()) {
        DisplayObject& object = *live->second;
        // The same serial means the same placement, moved on: a new revision is applied to the
        // living object instead of replacing it. Another serial calls for a new instance, so the
        // old one goes first.
        if (object.serial == wanted->serial) {
            if (object.revision != wanted->revision) object.applyTimeline(*wanted);
            return;
        }
        eraseChild(live);
    }
    place(depth, *wanted, true);
}

void MovieClip::syncAllDepths() {
    std::vector<int> depths = index_->depthsEverUsed();
    for (const auto& [depth, object] : list_.objects_)
        if (object->timelineOwned_) depths.push_back(depth);
    // Sorted and without repeats, so each depth is charged and looked at once even when both
    // sources name it. The depths are collected beforehand because syncDepth() changes the map.
    std::sort(depths.begin(), depths.end());
    depths.erase(std::unique(depths.begin(), depths.end()), depths.end());
    context_.spendAnyway(depths.size());
    for (int depth : depths) syncDepth(depth);
}

void MovieClip::setFixedContent(const DepthTable& content) {
    for (const auto& [depth, placement] : content) place(depth, placement, true);
}

void MovieClip::showButtonState(std::uint8_t state) {
    const auto* button = owner_.as<ButtonDefinition>();
    if (!button) return;
    const DepthTable content = buttonState(*button, state);
    // A child stays when the new state has the same record at its depth, so it does not start
    // over. The iterator moves on before eraseChild() gets the old position, which the erase makes
    // invalid.
    for (auto it = list_.objects_.begin(); it != list_.objects_.end();) {
        auto wanted = content.find(it->first);
        if (wanted != content.end() && wanted->second.serial == it->second->serial) {
            ++it;
        } else {
            eraseChild(it++);
        }
    }
    for (const auto& [depth, placement] : content)
        if (!list_.objects_.contains(depth)) place(depth, placement, true);
}

DisplayObject* MovieClip::place(int depth, const Placement& placement, bool byTimeline) {
    const Definition* definition = movie_->dictionary.find(placement.characterId);
    if (!definition) {
        context_.warnings.undefinedCharacters.insert(placement.characterId);
        return nullptr;
    }
    return adopt(depth, placement, definition, byTimeline, nullptr);
}

// Instances of the timeline and of scripts alike are made here. The limits are tested before
// anything is made, so a refusal returns null and leaves the list as it was. The last argument
// carries a definition that only this instance uses, and the definition pointer must then point at
// it.
DisplayObject* MovieClip::adopt(int depth, const Placement& placement, const Definition* definition,
                                bool byTimeline, std::unique_ptr<Definition> own) {
    const bool isClip = std::holds_alternative<SpriteDefinition>(*definition) ||
                        std::holds_alternative<ButtonDefinition>(*definition);
    // A timeline clip past the limit still takes its depth, but as an instance without a
    // MovieClip, so nothing nests further.
    const bool tooDeep = isClip && nesting_ >= context_.limits.maxNesting;
    if (tooDeep && !byTimeline) {
        // A script gets no clip it could not put anything in.
        ++context_.warnings.clipsTooDeep;
        return nullptr;
    }
    if (context_.instances >= context_.limits.maxInstances) {
        ++context_.warnings.instancesOverLimit;
        return nullptr;
    }
    // Spent last, so that a refusal by the other limits costs nothing. A timeline child refused
    // here is still owed: incomplete_ makes a later enterFrame() look at all depths again.
    if (!context_.spend(1)) {
        ++context_.warnings.instancesOverBudget;
        if (byTimeline) incomplete_ = true;
        return nullptr;
    }
    auto made = std::make_unique<DisplayObject>();
    DisplayObject& object = *made;
    static_cast<Placement&>(object) = placement;
    object.depth = depth;
    object.id = context_.nextInstanceId++;
    object.ownDefinition_ = std::move(own);
    object.definition = object.ownDefinition_ ? object.ownDefinition_.get() : definition;
    object.context_ = &context_;
    object.parent_ = &owner_;
    object.timelineOwned_ = byTimeline;
    object.bornTick_ = context_.tick;
    // Callers clear the depth first; should anything still be there, it goes the usual way.
    if (auto old = list_.objects_.find(depth); old != list_.objects_.end()) eraseChild(old);
    list_.objects_.insert_or_assign(depth, std::move(made));
    names_.add(object);
    ++context_.instances;
    ++context_.version;
    object.handle_ = context_.registry.add(&object);
    if (tooDeep) {
        ++context_.warnings.clipsTooDeep;
    } else if (const auto* sprite = std::get_if<SpriteDefinition>(definition)) {
        TimelineIndex* index = sprite->timeline.frames.empty()
                                   ? nullptr
                                   : &context_.spriteIndex(movieSerial_, *sprite);
        object.clip_ = std::make_unique<MovieClip>(context_, object, index,
                                                   sprite->timeline.declaredFrameCount,
                                                   nesting_ + 1, movie_, movieSerial_);
    } else if (std::holds_alternative<ButtonDefinition>(*definition)) {
        object.clip_ = std::make_unique<MovieClip>(context_, object, nullptr, 1, nesting_ + 1,
                                                   movie_, movieSerial_);
    } else if (const auto* field = std::get_if<EditTextDefinition>(object.definition)) {
        const FontDefinition* font =
            field->fontId ? movie_->dictionary.get<FontDefinition>(*field->fontId) : nullptr;
        object.text_ = std::make_unique<TextField>(
            object, *field, font ? font->name : std::string(), movie_->header.version);
    }
    if (isClip) {
        const auto grid = movie_->scalingGrids.find(placement.characterId);
        if (grid != movie_->scalingGrids.end()) object.scale9Grid_ = grid->second;
    }
    // Scripts hear of the instance before its first frame places children, so a parent is known
    // before what it holds.
    if (context_.scripts) context_.scripts->instanceCreated(object);
    if (object.text_) object.text_->showImages();
    if (object.isSprite() && object.clip_) context_.queueLoad(object);
    if (hasEnterFrameHandler(object.clipActions)) object.setWantsEnterFrame(true);
    // Last, because entering the first frame calls adopt() again for the children, which need this
    // instance complete.
    if (MovieClip* clip = object.clip_.get()) {
        if (const auto* button = std::get_if<ButtonDefinition>(definition)) {
            clip->setFixedContent(buttonState(*button, ButtonRecord::kUp));
        } else {
            clip->updateStepping();
            clip->enterFrame(0, FrameEntry::Played);
        }
    }
    return &object;
}

void MovieClip::eraseChild(DisplayList::Map::iterator it) {
    // The node leaves the list before its subtree is torn down, so that nothing found while
    // tearing down reaches it.
    std::unique_ptr<DisplayObject> object = std::move(it->second);
    names_.remove(*object);
    list_.objects_.erase(it);
    destroyTree(*object);
}

// Parents are reported before their children, while the handles still work, and the counting below
// runs children first. The nodes stay in their maps here: the memory goes when eraseChild() lets
// go of the root.
void MovieClip::destroyTree(DisplayObject& object) {
    if (context_.scripts) context_.scripts->instanceRemoved(object);
    for (MediaObserver* m : context_.media) m->instanceRemoved(object);
    if (MovieClip* clip = object.clip_.get()) {
        for (auto& entry : clip->list_.objects_) clip->destroyTree(*entry.second);
        if (clip->ownIndex_) context_.forgetMovie(clip->movieSerial_);
    }
    context_.forgetInstance(object);
    context_.registry.remove(object.handle_);
    --context_.instances;
    context_.spendAnyway(1);
    ++context_.version;
}

DisplayObject* MovieClip::childAt(int depth) const {
    auto it = list_.objects_.find(depth);
    return it == list_.objects_.end() ? nullptr : it->second.get();
}

DisplayObject* MovieClip::childByName(std::string_view name, bool caseSensitive) const {
    return names_.find(name, caseSensitive);
}

void MovieClip::childRenamed(DisplayObject& child, std::string_view oldName) {
    // The index goes by name and depth, so the entry has to be taken out under the old name; a
    // child that is no longer in it is not put back.
    if (names_.remove(child, oldName, child.depth)) names_.add(child);
}

int MovieClip::nextHighestDepth() const {
    if (list_.objects_.empty()) return kScriptDepthOffset;
    const int highest = list_.objects_.rbegin()->first;
    // An empty list, or one with only children below kScriptDepthOffset, gives that offset; a
    // child at kMaxDepth gives kMaxDepth itself, since there is no valid depth above it.
    return std::clamp(highest + (highest < kMaxDepth ? 1 : 0), kScriptDepthOffset, kMaxDepth);
}

void MovieClip::clearDepth(int depth) {
    auto it = list_.objects_.find(depth);
    if (it != list_.objects_.end()) eraseChild(it);
}

DisplayObject* MovieClip::attach(std::uint16_t characterId, std::string_view name, int depth) {
    const Definition* definition = movie_->dictionary.find(characterId);
    if (!definition || !validDepth(depth)) return nullptr;
    // Cleared only after the checks, so an unknown character or a bad depth leaves the present
    // child in place. A refusal in adopt() comes later and leaves the depth empty.
    clearDepth(depth);
    Placement p;
    p.characterId = characterId;
    p.name = std::string(name);
    return adopt(depth, p, definition, false, nullptr);
}

DisplayObject* MovieClip::createEmptyClip(std::string_view name, int depth) {
    if (!validDepth(depth)) return nullptr;
    clearDepth(depth);
    Placement p;
    p.name = std::string(name);
    return adopt(depth, p, &emptyClipDefinition(), false, nullptr);
}

DisplayObject* MovieClip::createTextField(std::string_view name, int depth, const Rect& bounds) {
    if (!validDepth(depth)) return nullptr;
    clearDepth(depth);
    EditTextDefinition field;
    field.bounds = bounds;
    field.readOnly = true;  // "dynamic" until a script makes it "input"
    Placement p;
    p.name = std::string(name);
    // The bounds belong to this field alone, so it needs its own definition. The raw pointer is
    // taken before the move, after which the local owner is empty.
    auto own = std::make_unique<Definition>(std::move(field));
    const Definition* definition = own.get();
    return adopt(depth, p, definition, false, std::move(own));
}

DisplayObject* MovieClip::attachBitmap(std::shared_ptr<const BitmapSurface> bitmap, int depth,
                                       bool smoothing) {
    if (!bitmap || bitmap->disposed() || !validDepth(depth)) return nullptr;
    clearDepth(depth);
    BitmapDefinition shown;
    shown.kind = BitmapKind::Lossless2;
    shown.width = static_cast<std::uint16_t>(bitmap->width());
    shown.height = static_cast<std::uint16_t>(bitmap->height());
    auto own = std::make_unique<Definition>(std::move(shown));
    const Definition* definition = own.get();
    DisplayObject* made = adopt(depth, Placement{}, definition, false, std::move(own));
    if (made) {
        made->bitmap_ = std::move(bitmap);
        made->bitmapSmoothing_ = smoothing;
    }
    return made;
}

DisplayObject* MovieClip::duplicate(const DisplayObject& source, std::string_view name, int depth) {
    if (source.parent_ != &owner_ || !validDepth(depth)) return nullptr;
    // Taken before the depth is cleared, which may remove the source itself.
    Placement p = source;
    p.serial = p.revision = 0;
    p.name = std::string(name);
    const Definition* definition = source.definition;
    std::unique_ptr<Definition> own;
    // A definition owned by the source would die with it, so the copy gets its own; any other is
    // shared.
    if (source.ownDefinition_) own = std::make_unique<Definition>(*source.ownDefinition_);
    const std::uint8_t scriptSet = source.scriptSet_;
    // After clearDepth() the source reference may dangle, when the copy goes to the source's own
    // depth. The handle covers that: find() gives null for a removed instance, and the field
    // states are then not copied.
    const InstanceHandle sourceHandle = source.handle();
    clearDepth(depth);
    if (own) definition = own.get();
    DisplayObject* copy = adopt(depth, p, definition, false, std::move(own));
    if (copy) {
        copy->scriptSet_ = scriptSet;
        if (const DisplayObject* original = context_.registry.find(sourceHandle))
            copyFieldStates(*original, *copy);
    }
    return copy;
}

void MovieClip::copyFieldStates(const DisplayObject& from, DisplayObject& to) {
    if (from.text_ && to.text_) to.text_->copyFrom(*from.text_);
    if (!from.clip_ || !to.clip_ || from.isButton() || !from.isSprite()) return;
    // The fields the copy's first frame placed where the original has its own.
    for (auto& [childDepth, child] : to.clip_->list_.objects_) {
        const DisplayObject* theirs = from.clip_->childAt(childDepth);
        if (theirs && theirs->definition == child->definition) copyFieldStates(*theirs, *child);
    }
}

void MovieClip::makeFieldImages(DisplayObject& field) {
    if (field.parent_ != &owner_ || !field.text_) return;
    const std::vector<TextImage>& images = field.text_->images();
    if (!field.clip_) {
        if (images.empty()) return;
        // The field's clip would sit at nesting_ + 1, where adopt() refuses any clip from a script
        // once that reaches maxNesting: with a limit of 10, a field in a clip at nesting 9 gets no
        // holders.
        if (nesting_ + 1 >= context_.limits.maxNesting) {
            ++context_.warnings.clipsTooDeep;
            return;
        }
        field.clip_ = std::make_unique<MovieClip>(context_, field, nullptr, 1, nesting_ + 1, movie_,
                                                  movieSerial_);
    }
    MovieClip& holders = *field.clip_;
    while (!holders.list_.objects_.empty()) holders.eraseChild(holders.list_.objects_.begin());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const TextImage& image = images[i];
        // An image without an id is named after the instance id that adopt() is about to hand out:
        // with nextInstanceId at 12 the holder is instance12 and gets id 12.
        const std::string name =
            image.id.empty() ? "instance" + std::to_string(context_.nextInstanceId) : image.id;
        DisplayObject* holder =
            holders.createEmptyClip(name, kScriptDepthOffset + static_cast<int>(i));
        if (!holder || !holder->clip_) break;
        // A symbol the movie exports wins over loading from the same name, and the case of its
        // name is ignored.
        if (auto symbol = exportedCharacter(image.src, false))
            holder->clip_->attach(*symbol, "", kScriptDepthOffset);
        else if (context_.scripts)
            context_.scripts->loadImage(*holder, image.src);
    }
}

bool MovieClip::remove(DisplayObject& child) {
    if (child.parent_ != &owner_ || child.depth < kRemovableDepthFirst ||
        child.depth > kRemovableDepthLast)
        return false;
    clearDepth(child.depth);
    return true;
}

bool MovieClip::swapDepths(DisplayObject& child, int depth) {
    if (child.parent_ != &owner_ || !validDepth(depth)) return false;
    // A child that a script still holds after its removal keeps its parent but has left the list.
    const auto placed = list_.objects_.find(child.depth);
    if (placed == list_.objects_.end() || placed->second.get() != &child) return false;
    // From here on a script owns the place, even when the depth stays the same, so syncDepth() no
    // longer updates or removes the child.
    child.timelineOwned_ = false;
    if (depth == child.depth) return true;
    const int oldDepth = child.depth;
    // Both nodes are out before either is put back, so no insert meets a taken key. Moving 5 to 9
    // sends what was at 9 to 5, and the objects keep their addresses.
    auto mine = list_.objects_.extract(oldDepth);
    auto theirs = list_.objects_.extract(depth);
    // The name index also goes by depth, so both entries are taken out before the depths change
    // and put back after.
    names_.remove(child);
    if (theirs) names_.remove(*theirs.mapped());
    mine.key() = depth;
    child.depth = depth;
    if (theirs) {
        theirs.key() = oldDepth;
        theirs.mapped()->depth = oldDepth;
        theirs.mapped()->timelineOwned_ = false;
        names_.add(*theirs.mapped());
        list_.objects_.insert(std::move(theirs));
    }
    names_.add(child);
    list_.objects_.insert(std::move(mine));
    ++context_.version;
    return true;
}

}  // namespace swf
