#include "swf/loading/script_loading.h"

#include <algorithm>
#include <mutex>

#include "swf/format/error.h"
#include "swf/loading/script_classes.h"
#include "swf/loading/script_values.h"
#include "swf/loading/sol_file.h"
#include "swf/script/array_object.h"
#include "swf/script/builtins.h"
#include "swf/script/native_args.h"

namespace swf::loading {

using script::CallArgs;
using script::Object;
using script::Value;
using script::Vm;

namespace {

// Which ScriptLoading serves a machine; natives reach it from their Vm.
std::map<Vm*, ScriptLoading*>& registry() {
    static std::map<Vm*, ScriptLoading*> r;
    return r;
}

std::string trimmedLower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

}  // namespace

ScriptLoading::ScriptLoading(Vm& vm, LoadingHost& host) : vm_(vm), host_(host) {
    registry()[&vm] = this;
    installXml(vm);
    installLoadVars(vm);
    installSharedObject(vm);
    installConnections(vm);
    installMovieClipLoader(vm);
}

ScriptLoading::~ScriptLoading() {
    for (auto& [id, object] : waiting_) {
        host_.cancelLoad(id);
        vm_.removeRoot(object);
    }
    for (Stored& s : sharedObjects_) vm_.removeRoot(s.object);
    for (auto& [id, load] : clipLoads_) vm_.removeRoot(load.loader);
    registry().erase(&vm_);
}

bool ScriptLoading::loadClip(Object* loader, const std::string& url, const std::string& target) {
    const int id = host_.startMovieLoad(url, target);
    if (id == 0) return false;
    vm_.addRoot(loader);
    clipLoads_[id] = {loader, target, false};
    return true;
}

void ScriptLoading::movieNews(int id, MovieNews news, std::int64_t loaded, std::int64_t total) {
    auto it = clipLoads_.find(id);
    if (it == clipLoads_.end()) return;
    if (news == MovieNews::Progress && loaded > 0) it->second.arrived = true;
    const ClipLoad load = it->second;
    const bool last = news == MovieNews::Initialized || news == MovieNews::Failed;
    if (last) clipLoads_.erase(it);
    // The loader stays reachable while its listeners run.
    Vm::Rooted keepLoader(vm_, Value::object(load.loader));
    if (last) vm_.removeRoot(load.loader);

    // The target as it is now: a level loaded anew is a new clip.
    Object* level0 = vm_.level(0);
    Object* found = level0 ? vm_.resolvePath(level0, load.target) : nullptr;
    const Value target = found ? Value::object(found) : Value();
    std::vector<Value> args{target};
    const char* name = "onLoadStart";
    switch (news) {
        case MovieNews::Started:
            break;
        case MovieNews::Progress:
            name = "onLoadProgress";
            args.push_back(Value::number(static_cast<double>(loaded)));
            args.push_back(Value::number(static_cast<double>(total < 0 ? loaded : total)));
            break;
        case MovieNews::Completed:
            name = "onLoadComplete";
            args.push_back(Value::number(0));  // no HTTP status is told
            break;
        case MovieNews::Initialized:
            name = "onLoadInit";
            break;
        case MovieNews::Failed:
            name = "onLoadError";
            args.push_back(
                Value::string(vm_.intern(load.arrived ? "LoadNeverCompleted" : "URLNotFound")));
            args.push_back(Value::number(0));
            break;
    }
    auto* list = script::asArray(hidden(vm_, load.loader, "_listeners"));
    if (!list) return;
    std::vector<Value> listeners = list->toVector(vm_);
    Object* keptList = vm_.newArray(listeners);
    Vm::Rooted keepListeners(vm_, Value::object(keptList));
    Vm::Rooted keepTarget(vm_, target);
    for (const Value& l : listeners)
        if (Object* o = l.objectOrNull()) vm_.callMethod(o, name, args);
}

ScriptLoading::Counts ScriptLoading::clipProgress(const std::string& target) {
    const auto [loaded, total] = host_.movieProgress(target);
    return {loaded, total};
}

ScriptLoading* ScriptLoading::of(Vm& vm) {
    auto it = registry().find(&vm);
    return it == registry().end() ? nullptr : it->second;
}

bool ScriptLoading::startLoad(Object* target, DataRequest request) {
    if (request.url.empty()) return false;
    // The headers addRequestHeader kept.
    if (auto* list = script::asArray(hidden(vm_, target, "__requestHeaders"))) {
        const std::vector<Value> items = list->toVector(vm_);
        for (std::size_t i = 0; i + 1 < items.size(); i += 2)
            request.headers.emplace_back(vm_.toStdString(items[i]), vm_.toStdString(items[i + 1]));
    }
    const Value type = vm_.getMember(Value::object(target), "contentType");
    if (!type.isNullish()) request.contentType = vm_.toStdString(type);
    const int id = host_.startDataLoad(request);
    waiting_[id] = target;
    vm_.addRoot(target);
    counts_[target] = Counts{};
    vm_.setMember(target, vm_.intern("loaded"), Value::boolean(false));
    return true;
}

bool ScriptLoading::loadVariables(Object* clip, const std::string& url, const std::string& method,
                                  Object* sender) {
    if (!clip || url.empty()) return false;
    DataRequest request;
    request.url = url;
    if (method == "GET" || method == "POST") {
        const std::string body = encodeUrlVariables(variablesOf(vm_, sender ? sender : clip));
        if (method == "GET") {
            request.url += (url.find('?') == std::string::npos ? "?" : "&") + body;
        } else {
            request.method = "POST";
            request.body = body;
        }
    }
    const int id = host_.startDataLoad(request);
    waiting_[id] = clip;
    vm_.addRoot(clip);
    variableLoads_.insert(id);
    return true;
}

void ScriptLoading::progress(int id, std::int64_t loaded, std::int64_t total) {
    auto it = waiting_.find(id);
    if (it != waiting_.end()) counts_[it->second] = Counts{loaded, total};
}

void ScriptLoading::deliver(int id, const DataOutcome& outcome) {
    auto it = waiting_.find(id);
    if (it == waiting_.end()) return;
    Object* target = it->second;
    waiting_.erase(it);
    if (variableLoads_.erase(id)) {
        // A failed loadVariables changes nothing and tells the movie nothing, as classically.
        if (outcome.ok) {
            for (const auto& [name, value] :
                 decodeUrlVariables(script::loadedText(vm_, outcome.bytes)))
                vm_.setMember(target, vm_.intern(script::loadedValue(vm_, name)),
                              Value::string(vm_.newString(script::loadedValue(vm_, value))));
            if (variablesArrived) variablesArrived(target);
        }
        vm_.removeRoot(target);
        return;
    }
    const auto size = static_cast<std::int64_t>(outcome.bytes.size());
    if (outcome.ok) counts_[target] = Counts{size, size};
    // onData gets the text, or undefined when the load failed.
    Value text =
        outcome.ok ? Value::string(vm_.newString(script::loadedText(vm_, outcome.bytes))) : Value();
    {
        Vm::Rooted keep(vm_, text);
        vm_.callMethod(target, "onData", std::span<const Value>(&text, 1));
    }
    vm_.removeRoot(target);
}

ScriptLoading::Counts ScriptLoading::countsOf(Object* target) const {
    auto it = counts_.find(target);
    return it == counts_.end() ? Counts{} : it->second;
}

Object* ScriptLoading::sharedObject(const SharedObjectKey& key, const std::string& name) {
    for (const Stored& s : sharedObjects_)
        if (s.key == key) return s.object;
    SharedObjectStore* store = host_.sharedObjects();
    if (!store) return nullptr;
    const Value ctor = vm_.getMember(Value::object(vm_.global()), "SharedObject");
    Object* so = vm_.newObject(vm_.getMember(ctor, "prototype").objectOrNull());
    vm_.addRoot(so);
    sharedObjects_.push_back({key, name, so});
    Object* data = vm_.newObject();
    vm_.defineOwn(so, vm_.intern("data"), Value::object(data), script::kDontDelete);
    const LoadedSharedObject loaded = store->load(key);
    fromAmfProperties(vm_, loaded.file.data, data);
    return so;
}

namespace {

SolFile solOf(Vm& vm, Object* so, const std::string& name) {
    SolFile file;
    file.name = name;
    if (Object* data = vm.getMember(Value::object(so), "data").objectOrNull())
        file.data = toAmfProperties(vm, data);
    return file;
}

}  // namespace

FlushResult ScriptLoading::flush(Object* so) {
    SharedObjectStore* store = host_.sharedObjects();
    for (const Stored& s : sharedObjects_)
        if (s.object == so && store) return store->flush(s.key, solOf(vm_, so, s.name));
    return FlushResult::WriteFailed;
}

void ScriptLoading::clear(Object* so) {
    SharedObjectStore* store = host_.sharedObjects();
    for (const Stored& s : sharedObjects_)
        if (s.object == so) {
            if (store) store->remove(s.key);
            vm_.defineOwn(so, vm_.intern("data"), Value::object(vm_.newObject()),
                          script::kDontDelete);
        }
}

std::size_t ScriptLoading::sizeOf(Object* so) {
    for (const Stored& s : sharedObjects_)
        if (s.object == so) {
            try {
                return writeSolFile(solOf(vm_, so, s.name)).size();
            } catch (const swf::FormatError&) {
                return 0;
            }
        }
    return 0;
}

void ScriptLoading::clearAll() {
    for (const Stored& s : sharedObjects_) clear(s.object);
}

void ScriptLoading::flushAll() {
    SharedObjectStore* store = host_.sharedObjects();
    if (!store) return;
    for (const Stored& s : sharedObjects_) store->flush(s.key, solOf(vm_, s.object, s.name));
}

// ---- what XML and LoadVars share -------------------------------------------------------------

void setHidden(Vm& vm, Object* on, const char* name, const Value& v) {
    vm.defineOwn(on, vm.intern(name), v, script::kDontEnum);
}

Value hidden(Vm& vm, Object* on, const char* name) {
    return on ? vm.getMember(Value::object(on), name) : Value();
}

UrlVariables variablesOf(Vm& vm, Object* object) {
    UrlVariables out;
    for (script::String* name : vm.enumerate(object)) {
        const Value v = vm.getMember(Value::object(object), name);
        if (script::asFunctionValue(v)) continue;
        out.emplace_back(name->text(), vm.toStdString(v));
    }
    return out;
}

Value loadInto(Vm& vm, Object* target, const std::string& url) {
    ScriptLoading* loading = ScriptLoading::of(vm);
    if (!loading || !target) return Value::boolean(false);
    DataRequest request;
    request.url = url;
    return Value::boolean(loading->startLoad(target, std::move(request)));
}

Value sendTo(Vm& vm, Object*, const CallArgs& a, const std::string& body) {
    ScriptLoading* loading = ScriptLoading::of(vm);
    const std::string url = script::stringArg(vm, a, 0);
    if (!loading || url.empty()) return Value::boolean(false);
    const std::string target = a.count() > 1 ? script::stringArg(vm, a, 1) : "_self";
    const std::string method =
        a.count() > 2 ? trimmedLower(script::stringArg(vm, a, 2)) : std::string("post");
    loading->host().sendToWindow(url, target, method == "get" ? "GET" : "POST", body);
    return Value::boolean(true);
}

Value sendAndLoadInto(Vm& vm, Object* source, const CallArgs& a, const std::string& body) {
    ScriptLoading* loading = ScriptLoading::of(vm);
    Object* target = a[1].objectOrNull();
    const std::string url = script::stringArg(vm, a, 0);
    if (!loading || !target || url.empty()) return Value::boolean(false);
    DataRequest request;
    const std::string method =
        a.count() > 2 ? trimmedLower(script::stringArg(vm, a, 2)) : std::string("post");
    if (method == "get") {
        request.url = url + (url.find('?') == std::string::npos ? "?" : "&") + body;
    } else {
        request.url = url;
        request.method = "POST";
        request.body = body;
    }
    // The sender's headers and content type go with the request.
    if (Value headers = hidden(vm, source, "__requestHeaders"); !headers.isNullish())
        setHidden(vm, target, "__requestHeaders", headers);
    const Value type = vm.getMember(Value::object(source), "contentType");
    if (!type.isNullish()) request.contentType = vm.toStdString(type);
    return Value::boolean(loading->startLoad(target, std::move(request)));
}

Value addRequestHeader(Vm& vm, const CallArgs& a) {
    Object* self = a.thisObject();
    if (!self) return Value();
    auto* list = script::asArray(hidden(vm, self, "__requestHeaders"));
    if (!list) {
        list = vm.newArray();
        setHidden(vm, self, "__requestHeaders", Value::object(list));
    }
    auto add = [&](const Value& name, const Value& value) {
        const std::string n = vm.toStdString(name);
        // The classic player refuses headers a page could abuse.
        static const char* kRefused[] = {"accept-charset", "accept-encoding",  "connection",
                                         "content-length", "cookie",           "host",
                                         "referer",        "user-agent",       "te",
                                         "trailer",        "transfer-encoding"};
        const std::string lower = trimmedLower(n);
        for (const char* r : kRefused)
            if (lower == r) return;
        if (n.find_first_of("\r\n:") != std::string::npos) return;
        const std::string v = vm.toStdString(value);
        if (v.find_first_of("\r\n") != std::string::npos) return;
        list->push(vm, Value::string(vm.newString(n)));
        list->push(vm, Value::string(vm.newString(v)));
    };
    if (auto* pairs = script::asArray(a[0])) {
        const std::vector<Value> items = pairs->toVector(vm);
        for (std::size_t i = 0; i + 1 < items.size(); i += 2) add(items[i], items[i + 1]);
    } else if (a.count() >= 2) {
        add(a[0], a[1]);
    }
    return Value();
}

Value bytesLoaded(Vm& vm, const CallArgs& a) {
    ScriptLoading* loading = ScriptLoading::of(vm);
    if (!loading || !a.thisObject()) return Value();
    return Value::number(static_cast<double>(loading->countsOf(a.thisObject()).loaded));
}

Value bytesTotal(Vm& vm, const CallArgs& a) {
    ScriptLoading* loading = ScriptLoading::of(vm);
    if (!loading || !a.thisObject()) return Value();
    const auto total = loading->countsOf(a.thisObject()).total;
    return total < 0 ? Value() : Value::number(static_cast<double>(total));
}

// ---- SharedObject ----------------------------------------------------------------------------

namespace {

Value statusEvent(Vm& vm, const char* code, const char* level) {
    Object* info = vm.newObject();
    vm.setMember(info, vm.intern("code"), Value::string(vm.intern(code)));
    vm.setMember(info, vm.intern("level"), Value::string(vm.intern(level)));
    return Value::object(info);
}

Value getLocal(Vm& vm, const CallArgs& a) {
    ScriptLoading* loading = ScriptLoading::of(vm);
    if (!loading || a.count() < 1) return Value::null();
    const std::string name = script::stringArg(vm, a, 0);
    std::optional<std::string> localPath;
    if (a.count() > 1 && !a[1].isNullish()) localPath = script::stringArg(vm, a, 1);
    auto key =
        sharedObjectKey(loading->host().origin(), name,
                        localPath ? std::optional<std::string_view>(*localPath) : std::nullopt);
    if (!key) return Value::null();
    return Value::object(loading->sharedObject(*key, name));
}

Value flush(Vm& vm, const CallArgs& a) {
    ScriptLoading* loading = ScriptLoading::of(vm);
    Object* so = a.thisObject();
    if (!loading || !so) return Value::boolean(false);
    if (loading->flush(so) == FlushResult::Flushed) return Value::boolean(true);
    Value event = statusEvent(vm, "SharedObject.Flush.Failed", "error");
    Vm::Rooted keep(vm, event);
    vm.callMethod(so, "onStatus", std::span<const Value>(&event, 1));
    return Value::boolean(false);
}

Value clear(Vm& vm, const CallArgs& a) {
    if (ScriptLoading* loading = ScriptLoading::of(vm); loading && a.thisObject())
        loading->clear(a.thisObject());
    return Value();
}

Value getSize(Vm& vm, const CallArgs& a) {
    ScriptLoading* loading = ScriptLoading::of(vm);
    if (!loading || !a.thisObject()) return Value::number(0);
    return Value::number(static_cast<double>(loading->sizeOf(a.thisObject())));
}

Value notConstructible(Vm&, const CallArgs&) {
    return Value();
}

}  // namespace

void installSharedObject(Vm& vm) {
    script::NativeClass so(vm, "SharedObject", notConstructible);
    so.staticMethod("getLocal", getLocal, 2);
    so.method("flush", flush, 1).method("clear", clear).method("getSize", getSize);
}

}  // namespace swf::loading
