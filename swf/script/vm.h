#pragma once

// swf::script::Vm runs a movie's ActionScript 1/2: action blocks of frames, clip events and
// functions, over one script heap with its global object and built-in classes.
//
//   swf::script::Vm vm(settings, host);          // host: trace lines, clock, levels, URLs
//   vm.runActions(block, rootClip);             // a frame script on its timeline
//   vm.callMethod(clip, "onEnterFrame", {});    // an event handler
//
// The rules that change with the movie's version (case of names, undefined as a number or a
// string, strings as conditions) follow settings().swfVersion. Nothing a script does escapes
// as a C++ exception from the entry points: uncaught script exceptions end the block, a
// script over the time limit is stopped with a notice, and a heap over its limit stops every
// script of the movie for good (halted()).

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "swf/script/array_object.h"
#include "swf/script/clip_object.h"
#include "swf/script/function.h"
#include "swf/script/heap.h"
#include "swf/script/object.h"
#include "swf/script/string.h"
#include "swf/script/value.h"

namespace swf::script {

struct Settings {
    int swfVersion = 8;
    std::size_t heapLimit = std::size_t{256} << 20;
    std::chrono::milliseconds timeLimit{15'000};
    int recursionLimit = 256;
    std::uint64_t randomSeed = 1;
    // Date's "now" in milliseconds since 1970, advancing with the movie's clock; unset: the
    // system clock.
    std::optional<double> fixedDate;
};

// What the machine asks of the program around it.
class ScriptHost {
  public:
    virtual ~ScriptHost() = default;
    virtual void trace(std::string_view line) { (void)line; }
    // Milliseconds since the movie started (getTimer, GetTime, intervals).
    virtual double elapsedMs() { return 0; }
    // Scripts stopped for time or memory: a line for the person watching.
    virtual void notice(std::string_view message) { (void)message; }
    virtual void fsCommand(std::string_view command, std::string_view args) {
        (void)command;
        (void)args;
    }
    // GetURL and GetURL2 (method 0 none, 1 GET, 2 POST; loadTarget/loadVariables as flagged).
    virtual void getUrl(std::string_view url, std::string_view target, int method, bool loadTarget,
                        bool loadVariables) {
        (void)url, (void)target, (void)method, (void)loadTarget, (void)loadVariables;
    }
    // stopAllSounds: every sound of the movie ends.
    virtual void stopAllSounds() {}
    // System.setClipboard: the system clipboard holds this text (UTF-8).
    virtual void setClipboard(std::string_view text) { (void)text; }
    // Stage: its size in pixels as scripts see it (none: the movie's own), and the scale mode
    // and alignment scripts read and ask for (none: as Stage keeps them itself).
    virtual std::optional<std::pair<double, double>> stageSize() { return std::nullopt; }
    virtual std::optional<std::string> stageSetting(bool align) {
        (void)align;
        return std::nullopt;
    }
    virtual void setStageSetting(bool align, std::string value) { (void)align, (void)value; }
    // _levelN; null when nothing is loaded there.
    virtual ClipObject* level(int n) {
        (void)n;
        return nullptr;
    }
};

// A script exception on its way out (the value is held by the machine, see Vm::thrown()).
struct ScriptThrow {};
// Scripts stopped by a limit; not catchable by scripts.
struct ScriptAbort {
    enum Reason { Timeout, Heap, Stack } reason;
};

struct Frame;

// ECMA ToInt32.
std::int32_t toInt32(double d);

class Vm {
  public:
    Vm(Settings settings, ScriptHost& host);
    ~Vm();
    Vm(const Vm&) = delete;
    Vm& operator=(const Vm&) = delete;

    const Settings& settings() const { return settings_; }
    int version() const { return settings_.swfVersion; }
    bool caseSensitive() const { return settings_.swfVersion >= 7; }
    ScriptHost& host() { return host_; }
    // While the host's getUrl runs: the timeline that asked (the target of the code that ran
    // GetURL2, or the clip whose getURL, loadMovie or loadVariables was called), whose
    // variables a GET or POST sends; null at other times.
    Object* urlCaller() const { return urlCaller_; }
    // Calls host().getUrl with `caller` as urlCaller().
    void getUrlFor(Object* caller, std::string_view url, std::string_view target, int method,
                   bool loadTarget, bool loadVariables);
    // A getURL of "FSCommand:..." (any case) is a command to the host, whichever way it was
    // called: true when `url` was one and went to host().fsCommand with `target` as its
    // arguments.
    bool sendIfFsCommand(std::string_view url, std::string_view target);
    Heap& heap() { return heap_; }
    // True once the heap limit stopped this movie's scripts; nothing runs any more.
    bool halted() const { return halted_; }

    // ---- Entry points (never throw) ----------------------------------------------------
    // Runs an action block with `target` as its timeline (`this` and the variables' home).
    void runActions(const std::shared_ptr<const CodeBlock>& code, Object* target);
    // Calls obj[name](args) if it is a function; false if there is none or scripts are
    // stopped.
    bool callMethod(Object* obj, std::string_view name, std::span<const Value> args = {});
    bool callFunction(const Value& fn, const Value& thisValue, std::span<const Value> args = {},
                      Object* home = nullptr);
    // Runs due intervals and timeouts (the host calls it once per frame).
    void runTimers();
    // Runs native work that reads or calls into scripts as an entry point: a script exception
    // or a limit ends it; false then, or when scripts are stopped.
    bool guarded(const std::function<void()>& body);

    // ---- For natives and the binding (these may throw ScriptThrow/ScriptAbort) ----------
    Value call(const Value& fn, const Value& thisValue, std::span<const Value> args,
               Object* home = nullptr);
    Value construct(const Value& ctor, std::span<const Value> args);
    [[noreturn]] void throwValue(const Value& v);
    // Throws an Error of the named class (Error, TypeError...) with a message.
    [[noreturn]] void throwError(std::string_view message);
    Value thrown() const { return thrown_; }

    // ---- Strings and names --------------------------------------------------------------
    String* intern(std::string_view text) { return strings_.intern(text); }
    String* intern(String* s) { return strings_.intern(s); }
    // The lookup key of a name: interned, and folded below SWF 7.
    String* key(std::string_view name) { return keyOf(strings_.intern(name)); }
    String* keyOf(String* name) {
        String* s = name->interned() ? name : strings_.intern(name);
        return caseSensitive() ? s : s->folded();
    }
    String* newString(std::string text);
    String* emptyString() const { return names_.empty; }

    // ---- Objects ------------------------------------------------------------------------
    Object* global() const { return global_; }
    // Classes registered with Object.registerClass, by linkage name.
    Object* registry() const { return registry_; }
    Object* newObject(Object* proto = nullptr);  // Object.prototype when null
    ArrayObject* newArray(std::span<const Value> values = {});
    Function* newNative(NativeFn fn, std::string_view name, int length = 0);
    // A script function's own prototype object, as new functions get.
    void givePrototype(Function* f);
    template <class T, class... Args>
    T* make(Args&&... args) {
        return heap_.make<T>(std::forward<Args>(args)...);
    }

    // Properties by name (an interned string as written; matched by key()): the prototype
    // chain, getters, __resolve and watchers as scripts see them.
    Value getMember(const Value& object, String* name);
    Value getMember(const Value& object, const Value& name) {
        Value out;
        if (name.isString() && findPlain(object.objectOrNull(), name.asString(), out)) return out;
        return getMemberByValue(object, name);
    }
    // False when a read-only property kept its value.
    bool setMember(Object* object, String* name, const Value& value);
    void setMember(Object* object, const Value& name, const Value& value) {
        if (name.isString() && setPlain(object, name.asString(), value)) return;
        setMemberByValue(object, name, value);
    }
    bool deleteMember(Object* object, String* name);
    // Own or inherited, getters and specials included.
    bool hasProperty(Object* object, String* name);
    bool hasOwnProperty(Object* object, String* name);
    // Sets an own property directly (no setters, no watchers) with these flags.
    void defineOwn(Object* object, String* name, const Value& value, std::uint8_t flags = 0);
    // Finds a lookup key on the chain from o; getters run with thisValue. foundIn (if given)
    // gets the object on the chain that had it.
    bool lookup(Object* o, String* key, const Value& thisValue, Value& out, Object** foundIn) {
        // Plain properties here; objects answering names themselves and getters further on.
        int depth = 0;
        for (Object* p = o; p && depth < kMaxChain; p = p->proto(), ++depth) {
            if (p->hasSpecial()) return lookupFrom(p, depth, key, thisValue, out, foundIn);
            if (Property* prop = p->properties().find(key)) {
                if (prop->flags & kAccessor) {
                    return lookupFrom(p, depth, key, thisValue, out, foundIn);
                }
                if (foundIn) *foundIn = p;
                out = prop->value;
                return true;
            }
        }
        return false;
    }
    // Names for..in visits: own and inherited enumerable, nearest first, each once.
    std::vector<String*> enumerate(Object* object);
    Value getMember(const Value& object, std::string_view name) {
        return getMember(object, intern(name));
    }
    // The prototype primitives use (String.prototype for strings...), or null.
    Object* prototypeOf(const Value& v) const;
    bool instanceOf(const Value& v, Object* ctor);

    // ---- Conversions (ECMA-262 3rd edition, with the version's rules) -----------------
    double toNumber(const Value& v);
    String* toString(const Value& v);
    std::string toStdString(const Value& v) { return toString(v)->text(); }
    bool toBoolean(const Value& v);
    // hint: 0 none, 1 number, 2 string
    Value toPrimitive(const Value& v, int hint = 0);
    Object* toObject(const Value& v);
    String* numberToString(double d);
    Value equals(const Value& a, const Value& b);  // ==
    bool strictEquals(const Value& a, const Value& b);
    // a < b: true, false, or undefined when a number is NaN.
    Value lessThan(const Value& a, const Value& b);
    Value add(const Value& a, const Value& b);
    String* typeOf(const Value& v);

    // ---- Clips and paths ----------------------------------------------------------------
    // Resolves a target path ("/a/b", "_root.a", "../c", "_level1") from a clip; null if it
    // names nothing.
    Object* resolvePath(Object* from, std::string_view path);
    ClipObject* level(int n) { return host_.level(n); }
    // The root a clip belongs to (its level).
    ClipObject* rootOf(Object* o);
    void setClipPrototype(Object* proto) { clipPrototype_ = proto; }
    Object* clipPrototype() const { return clipPrototype_; }

    // ---- Built-in prototypes ------------------------------------------------------------
    struct Prototypes {
        Object* object = nullptr;
        Object* function = nullptr;
        Object* array = nullptr;
        Object* string = nullptr;
        Object* number = nullptr;
        Object* boolean = nullptr;
        Object* date = nullptr;
        Object* error = nullptr;
    };
    Prototypes& prototypes() { return protos_; }

    // Names used by the machine, as lookup keys.
    struct Names {
        String* empty;
        String* length;
        String* prototype;
        String* constructor;
        String* proto;             // __proto__
        String* protoConstructor;  // __constructor__
        String* resolve;           // __resolve
        String* valueOf;
        String* toString;
        String* thisName;
        String* arguments;
        String* super;
        String* global;
        String* root;
        String* parent;
        String* callee;
        String* caller;
        String* message;
        String* name;
        String *undefined, *null, *trueName, *falseName, *nan, *infinity, *minusInfinity;
        String *typeUndefined, *typeNull, *typeBoolean, *typeNumber, *typeString, *typeObject,
            *typeFunction, *typeMovieClip;
    };
    const Names& names() const { return names_; }

    // ---- Time, randomness ---------------------------------------------------------------
    double random();  // [0, 1), from the seeded generator
    double nowMs();   // Date's now
    double elapsedMs() { return host_.elapsedMs(); }

    // ---- Timers (setInterval, setTimeout) -----------------------------------------------
    int addTimer(Value fn, Value thisValue, String* method, double delayMs, bool repeat,
                 std::vector<Value> args);
    void clearTimer(int id);
    bool hasTimers() const { return !timers_.empty(); }

    // ---- Memory -------------------------------------------------------------------------
    // Keeps a value reachable while native code that made it runs script.
    class Rooted {
      public:
        Rooted(Vm& vm, const Value& v) : vm_(vm) { vm_.tempRoots_.push_back(v); }
        ~Rooted() { vm_.tempRoots_.pop_back(); }
        Rooted(const Rooted&) = delete;
        Rooted& operator=(const Rooted&) = delete;

      private:
        Vm& vm_;
    };
    // Roots the host holds (clip objects the player keeps); counted, so add and remove pair.
    void addRoot(GcCell* cell);
    void removeRoot(GcCell* cell);
    // Marks what an embedder holds in bulk (the binding's clip objects) at each collection.
    void setRootTracer(std::function<void(Tracer&)> tracer) { rootTracer_ = std::move(tracer); }
    void collectGarbage();

    // Call depth now (for the recursion limit) and the frames running.
    int depth() const { return depth_; }

    // Prototype chains longer than this are taken as cycles (or hostile) and cut.
    static constexpr int kMaxChain = 256;

  private:
    friend struct Interpreter;
    // The short paths of member access, for plain properties found (or set) under an interned
    // name on objects that answer no names themselves; false leaves the full rules to the
    // caller, nothing done.
    bool findPlain(Object* o, String* name, Value& out) {
        if (!o || !name->interned()) return false;
        String* k = keyOf(name);
        if (k == names_.proto) return false;
        int depth = 0;
        for (Object* p = o; p && depth < kMaxChain; p = p->proto(), ++depth) {
            if (p->hasSpecial()) return false;
            if (Property* prop = p->properties().find(k)) {
                if (prop->flags & kAccessor) return false;
                out = prop->value;
                return true;
            }
        }
        return false;  // __resolve may answer
    }
    bool setPlain(Object* o, String* name, const Value& value) {
        if (!name->interned() || o->hasSpecial() || o->watches()) return false;
        String* k = keyOf(name);
        if (k == names_.proto) return false;
        Property* own = o->properties().find(k);
        if (!own || (own->flags & (kReadOnly | kAccessor))) return false;
        own->value = value;
        return true;
    }
    Value getMemberByValue(const Value& object, const Value& name);
    void setMemberByValue(Object* object, const Value& name, const Value& value);
    bool lookupFrom(Object* from, int depth, String* key, const Value& thisValue, Value& out,
                    Object** foundIn);
    void markRoots(Tracer& t);
    bool implements(Object* ifaceCtor, Object* proto, int depth);
    [[noreturn]] void throwRecursion();
    static std::string formatSeconds(double seconds);
    // Runs a block or function body; defined in interpreter.cpp.
    Value execute(Frame& frame);
    Value callScript(Function* f, const Value& thisValue, std::span<const Value> args, Object* home,
                     bool construct);
    void checkTime();
    void enter();
    void leave();
    void reportAbort(const ScriptAbort& a);

    Settings settings_;
    ScriptHost& host_;
    Object* urlCaller_ = nullptr;
    Heap heap_;
    StringTable strings_;
    Names names_{};
    Prototypes protos_;
    Object* global_ = nullptr;
    Object* registry_ = nullptr;
    Object* clipPrototype_ = nullptr;
    bool halted_ = false;

    // Execution state.
    std::vector<Value> stack_;  // fixed capacity, shared by all frames
    std::size_t sp_ = 0;
    std::vector<Value> registers_;  // fixed capacity
    std::size_t registerTop_ = 0;
    Frame* frame_ = nullptr;
    int depth_ = 0;
    int entries_ = 0;
    std::chrono::steady_clock::time_point deadline_;
    std::uint32_t ticks_ = 0;
    Value thrown_;
    std::vector<Value> tempRoots_;
    std::vector<std::pair<GcCell*, int>> hostRoots_;
    std::function<void(Tracer&)> rootTracer_;
    std::mt19937_64 random_;

    struct Timer {
        int id;
        Value fn, thisValue;
        String* method;
        double interval, due;
        bool repeat;
        std::vector<Value> args;
    };
    std::vector<Timer> timers_;
    int nextTimerId_ = 1;
    std::optional<ScriptAbort::Reason> aborting_;
    bool watchRunning_ = false;
    static constexpr std::size_t kSmallIntegers = 1024;
    std::vector<String*> smallIntegers_ = std::vector<String*>(kSmallIntegers, nullptr);
};

}  // namespace swf::script
