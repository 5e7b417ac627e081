#include "swf/script/vm.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "swf/script/builtins.h"
#include "swf/script/frame.h"
#include "swf/script/number_text.h"

namespace swf::script {

namespace {

constexpr std::size_t kStackCapacity = std::size_t{1} << 18;
constexpr std::size_t kRegisterCapacity = std::size_t{1} << 16;

}  // namespace

Vm::Vm(Settings settings, ScriptHost& host)
    : settings_(settings),
      host_(host),
      heap_(settings.heapLimit),
      strings_(heap_),
      random_(settings.randomSeed) {
    stack_.resize(kStackCapacity);
    registers_.resize(kRegisterCapacity);
    auto n = [this](std::string_view s) { return strings_.intern(s); };
    names_.empty = n("");
    names_.length = n("length");
    names_.prototype = n("prototype");
    names_.constructor = n("constructor");
    names_.proto = n("__proto__");
    names_.protoConstructor = n("__constructor__");
    names_.resolve = n("__resolve");
    names_.valueOf = n("valueOf");
    names_.toString = n("toString");
    names_.thisName = n("this");
    names_.arguments = n("arguments");
    names_.super = n("super");
    names_.global = n("_global");
    names_.root = n("_root");
    names_.parent = n("_parent");
    names_.callee = n("callee");
    names_.caller = n("caller");
    names_.message = n("message");
    names_.name = n("name");
    names_.undefined = n("undefined");
    names_.null = n("null");
    names_.trueName = n("true");
    names_.falseName = n("false");
    names_.nan = n("NaN");
    names_.infinity = n("Infinity");
    names_.minusInfinity = n("-Infinity");
    names_.typeUndefined = names_.undefined;
    names_.typeNull = names_.null;
    names_.typeBoolean = n("boolean");
    names_.typeNumber = n("number");
    names_.typeString = n("string");
    names_.typeObject = n("object");
    names_.typeFunction = n("function");
    names_.typeMovieClip = n("movieclip");

    protos_.object = make<Object>(nullptr);
    protos_.function = make<Object>(protos_.object);
    global_ = make<Object>(protos_.object);
    registry_ = make<Object>(nullptr);
    installBuiltins(*this);
}

Vm::~Vm() = default;

String* Vm::newString(std::string text) {
    if (text.empty()) return names_.empty;
    heap_.charge(text.size());
    return heap_.make<String>(std::move(text));
}

Object* Vm::newObject(Object* proto) {
    return make<Object>(proto ? proto : protos_.object);
}

ArrayObject* Vm::newArray(std::span<const Value> values) {
    auto* a = make<ArrayObject>(protos_.array);
    if (!values.empty()) a->assign(*this, std::vector<Value>(values.begin(), values.end()));
    return a;
}

Function* Vm::newNative(NativeFn fn, std::string_view name, int length) {
    auto* f = make<Function>(protos_.function, fn, intern(name));
    (void)length;
    return f;
}

void Vm::givePrototype(Function* f) {
    Object* proto = newObject();
    defineOwn(proto, names_.constructor, Value::object(f), kDontEnum);
    defineOwn(f, names_.prototype, Value::object(proto), kDontEnum);
}

// ---- Entry points ---------------------------------------------------------------------------

namespace {

struct MachineState {
    std::size_t sp, registerTop;
    Frame* frame;
    int depth;
};

}  // namespace

bool Vm::guarded(const std::function<void()>& body) {
    if (halted_) return false;
    const bool outer = entries_ == 0;
    if (outer) {
        deadline_ = std::chrono::steady_clock::now() + settings_.timeLimit;
        aborting_.reset();
    }
    const MachineState saved{sp_, registerTop_, frame_, depth_};
    ++entries_;
    bool ok = true;
    auto restore = [&] {
        sp_ = saved.sp;
        registerTop_ = saved.registerTop;
        frame_ = saved.frame;
        depth_ = saved.depth;
        ok = false;
    };
    try {
        body();
    } catch (const ScriptThrow&) {
        // Uncaught: the block ends, as in the classic player.
        restore();
        thrown_ = Value();
    } catch (const ScriptAbort& a) {
        restore();
        aborting_ = a.reason;
    } catch (const HeapExhausted&) {
        restore();
        aborting_ = ScriptAbort::Heap;
    }
    --entries_;
    if (outer && aborting_) {
        reportAbort(ScriptAbort{*aborting_});
        aborting_.reset();
    }
    if (outer && !halted_ && heap_.collectionDue()) {
        try {
            collectGarbage();
        } catch (const HeapExhausted&) {
            reportAbort(ScriptAbort{ScriptAbort::Heap});
        }
    }
    return ok && !halted_;
}

void Vm::reportAbort(const ScriptAbort& a) {
    switch (a.reason) {
        case ScriptAbort::Timeout: {
            const auto seconds = std::chrono::duration<double>(settings_.timeLimit).count();
            host_.notice("A script in this movie ran longer than " + formatSeconds(seconds) +
                         " and was stopped.");
            break;
        }
        case ScriptAbort::Heap:
            halted_ = true;
            timers_.clear();
            host_.notice("This movie's scripts used more memory than allowed (" +
                         std::to_string(settings_.heapLimit >> 20) + " MiB) and were stopped.");
            break;
        case ScriptAbort::Stack:
            break;
    }
}

void Vm::runActions(const std::shared_ptr<const CodeBlock>& code, Object* target) {
    if (!code || !target) return;
    guarded([&] {
        Frame fr;
        fr.caller = frame_;
        fr.codeRef = &code;
        fr.code = code.get();
        fr.begin = 0;
        fr.end = code->bytes.size();
        fr.version = code->swfVersion;
        fr.thisValue = Value::object(target);
        fr.target = fr.baseTarget = target;
        fr.scope = make<Scope>(target, make<Scope>(global_, nullptr));
        fr.stackBase = sp_;
        if (registerTop_ + 4 > registers_.size()) throw ScriptAbort{ScriptAbort::Stack};
        fr.registers = &registers_[registerTop_];
        fr.registerCount = 4;
        for (std::size_t i = 0; i < 4; ++i) fr.registers[i] = Value();
        registerTop_ += 4;
        frame_ = &fr;
        execute(fr);
        frame_ = fr.caller;
        registerTop_ -= 4;
        sp_ = fr.stackBase;
    });
}

void Vm::getUrlFor(Object* caller, std::string_view url, std::string_view target, int method,
                   bool loadTarget, bool loadVariables) {
    Object* outer = std::exchange(urlCaller_, caller);
    Rooted keep(*this, caller ? Value::object(caller) : Value());
    try {
        host_.getUrl(url, target, method, loadTarget, loadVariables);
    } catch (...) {
        urlCaller_ = outer;
        throw;
    }
    urlCaller_ = outer;
}

bool Vm::sendIfFsCommand(std::string_view url, std::string_view target) {
    constexpr std::string_view kCommand = "fscommand:";
    if (url.size() < kCommand.size() || asciiLower(url.substr(0, kCommand.size())) != kCommand)
        return false;
    host_.fsCommand(url.substr(kCommand.size()), target);
    return true;
}

bool Vm::callMethod(Object* obj, std::string_view name, std::span<const Value> args) {
    if (!obj || halted_) return false;
    bool called = false;
    guarded([&] {
        const Value self = Value::object(obj);
        Object* home = nullptr;
        Value fn;
        if (!lookup(obj, keyOf(intern(name)), self, fn, &home)) return;
        if (!fn.isObject() || fn.asObject()->objectClass() != ObjectClass::Function) return;
        called = true;
        Rooted keep(*this, fn);
        call(fn, self, args, home);
    });
    return called;
}

bool Vm::callFunction(const Value& fn, const Value& thisValue, std::span<const Value> args,
                      Object* home) {
    return guarded([&] { call(fn, thisValue, args, home); });
}

// ---- Calls ------------------------------------------------------------------------------------

namespace {

Function* asFunction(const Value& v) {
    Object* o = v.objectOrNull();
    return o && o->objectClass() == ObjectClass::Function ? static_cast<Function*>(o) : nullptr;
}

}  // namespace

Value Vm::call(const Value& fnValue, const Value& thisValue, std::span<const Value> args,
               Object* home) {
    Function* f = asFunction(fnValue);
    if (!f) return Value();
    if (!f->isNative()) return callScript(f, thisValue, args, home, false);
    if (depth_ >= settings_.recursionLimit) throwRecursion();
    ++depth_;
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{depth_};
    CallArgs ca{thisValue, args, f, false};
    return f->native()(*this, ca);
}

Value Vm::construct(const Value& ctor, std::span<const Value> args) {
    Function* f = asFunction(ctor);
    if (!f) return Value();
    Value protoValue = getMember(ctor, names_.prototype);
    Object* proto = protoValue.objectOrNull();
    Object* obj = newObject(proto);
    Rooted keep(*this, Value::object(obj));
    defineOwn(obj, names_.protoConstructor, ctor, kDontEnum);
    if (version() <= 5) defineOwn(obj, names_.constructor, ctor, kDontEnum);
    Value result;
    if (f->isNative()) {
        if (depth_ >= settings_.recursionLimit) throwRecursion();
        ++depth_;
        struct Leave {
            int& depth;
            ~Leave() { --depth; }
        } leave{depth_};
        CallArgs ca{Value::object(obj), args, f, true};
        result = f->native()(*this, ca);
    } else {
        result = callScript(f, Value::object(obj), args, proto, true);
    }
    return result.isObject() ? result : Value::object(obj);
}

void Vm::throwRecursion() {
    throwError(std::to_string(settings_.recursionLimit) +
               " levels of recursion were exceeded in one action list.");
}

void Vm::throwValue(const Value& v) {
    thrown_ = v;
    throw ScriptThrow{};
}

void Vm::throwError(std::string_view message) {
    Object* error = newObject(protos_.error);
    defineOwn(error, names_.message, Value::string(newString(std::string(message))));
    throwValue(Value::object(error));
}

// ---- Time and randomness ------------------------------------------------------------------

void Vm::checkTime() {
    if (aborting_) throw ScriptAbort{*aborting_};
    if (std::chrono::steady_clock::now() > deadline_) {
        aborting_ = ScriptAbort::Timeout;
        throw ScriptAbort{ScriptAbort::Timeout};
    }
}

double Vm::random() {
    return static_cast<double>(random_() >> 11) * 0x1.0p-53;
}

double Vm::nowMs() {
    if (settings_.fixedDate) return *settings_.fixedDate + std::floor(host_.elapsedMs());
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

std::string Vm::formatSeconds(double seconds) {
    std::string s = formatNumber(seconds);
    return s + (seconds == 1 ? " second" : " seconds");
}

// ---- Timers -----------------------------------------------------------------------------------

int Vm::addTimer(Value fn, Value thisValue, String* method, double delayMs, bool repeat,
                 std::vector<Value> args) {
    constexpr std::size_t kMaxTimers = 10'000;
    if (timers_.size() >= kMaxTimers) return 0;
    if (!(delayMs >= 0)) delayMs = 0;
    const int id = nextTimerId_++;
    const double now = host_.elapsedMs();
    timers_.push_back(
        Timer{id, fn, thisValue, method, delayMs, now + delayMs, repeat, std::move(args)});
    return id;
}

void Vm::clearTimer(int id) {
    std::erase_if(timers_, [id](const Timer& t) { return t.id == id; });
}

void Vm::runTimers() {
    if (halted_ || timers_.empty()) return;
    const double now = host_.elapsedMs();
    std::vector<int> due;
    for (const Timer& t : timers_) {
        if (t.due <= now) due.push_back(t.id);
    }
    for (int id : due) {
        auto it = std::find_if(timers_.begin(), timers_.end(),
                               [id](const Timer& t) { return t.id == id; });
        if (it == timers_.end()) continue;  // cleared by an earlier one
        Timer timer = *it;
        if (timer.repeat) {
            // Once per frame at most: an interval shorter than the frame fires with each.
            it->due = std::max(timer.due + std::max(timer.interval, 1.0), now + 0.001);
        } else {
            timers_.erase(it);
        }
        // The copy is reachable only from here while it runs.
        ArrayObject* keepArgs = nullptr;
        guarded([&] {
            keepArgs = newArray(timer.args);
            Rooted a(*this, Value::object(keepArgs));
            Rooted f(*this, timer.fn);
            Rooted t(*this, timer.thisValue);
            if (timer.method) {
                Value fn = getMember(timer.thisValue, timer.method);
                Rooted m(*this, fn);
                call(fn, timer.thisValue, keepArgs->dense());
            } else {
                call(timer.fn, timer.thisValue, keepArgs->dense());
            }
        });
        if (halted_) return;
    }
}

// ---- Memory -----------------------------------------------------------------------------------

void Vm::addRoot(GcCell* cell) {
    for (auto& [c, n] : hostRoots_) {
        if (c == cell) {
            ++n;
            return;
        }
    }
    hostRoots_.emplace_back(cell, 1);
}

void Vm::removeRoot(GcCell* cell) {
    for (auto it = hostRoots_.begin(); it != hostRoots_.end(); ++it) {
        if (it->first == cell) {
            if (--it->second == 0) hostRoots_.erase(it);
            return;
        }
    }
}

void Vm::markRoots(Tracer& t) {
    static_assert(sizeof(Names) % sizeof(String*) == 0);
    auto* names = reinterpret_cast<String* const*>(&names_);
    for (std::size_t i = 0; i < sizeof(Names) / sizeof(String*); ++i) t.mark(names[i]);
    t.mark(protos_.object);
    t.mark(protos_.function);
    t.mark(protos_.array);
    t.mark(protos_.string);
    t.mark(protos_.number);
    t.mark(protos_.boolean);
    t.mark(protos_.date);
    t.mark(protos_.error);
    t.mark(global_);
    t.mark(registry_);
    t.mark(clipPrototype_);
    for (std::size_t i = 0; i < sp_; ++i) t.mark(stack_[i]);
    for (std::size_t i = 0; i < registerTop_; ++i) t.mark(registers_[i]);
    for (Frame* f = frame_; f; f = f->caller) f->trace(t);
    t.mark(thrown_);
    t.markAll(tempRoots_);
    for (const auto& [cell, n] : hostRoots_) t.mark(cell);
    for (const Timer& timer : timers_) {
        t.mark(timer.fn);
        t.mark(timer.thisValue);
        t.mark(timer.method);
        t.markAll(timer.args);
    }
    for (String* s : smallIntegers_) t.mark(s);
    if (rootTracer_) rootTracer_(t);
}

void Vm::collectGarbage() {
    heap_.collect([this](Tracer& t) { markRoots(t); }, [this] { strings_.dropUnmarked(); });
}

}  // namespace swf::script
