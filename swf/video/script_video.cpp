/*
 * Ties the scripts' NetStream objects to the streams that play them and to the loader that fetches
 * their bytes. The loader's calls to received() and ended() only add to arrived_; tick() then
 * moves the clocks, feeds the streams and calls the scripts' handlers. A fetch belongs to a stream
 * through loadId, so bytes of a cancelled fetch match no stream and are dropped. Script objects
 * kept between ticks are rooted when stored and released when their entry goes. Handlers can call
 * back into play() and close(), so tick() does not walk the live lists while calling them.
 */
#include "swf/video/script_video.h"

#include <algorithm>

#include "swf/loading/script_values.h"
#include "swf/script/clip_ref.h"

namespace swf::video {

using script::Object;
using script::Value;
using script::Vm;

namespace {

// Which ScriptVideo serves a machine; natives reach it from their Vm.
std::map<Vm*, ScriptVideo*>& registry() {
    static std::map<Vm*, ScriptVideo*> r;
    return r;
}

// Video instances a script may touch at once; more are left as their timeline shows them.
constexpr std::size_t kMaxVideos = 256;

}  // namespace

ScriptVideo::ScriptVideo(Vm& vm, StreamLoader& loader, NetStreamLimits limits)
    : vm_(vm), loader_(loader), limits_(limits) {
    // Entered before the classes are installed, as their natives find this object through the
    // machine. There is one entry for each machine.
    registry()[&vm] = this;
    installNetClasses(vm);
    installVideoClass(vm);
}

// Loads still open are cancelled, and the roots taken are given back: one for each stream, each
// video and each queued status.
ScriptVideo::~ScriptVideo() {
    for (auto& [object, s] : streams_) {
        if (s.loadId) loader_.cancelStream(s.loadId);
        vm_.removeRoot(object);
    }
    for (auto& [id, clip] : videos_) vm_.removeRoot(clip);
    for (Queued& q : queued_) vm_.removeRoot(q.target);
    registry().erase(&vm_);
}

ScriptVideo* ScriptVideo::of(Vm& vm) {
    auto it = registry().find(&vm);
    return it == registry().end() ? nullptr : it->second;
}

// A load counts by itself, as a stream waiting for bytes may not be running. Queued statuses and
// arrived bytes need another tick to be handed on.
bool ScriptVideo::playing() const {
    if (!queued_.empty() || !arrived_.empty()) return true;
    return std::any_of(streams_.begin(), streams_.end(), [](const auto& entry) {
        return entry.second.loadId != 0 || entry.second.stream->isRunning();
    });
}

// The object is rooted once, when its entry is made, and close() gives that root back. The pointer
// stays valid while other streams are added, until this entry is erased.
ScriptVideo::Stream* ScriptVideo::streamOf(Object* object, bool make) {
    if (!object) return nullptr;
    auto it = streams_.find(object);
    if (it != streams_.end()) return &it->second;
    if (!make || streams_.size() >= kMaxStreams) return nullptr;
    Stream& s = streams_[object];
    s.object = object;
    s.stream = std::make_shared<NetStream>(limits_);
    vm_.addRoot(object);
    return &s;
}

void ScriptVideo::setSoundPlace(SoundPlace place) {
    soundPlace_ = std::move(place);
    for (auto& [object, s] : streams_) giveSound(*s.stream);
}

void ScriptVideo::giveSound(NetStream& stream) {
    if (!soundPlace_.sound || stream.hasSound()) return;
    // Apart from the keys of the movie's own timelines (instance ids).
    constexpr std::uint64_t kStreamKeys = std::uint64_t{1} << 62;
    // Each stream given sound takes a fresh key, 2^62 + 1, then 2^62 + 2. Playing again takes
    // another, since play() has replaced the NetStream.
    if (auto sound = soundPlace_.sound())
        stream.setSound(std::move(sound), kStreamKeys + ++soundKeys_, soundPlace_.latencyFrames,
                        soundPlace_.followSound);
}

void ScriptVideo::play(Stream& s, const std::string& url) {
    // The old fetch is dropped first, so that late bytes from it match no loadId and cannot reach
    // the new stream.
    if (s.loadId) loader_.cancelStream(s.loadId);
    s.loadId = 0;
    // The same NetStream object plays on in every Video it is attached to.
    *s.stream = NetStream(limits_);
    s.stream->setBufferTime(s.bufferTime);
    giveSound(*s.stream);
    s.stream->play();
    if (url.empty()) {
        s.stream->streamNotFound();
        return;
    }
    s.loadId = loader_.openStream(url);
}

void ScriptVideo::close(Object* object) {
    auto it = streams_.find(object);
    if (it == streams_.end()) return;
    if (it->second.loadId) loader_.cancelStream(it->second.loadId);
    it->second.stream->close();
    // Statuses still queued are said no more; the object is free to go.
    streams_.erase(it);
    vm_.removeRoot(object);
}

AttachedVideo* ScriptVideo::attachedOf(script::ClipRef& video, bool make) {
    const DisplayObject* instance = video.instance();
    if (!instance || instance->kind() != InstanceKind::Video) return nullptr;
    // Only a new attachment meets the limit; one already made is still found past it. The result
    // of emplace keeps a clip from being rooted twice under one id, as tick() removes a single
    // root.
    if (AttachedVideo* a = attached_.find(instance->id)) return a;
    if (!make || videos_.size() >= kMaxVideos) return nullptr;
    if (videos_.emplace(instance->id, &video).second) vm_.addRoot(&video);
    return &attached_.at(instance->id);
}

// The target is rooted because the script may let go of it before the tick. With 64 statuses
// waiting, further ones are dropped.
void ScriptVideo::queueStatus(Object* target, std::string code, std::string level) {
    if (!target || queued_.size() >= 64) return;
    vm_.addRoot(target);
    queued_.push_back({target, {std::move(code), std::move(level)}});
}

void ScriptVideo::received(int id, std::span<const std::uint8_t> bytes, std::int64_t total) {
    // Pieces in a row for one load join: 100 bytes and then 50 make one entry of 150 with the
    // newer total. Another id, or an entry that marks an end, starts a new one, which keeps the
    // order of arrival.
    if (!arrived_.empty() && arrived_.back().id == id && arrived_.back().end == 0) {
        arrived_.back().bytes.insert(arrived_.back().bytes.end(), bytes.begin(), bytes.end());
        arrived_.back().total = total;
        return;
    }
    arrived_.push_back({id, {bytes.begin(), bytes.end()}, total, 0});
}

void ScriptVideo::ended(int id, bool ok) {
    arrived_.push_back({id, {}, -1, ok ? 1 : -1});
}

void ScriptVideo::feedArrived() {
    for (Arrived& a : std::exchange(arrived_, {})) {
        for (auto& [object, s] : streams_) {
            if (s.loadId != a.id) continue;
            if (a.total > 0) s.stream->setBytesTotal(std::uint64_t(a.total));
            s.stream->feed(a.bytes);
            // Cleared whether the load succeeded or failed, so playing() no longer counts it and
            // close() does not cancel a load that is over.
            if (a.end != 0) s.loadId = 0;
            if (a.end > 0) s.stream->finish();
            if (a.end < 0) s.stream->streamNotFound();
        }
    }
}

void ScriptVideo::deliver(Object* target, const NetStatus& status) {
    Object* info = vm_.newObject();
    Vm::Rooted keep(vm_, Value::object(info));
    vm_.setMember(info, vm_.intern("code"), Value::string(vm_.newString(status.code)));
    vm_.setMember(info, vm_.intern("level"), Value::string(vm_.newString(status.level)));
    if (status.details) vm_.setMember(info, vm_.intern("details"), Value::number(*status.details));
    const Value arg = Value::object(info);
    vm_.callMethod(target, "onStatus", std::span(&arg, 1));
}

void ScriptVideo::deliverMetadata(Object* target, const FlvMetadata& metadata) {
    Object* info = vm_.newObject();
    Vm::Rooted keep(vm_, Value::object(info));
    loading::fromAmfProperties(vm_, metadata.values.properties, info);
    const Value arg = Value::object(info);
    vm_.callMethod(target, "onMetaData", std::span(&arg, 1));
}

void ScriptVideo::deliverEvent(Object* target, const StreamEvent& event) {
    // Converted as the one member of a holder, so that the argument may be any value.
    Object* holder = vm_.newObject();
    Vm::Rooted keep(vm_, Value::object(holder));
    loading::fromAmfProperties(vm_, {{"argument", event.argument}}, holder);
    const Value arg = vm_.getMember(Value::object(holder), "argument");
    vm_.callMethod(target, event.handler, std::span(&arg, 1));
}

void ScriptVideo::tick() {
    const double now = vm_.elapsedMs();
    // The first tick finds clockMs_ at -1 and counts 0 seconds. Going from 1000 to 1040 ms gives
    // 0.04, and a clock that went back gives 0.
    const double seconds = clockMs_ < 0 ? 0 : std::max(0.0, now - clockMs_) / 1000;
    clockMs_ = now;

    for (auto& [object, s] : streams_) s.stream->advance(seconds);
    feedArrived();
    // The list is taken out first, so a status queued by a handler, say through connect(), waits
    // for the next tick.
    for (Queued& q : std::exchange(queued_, {})) {
        deliver(q.target, q.status);
        vm_.removeRoot(q.target);
    }
    // A handler may close or open streams: each is looked up again before it is used.
    std::vector<Object*> objects;
    for (auto& [object, s] : streams_) objects.push_back(object);
    for (Object* object : objects) {
        Stream* s = streamOf(object, false);
        if (!s) continue;
        std::shared_ptr<NetStream> stream = s->stream;
        // Both are taken before this stream's handlers run, since a handler that calls play()
        // replaces the NetStream's contents.
        std::vector<NetNotice> notices = stream->takeNotices();
        std::optional<FlvMetadata> metadata = stream->takeMetadata();
        // onMetaData comes after Play.Start, before the buffer is said to be full.
        std::size_t i = 0;
        if (!notices.empty()) {
            const auto* first = std::get_if<NetStatus>(&notices[0]);
            if (first && first->code == "NetStream.Play.Start") {
                deliver(object, *first);
                i = 1;
            }
        }
        if (metadata) deliverMetadata(object, *metadata);
        // Looked up again before each notice: once a handler has closed the stream, the rest are
        // not delivered.
        for (; i < notices.size() && streamOf(object, false); ++i) {
            if (const auto* status = std::get_if<NetStatus>(&notices[i]))
                deliver(object, *status);
            else
                deliverEvent(object, std::get<StreamEvent>(notices[i]));
        }
    }

    // Videos that left the stage are forgotten.
    for (auto it = videos_.begin(); it != videos_.end();) {
        if (it->second->isLive()) {
            ++it;
            continue;
        }
        // The id and the clip are read from the entry, so both calls come before the erase.
        attached_.forget(it->first);
        vm_.removeRoot(it->second);
        it = videos_.erase(it);
    }
}

}  // namespace swf::video
