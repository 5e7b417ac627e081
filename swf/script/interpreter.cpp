// The action interpreter: one loop over the bytes of a block, with the operands of an action
// left on the machine's stack until the action is done (a conversion may run script, and the
// collector must still see them).
//
// Damaged code: an action whose length runs past its block, or a branch out of the block,
// ends the block; popping an empty stack gives undefined; unknown actions are skipped.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "swf/script/action_codes.h"
#include "swf/script/frame.h"
#include "swf/script/number_text.h"
#include "swf/script/super_object.h"
#include "swf/script/unicode.h"
#include "swf/script/vm.h"

namespace swf::script {

namespace {

constexpr int kMaxNesting = 64;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Completion {
    enum Kind : std::uint8_t { Normal, Return, Jump, End } kind = Normal;
    std::size_t target = 0;
};

std::uint16_t u16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

Function* asFunction(const Value& v) {
    Object* o = v.objectOrNull();
    return o && o->objectClass() == ObjectClass::Function ? static_cast<Function*>(o) : nullptr;
}

// ECMA's remainder; integers (the common case) without fmod.
double modulo(double a, double b) {
    // 32-bit integers, told apart with two conversions each (trunc may be a library call).
    constexpr double kInt32 = 2147483648.0;
    if (a >= -kInt32 && a < kInt32 && b >= -kInt32 && b < kInt32) {
        const auto ia = static_cast<std::int64_t>(a), ib = static_cast<std::int64_t>(b);
        if (static_cast<double>(ia) == a && static_cast<double>(ib) == b && ib != 0) {
            const auto r = static_cast<double>(ia % ib);
            return r == 0 && std::signbit(a) ? -0.0 : r;
        }
    }
    constexpr double kExact = 9007199254740992.0;
    if (a == std::trunc(a) && b == std::trunc(b) && std::fabs(a) < kExact &&
        std::fabs(b) < kExact && b != 0) {
        const auto r =
            static_cast<double>(static_cast<std::int64_t>(a) % static_cast<std::int64_t>(b));
        return r == 0 && std::signbit(a) ? -0.0 : r;
    }
    return std::fmod(a, b);
}

double toInteger(double d) {
    if (std::isnan(d)) return 0;
    return std::trunc(d);
}

}  // namespace

struct Interpreter {
    Vm& vm;
    Frame& f;
    const std::uint8_t* code;
    Value* stack;

    Interpreter(Vm& machine, Frame& frame)
        : vm(machine), f(frame), code(frame.code->bytes.data()), stack(machine.stack_.data()) {}

    // ---- Stack ----------------------------------------------------------------------------

    std::size_t available() const { return vm.sp_ - f.stackBase; }
    void push(const Value& v) {
        if (vm.sp_ >= vm.stack_.size()) throw ScriptAbort{ScriptAbort::Stack};
        stack[vm.sp_++] = v;
    }
    Value pop() {
        if (vm.sp_ <= f.stackBase) return Value();
        return stack[--vm.sp_];
    }
    // At least n operands: missing ones (the deepest) read as undefined.
    void ensure(std::size_t n) {
        const std::size_t have = available();
        if (have >= n) return;
        const std::size_t missing = n - have;
        if (vm.sp_ + missing > vm.stack_.size()) throw ScriptAbort{ScriptAbort::Stack};
        std::memmove(static_cast<void*>(stack + f.stackBase + missing),
                     static_cast<const void*>(stack + f.stackBase), have * sizeof(Value));
        for (std::size_t i = 0; i < missing; ++i) stack[f.stackBase + i] = Value();
        vm.sp_ += missing;
    }
    Value& at(std::size_t i) { return stack[vm.sp_ - 1 - i]; }
    double number(const Value& v) { return v.isNumber() ? v.asNumber() : vm.toNumber(v); }
    bool truth(const Value& v) { return v.isBoolean() ? v.asBoolean() : vm.toBoolean(v); }
    // Drops n operands and leaves r in place of the deepest.
    void replace(std::size_t n, const Value& r) {
        vm.sp_ -= n - 1;
        stack[vm.sp_ - 1] = r;
    }
    Value boolResult(bool b) const {
        return f.version >= 5 ? Value::boolean(b) : Value::number(b ? 1 : 0);
    }

    // ---- Reading action data -------------------------------------------------------------

    // A zero-terminated string from data at pos (pos moves past it); SWF 5 and older movies
    // store Windows-1252.
    String* readString(const std::uint8_t* data, std::size_t len, std::size_t& pos) {
        const char* start = reinterpret_cast<const char*>(data + pos);
        std::size_t n = 0;
        while (pos + n < len && data[pos + n] != 0) ++n;
        std::string_view text(start, n);
        pos += n + (pos + n < len ? 1 : 0);
        return makeString(text);
    }
    String* makeString(std::string_view text) {
        if (f.version <= 5) {
            for (char c : text) {
                if (static_cast<unsigned char>(c) >= 0x80) return vm.intern(fromWindows1252(text));
            }
        }
        return vm.intern(text);
    }

    // ---- Names -----------------------------------------------------------------------------

    bool isName(String* k, String* name) const { return k == vm.keyOf(name); }

    static std::optional<int> levelNumber(std::string_view name) {
        if (name.size() <= 6 || !(name.substr(0, 6) == "_level" || name.substr(0, 6) == "_LEVEL"))
            return {};
        int n = 0;
        for (char c : name.substr(6)) {
            if (c < '0' || c > '9' || n > 100000) return {};
            n = n * 10 + (c - '0');
        }
        return n;
    }

    Object* ensureActivation() {
        if (!f.activation) {
            f.activation = vm.make<Object>(nullptr);
        }
        return f.activation;
    }

    Object* argumentsObject() {
        if (!f.argumentsObject) {
            ArrayObject* a = vm.newArray(f.args);
            f.argumentsObject = a;
            vm.defineOwn(a, vm.names_.callee, Value::object(f.callee), kDontEnum);
            const Value caller =
                f.caller && f.caller->callee ? Value::object(f.caller->callee) : Value::null();
            vm.defineOwn(a, vm.names_.caller, caller, kDontEnum);
        }
        return f.argumentsObject;
    }

    Object* superObject() {
        if (!f.superObject) {
            Object* home = f.home;
            if (!home) {
                Object* self = f.thisValue.objectOrNull();
                home = self ? self->proto() : nullptr;
            }
            f.superObject = vm.make<SuperObject>(f.thisValue, home);
        }
        return f.superObject;
    }

    // The value of a special name, if this is one.
    bool special(String* k, std::string_view text, Value& out) {
        if (text.empty()) return false;
        if (isName(k, vm.names_.thisName) && !(f.callee && (f.callee->flags & kSuppressThis))) {
            out = f.thisValue;
            return true;
        }
        if (text[0] != '_') return false;
        if (isName(k, vm.names_.global)) {
            out = Value::object(vm.global_);
            return true;
        }
        if (isName(k, vm.names_.root)) {
            out = Value::object(vm.rootOf(f.target ? f.target : f.baseTarget));
            return true;
        }
        if (auto n = levelNumber(text)) {
            // A level with no movie loaded is undefined, as any unknown name.
            ClipObject* level = vm.level(*n);
            out = level ? Value::object(level) : Value();
            return true;
        }
        return false;
    }

    bool hasPathSyntax(std::string_view s) const {
        for (char c : s) {
            if (c == ':' || c == '/' || c == '.') return true;
        }
        return false;
    }

    Value getVariable(String* name) {
        const std::string_view text = name->view();
        if (hasPathSyntax(text)) return getPathVariable(text);
        String* k = vm.keyOf(name);
        Value out;
        if (special(k, text, out)) return out;
        for (Scope* s = f.withs; s; s = s->parent) {
            if (vm.lookup(s->object, k, Value::object(s->object), out, nullptr)) return out;
        }
        if (f.activation && vm.lookup(f.activation, k, Value::object(f.activation), out, nullptr)) {
            return out;
        }
        if (f.callee) {
            if (isName(k, vm.names_.arguments) && !(f.callee->flags & kSuppressArguments)) {
                return Value::object(argumentsObject());
            }
            if (isName(k, vm.names_.super) && !(f.callee->flags & kSuppressSuper)) {
                return Value::object(superObject());
            }
        }
        for (Scope* s = f.scope; s; s = s->parent) {
            if (vm.lookup(s->object, k, Value::object(s->object), out, nullptr)) return out;
        }
        return Value();
    }

    // "a.b.c", "/a/b:c", "../x", "_root.menu"
    Value getPathVariable(std::string_view text) {
        std::string_view objectPath;
        std::string_view var;
        if (!splitPath(text, objectPath, var)) {
            // A path to no clip is undefined, as any unknown name.
            Object* o = vm.resolvePath(f.target ? f.target : f.baseTarget, text);
            return o ? Value::object(o) : Value();
        }
        Object* o = resolveObjectPath(objectPath);
        if (!o) return Value();
        return vm.getMember(Value::object(o), makeString(var));
    }

    // Splits at the last ':' or '.' (a slash path without ':' names a clip: false).
    static bool splitPath(std::string_view text, std::string_view& path, std::string_view& var) {
        std::size_t cut = text.rfind(':');
        if (cut == std::string_view::npos) {
            cut = text.rfind('.');
            // ".." is a parent step of a slash path, not a member.
            while (cut != std::string_view::npos && cut > 0 && text[cut - 1] == '.') {
                cut = cut >= 2 ? text.rfind('.', cut - 2) : std::string_view::npos;
            }
            if (cut == std::string_view::npos || text.find('/', cut) != std::string_view::npos) {
                if (text.find('/') != std::string_view::npos) return false;
                if (cut == std::string_view::npos) return false;
            }
        }
        path = text.substr(0, cut);
        var = text.substr(cut + 1);
        return true;
    }

    Object* resolveObjectPath(std::string_view path) {
        if (path.empty()) return f.target;
        // A dot path starts from a variable in scope; a slash path from the timeline.
        if (path[0] != '/' && path.find('/') == std::string_view::npos &&
            path.find(':') == std::string_view::npos) {
            std::size_t dot = path.find('.');
            std::string_view first = path.substr(0, dot);
            Value v = getVariable(makeString(first));
            Object* o = v.objectOrNull();
            while (o && dot != std::string_view::npos) {
                const std::size_t next = path.find('.', dot + 1);
                std::string_view seg =
                    path.substr(dot + 1, next == std::string_view::npos ? std::string_view::npos
                                                                        : next - dot - 1);
                vm.tempRoots_.push_back(Value::object(o));
                v = vm.getMember(Value::object(o), makeString(seg));
                vm.tempRoots_.pop_back();
                o = v.objectOrNull();
                dot = next;
            }
            return o;
        }
        return vm.resolvePath(f.target ? f.target : f.baseTarget, path);
    }

    void setVariable(String* name, const Value& value) {
        const std::string_view text = name->view();
        if (hasPathSyntax(text)) {
            std::string_view objectPath, var;
            if (!splitPath(text, objectPath, var)) return;
            Object* o = resolveObjectPath(objectPath);
            if (o) vm.setMember(o, makeString(var), value);
            return;
        }
        for (Scope* s = f.withs; s; s = s->parent) {
            if (vm.hasProperty(s->object, name)) {
                vm.setMember(s->object, name, value);
                return;
            }
        }
        if (f.activation && vm.hasOwnProperty(f.activation, name)) {
            vm.setMember(f.activation, name, value);
            return;
        }
        for (Scope* s = f.scope; s; s = s->parent) {
            if (vm.hasProperty(s->object, name)) {
                vm.setMember(s->object, name, value);
                return;
            }
        }
        if (Object* home = f.target ? f.target : f.baseTarget) vm.setMember(home, name, value);
    }

    // Where `var` and named functions put their names.
    Object* localObject() {
        if (f.callee) return ensureActivation();
        return f.target ? f.target : f.baseTarget;
    }

    void defineLocal(String* name, const Value& value) {
        Object* local = localObject();
        if (!local) return;
        if (local == f.activation) {
            vm.defineOwn(local, name, value);
        } else {
            vm.setMember(local, name, value);
        }
    }

    // The timeline a target value names ("" is the current one).
    ClipObject* clipOf(const Value& v) {
        if (Object* o = v.objectOrNull()) return o->asClip();
        Object* from = f.target ? f.target : f.baseTarget;
        if (v.isUndefined()) return from ? from->asClip() : nullptr;
        String* s = vm.toString(v);
        if (s->empty()) return from ? from->asClip() : nullptr;
        Object* o = vm.resolvePath(from, s->view());
        return o ? o->asClip() : nullptr;
    }
    ClipObject* currentClip() {
        Object* t = f.target;
        if (!t) return nullptr;
        ClipObject* c = t->asClip();
        return c && c->isLive() ? c : nullptr;
    }

    // ---- Calls -----------------------------------------------------------------------------

    // The n arguments below the top `skip` values, put in call order in place; returns the
    // index of the first. n is clamped to what the stack holds.
    std::size_t arrangeArguments(std::size_t skip, std::size_t& n) {
        ensure(skip);
        const std::size_t room = available() - skip;
        if (n > room) n = room;
        const std::size_t first = vm.sp_ - skip - n;
        std::reverse(stack + first, stack + first + n);
        return first;
    }

    std::size_t argumentCount(const Value& v) {
        const double d = number(v);
        if (!(d > 0)) return 0;
        return d > 65535 ? 65535 : static_cast<std::size_t>(d);
    }

    // Pops name-and-count style operands: [args..., count, (object,) name].
    void callFunctionAction() {
        ensure(2);
        std::size_t n = argumentCount(at(1));
        const std::size_t first = arrangeArguments(2, n);
        String* name = vm.toString(at(0));
        at(0) = Value::string(name);
        const Value fn = getVariable(name);
        at(1) = fn;  // keeps it reachable during the call
        const Value self = f.target ? Value::object(f.target) : Value();
        const Value result = vm.call(fn, self, std::span<const Value>(stack + first, n));
        vm.sp_ = first;
        push(result);
    }

    void callMethodAction() {
        ensure(3);
        std::size_t n = argumentCount(at(2));
        const std::size_t first = arrangeArguments(3, n);
        const Value name = at(0);
        const Value object = at(1);
        const std::span<const Value> args(stack + first, n);
        Value result;
        const bool noName = name.isUndefined() || (name.isString() && name.asString()->empty());
        Object* obj = object.objectOrNull();
        auto* super = obj && obj->objectClass() == ObjectClass::Super
                          ? static_cast<SuperObject*>(obj)
                          : nullptr;
        if (noName) {
            if (super) {
                // super(...): the constructor of the class extended.
                const Value ctor = super->constructorValue(vm);
                at(2) = ctor;
                Object* home = nullptr;
                if (Function* fn = asFunction(ctor)) {
                    const Value p = vm.getMember(Value::object(fn), vm.names_.prototype);
                    home = p.objectOrNull();
                }
                result = vm.call(ctor, super->self, args, home);
            } else {
                result = vm.call(object, Value(), args);
            }
        } else {
            String* key = vm.keyOf(name.isString() ? vm.intern(name.asString())
                                                   : vm.intern(vm.toString(name)));
            Value fn;
            Object* home = nullptr;
            Value self = object;
            if (super) {
                self = super->self;
                super->lookupMethod(vm, key, fn, home);
            } else if (obj) {
                if (key == vm.names_.proto) {
                    fn = obj->proto() ? Value::object(obj->proto()) : Value();
                } else if (!vm.lookup(obj, key, object, fn, &home)) {
                    fn = vm.getMember(object, key);  // __resolve
                }
            } else {
                fn = vm.getMember(object, key);
            }
            at(2) = fn;
            result = vm.call(fn, self, args, home);
        }
        vm.sp_ = first;
        push(result);
    }

    void newObjectAction(bool method) {
        const std::size_t skip = method ? 3 : 2;
        ensure(skip);
        std::size_t n = argumentCount(at(skip - 1));
        const std::size_t first = arrangeArguments(skip, n);
        Value ctor;
        if (method) {
            const Value name = at(0);
            if (name.isUndefined() || (name.isString() && name.asString()->empty())) {
                ctor = at(1);
            } else {
                ctor = vm.getMember(at(1), name);
            }
        } else {
            ctor = getVariable(vm.toString(at(0)));
        }
        at(skip - 1) = ctor;
        const Value result = vm.construct(ctor, std::span<const Value>(stack + first, n));
        vm.sp_ = first;
        push(result);
    }

    // ---- Functions ----------------------------------------------------------------------

    Scope* capturedScope() {
        Scope* chain = f.scope;
        if (f.callee) chain = vm.make<Scope>(ensureActivation(), chain);
        if (f.withs) {
            // With blocks, outermost first, become links of the chain.
            std::vector<Object*> withs;
            for (Scope* s = f.withs; s; s = s->parent) withs.push_back(s->object);
            for (auto it = withs.rbegin(); it != withs.rend(); ++it) {
                chain = vm.make<Scope>(*it, chain);
            }
        }
        return chain;
    }

    // Returns the position after the function body, or 0 when the action is damaged.
    std::size_t defineFunction(const std::uint8_t* data, std::size_t len, std::size_t next,
                               bool v2) {
        std::size_t pos = 0;
        String* name = readString(data, len, pos);
        if (pos + 2 > len) return 0;
        const std::size_t count = u16(data + pos);
        pos += 2;
        auto* fn = vm.make<Function>(vm.protos_.function, nullptr, name);
        vm.tempRoots_.push_back(Value::object(fn));
        struct Unroot {
            Vm& vm;
            ~Unroot() { vm.tempRoots_.pop_back(); }
        } unroot{vm};
        if (v2) {
            if (pos + 3 > len) return 0;
            fn->registerCount = data[pos];
            fn->flags = u16(data + pos + 1);
            pos += 3;
        }
        for (std::size_t i = 0; i < count && pos < len; ++i) {
            Function::Parameter p;
            if (v2) p.reg = data[pos++];
            p.name = readString(data, len, pos);
            fn->params.push_back(p);
        }
        if (pos + 2 > len) return 0;
        const std::size_t size = u16(data + pos);
        const std::size_t bodyEnd = std::min(next + size, f.end);
        fn->isFunction2 = v2;
        fn->code = *f.codeRef;
        fn->begin = next;
        fn->end = bodyEnd;
        fn->pool = f.pool;
        fn->target = f.baseTarget;
        fn->scope = capturedScope();
        vm.givePrototype(fn);
        if (name->empty()) {
            push(Value::object(fn));
        } else {
            defineLocal(name, Value::object(fn));
        }
        return bodyEnd;
    }

    // ---- Frames and targets ---------------------------------------------------------------

    void setTarget(const Value& v) {
        Object* to = nullptr;
        if (Object* o = v.objectOrNull()) {
            to = o;
        } else {
            String* s = vm.toString(v);
            if (s->empty()) {
                to = f.baseTarget;
            } else {
                to = vm.resolvePath(f.baseTarget, s->view());
            }
        }
        f.target = to;
        if (!f.callee) {
            Object* scopeObject = to ? to : f.baseTarget;
            f.scope = vm.make<Scope>(scopeObject, vm.make<Scope>(vm.global_, nullptr));
        }
    }

    // GotoFrame2, WaitForFrame2 and Call name a frame as a number, a label, or "path:frame".
    struct FrameRef {
        ClipObject* clip = nullptr;
        std::optional<int> number;
        std::string label;
    };
    FrameRef frameRef(const Value& v) {
        FrameRef r;
        r.clip = currentClip();
        if (v.isNumber() || v.isBoolean()) {
            r.number = static_cast<int>(std::clamp(toInteger(vm.toNumber(v)), -1e9, 1e9));
            return r;
        }
        std::string_view text = vm.toString(v)->view();
        const std::size_t colon = text.rfind(':');
        if (colon != std::string_view::npos) {
            Object* o = vm.resolvePath(f.target ? f.target : f.baseTarget, text.substr(0, colon));
            r.clip = o ? o->asClip() : nullptr;
            text = text.substr(colon + 1);
        }
        const double d = parseNumber(text, kNaN);
        if (!std::isnan(d)) {
            r.number = static_cast<int>(std::clamp(toInteger(d), -1e9, 1e9));
        } else {
            r.label = std::string(text);
        }
        return r;
    }

    // Skips n actions from pos.
    std::size_t skipActions(std::size_t pos, std::size_t n) {
        for (std::size_t i = 0; i < n && pos < f.end; ++i) {
            if (code[pos] >= 0x80) {
                if (pos + 3 > f.end) return f.end;
                pos += 3 + u16(code + pos + 1);
            } else {
                ++pos;
            }
        }
        return std::min(pos, f.end);
    }

    // ---- The loop ----------------------------------------------------------------------

    // A branch to `to` from a block running [begin, end): true to go on at `to`.
    bool branch(std::size_t to, std::size_t begin, std::size_t end, std::size_t& pc,
                Completion& out) {
        if (to >= begin && to <= end) {
            pc = to;
            return true;
        }
        if (to >= f.begin && to <= f.end) {
            out = {Completion::Jump, to};
        } else {
            out = {Completion::End, 0};
        }
        return false;
    }

    // After a nested block (with, try) ended with c: true to go on at pc.
    bool resume(const Completion& c, std::size_t after, std::size_t begin, std::size_t end,
                std::size_t& pc, Completion& out) {
        switch (c.kind) {
            case Completion::Normal:
                pc = after;
                return true;
            case Completion::Jump:
                return branch(c.target, begin, end, pc, out);
            default:
                out = c;
                return false;
        }
    }

    void getUrl(std::string_view url, std::string_view target, int method, bool loadTarget,
                bool loadVariables);
    Completion run(std::size_t begin, std::size_t end);
    Completion runTry(const std::uint8_t* data, std::size_t len, std::size_t next,
                      std::size_t& after);
    // Inlined into the loop: compiled code pushes in almost every other action.
    [[gnu::always_inline]] inline void push(const std::uint8_t* data, std::size_t len);
    void pushValues(const std::uint8_t* data, std::size_t len, std::size_t pos);
    void binaryNumber(std::uint8_t op);
    void stringOp(std::uint8_t op);
};

inline void Interpreter::push(const std::uint8_t* data, std::size_t len) {
    // Every value takes at least one byte: room for len values is room enough.
    if (vm.sp_ + len > vm.stack_.size()) throw ScriptAbort{ScriptAbort::Stack};
    // Registers, pooled names and integers are most of what compiled code pushes: read them
    // here with the frame's tables in locals, and leave any other type to pushValues.
    Value* out = stack + vm.sp_;
    const Value* const registers = f.registers;
    const std::size_t registerCount = f.registerCount;
    const Value* const pool = f.pool ? f.pool->values.data() : nullptr;
    const std::size_t poolSize = f.pool ? f.pool->values.size() : 0;
    std::size_t pos = 0;
    while (pos + 1 < len) {
        const std::uint8_t type = data[pos];
        if (type == 4) {
            const std::uint8_t r = data[pos + 1];
            *out++ = r < registerCount ? registers[r] : Value();
            pos += 2;
        } else if (type == 8) {
            const std::size_t index = data[pos + 1];
            *out++ = index < poolSize ? pool[index] : Value();
            pos += 2;
        } else if (type == 7 && pos + 5 <= len) {
            const std::uint8_t* b = data + pos + 1;
            const std::uint32_t bits = static_cast<std::uint32_t>(b[0]) | (b[1] << 8) |
                                       (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
            *out++ = Value::number(static_cast<std::int32_t>(bits));
            pos += 5;
        } else {
            break;
        }
    }
    vm.sp_ = static_cast<std::size_t>(out - stack);
    if (pos < len) pushValues(data, len, pos);
}

void Interpreter::pushValues(const std::uint8_t* data, std::size_t len, std::size_t pos) {
    Value* out = stack + vm.sp_;
    struct Commit {
        Interpreter& in;
        Value*& out;
        ~Commit() { in.vm.sp_ = static_cast<std::size_t>(out - in.stack); }
    } commit{*this, out};
    while (pos < len) {
        const std::uint8_t type = data[pos++];
        switch (type) {
            case 0:
                *out++ = Value::string(readString(data, len, pos));
                break;
            case 1: {
                if (pos + 4 > len) return;
                float fl;
                std::uint32_t bits = static_cast<std::uint32_t>(data[pos]) | (data[pos + 1] << 8) |
                                     (data[pos + 2] << 16) |
                                     (static_cast<std::uint32_t>(data[pos + 3]) << 24);
                std::memcpy(&fl, &bits, 4);
                pos += 4;
                *out++ = Value::number(fl);
                break;
            }
            case 2:
                *out++ = Value::null();
                break;
            case 3:
                *out++ = Value();
                break;
            case 4: {
                if (pos + 1 > len) return;
                const std::uint8_t r = data[pos++];
                *out++ = r < f.registerCount ? f.registers[r] : Value();
                break;
            }
            case 5:
                if (pos + 1 > len) return;
                *out++ = Value::boolean(data[pos++] != 0);
                break;
            case 6: {
                if (pos + 8 > len) return;
                // The high 32 bits come first, each half little-endian.
                std::uint64_t hi = 0, lo = 0;
                for (int i = 0; i < 4; ++i) {
                    hi |= static_cast<std::uint64_t>(data[pos + i]) << (8 * i);
                    lo |= static_cast<std::uint64_t>(data[pos + 4 + i]) << (8 * i);
                }
                const std::uint64_t bits = (hi << 32) | lo;
                double d;
                std::memcpy(&d, &bits, 8);
                pos += 8;
                *out++ = Value::number(d);
                break;
            }
            case 7: {
                if (pos + 4 > len) return;
                std::uint32_t bits = static_cast<std::uint32_t>(data[pos]) | (data[pos + 1] << 8) |
                                     (data[pos + 2] << 16) |
                                     (static_cast<std::uint32_t>(data[pos + 3]) << 24);
                pos += 4;
                *out++ = Value::number(static_cast<std::int32_t>(bits));
                break;
            }
            case 8:
            case 9: {
                std::size_t index;
                if (type == 8) {
                    if (pos + 1 > len) return;
                    index = data[pos++];
                } else {
                    if (pos + 2 > len) return;
                    index = u16(data + pos);
                    pos += 2;
                }
                const bool known = f.pool && index < f.pool->values.size();
                *out++ = known ? f.pool->values[index] : Value();
                break;
            }
            default:
                return;  // an unknown type: the rest cannot be read
        }
    }
}

void Interpreter::binaryNumber(std::uint8_t op) {
    ensure(2);
    const double a = number(at(1));
    const double b = number(at(0));
    double r = 0;
    switch (op) {
        case kActionAdd:
            r = a + b;
            break;
        case kActionSubtract:
            r = a - b;
            break;
        case kActionMultiply:
            r = a * b;
            break;
        case kActionDivide:
            if (b == 0 && f.version < 5) {
                replace(2, Value::string(vm.intern("#ERROR#")));
                return;
            }
            r = a / b;
            break;
        case kActionModulo:
            r = modulo(a, b);
            break;
        case kActionEquals:
            replace(2, boolResult(a == b));
            return;
        case kActionLess:
            replace(2, boolResult(a < b));
            return;
        default:
            break;
    }
    replace(2, Value::number(r));
}

void Interpreter::stringOp(std::uint8_t op) {
    ensure(2);
    String* a = vm.toString(at(1));
    at(1) = Value::string(a);
    String* b = vm.toString(at(0));
    at(0) = Value::string(b);
    switch (op) {
        case kActionStringAdd: {
            std::string s(a->view());
            s += b->view();
            replace(2, Value::string(vm.newString(std::move(s))));
            break;
        }
        case kActionStringEquals:
            replace(2, boolResult(a->view() == b->view()));
            break;
        case kActionStringLess:
            replace(2, boolResult(a->view() < b->view()));
            break;
        case kActionStringGreater:
            replace(2, boolResult(a->view() > b->view()));
            break;
        default:
            break;
    }
}

Completion Interpreter::runTry(const std::uint8_t* data, std::size_t len, std::size_t next,
                               std::size_t& after) {
    if (len < 7) return {Completion::End, 0};
    const std::uint8_t flags = data[0];
    const bool catchInRegister = flags & 1;
    const bool hasFinally = flags & 2;
    const bool hasCatch = flags & 4;
    const std::size_t trySize = u16(data + 1), catchSize = u16(data + 3),
                      finallySize = u16(data + 5);
    std::size_t pos = 7;
    String* catchName = nullptr;
    std::uint8_t catchRegister = 0;
    if (catchInRegister) {
        if (pos >= len) return {Completion::End, 0};
        catchRegister = data[pos];
    } else {
        catchName = readString(data, len, pos);
    }
    const std::size_t tryStart = next, catchStart = tryStart + trySize,
                      finallyStart = catchStart + catchSize, end = finallyStart + finallySize;
    if (end > f.end) return {Completion::End, 0};
    after = end;

    Scope* const withs = f.withs;
    const std::size_t sp = vm.sp_;
    const std::size_t registerTop = vm.registerTop_;
    Frame* const frame = vm.frame_;
    const int depth = vm.depth_;
    auto unwound = [&] {
        f.withs = withs;
        vm.sp_ = sp;
        vm.registerTop_ = registerTop;
        vm.frame_ = frame;
        vm.depth_ = depth;
    };

    Completion c;
    bool pending = false;
    try {
        c = run(tryStart, catchStart);
    } catch (const ScriptThrow&) {
        unwound();
        const Value error = vm.thrown_;
        vm.thrown_ = Value();
        if (hasCatch) {
            if (catchInRegister) {
                if (catchRegister < f.registerCount) f.registers[catchRegister] = error;
            } else {
                defineLocal(catchName, error);
            }
            try {
                c = run(catchStart, finallyStart);
            } catch (const ScriptThrow&) {
                if (!hasFinally) throw;
                unwound();
                pending = true;
            }
        } else {
            vm.thrown_ = error;
            pending = true;
        }
    }
    if (hasFinally) {
        const Value error = vm.thrown_;
        vm.thrown_ = Value();
        push(error);  // reachable while the finally block runs
        const std::size_t held = vm.sp_;
        const Completion fc = run(finallyStart, end);
        vm.sp_ = held - 1;
        if (fc.kind != Completion::Normal) return fc;  // its own return or branch wins
        if (pending) vm.throwValue(error);
    }
    return c;
}

Completion Interpreter::run(std::size_t begin, std::size_t end) {
    std::size_t pc = begin;
    Completion out;
    // In locals: the handlers' stores through Value pointers would make the compiler read
    // them again from the interpreter for every action.
    Vm& machine = vm;
    const std::uint8_t* const bytes = code;
    const std::size_t frameEnd = f.end;
    while (pc < end) {
        if ((++machine.ticks_ & 0x3ff) == 0) machine.checkTime();
        if (machine.heap_.collectionDue()) machine.collectGarbage();
        const std::uint8_t op = bytes[pc];
        std::size_t next = pc + 1;
        const std::uint8_t* data = nullptr;
        std::size_t len = 0;
        if (op >= 0x80) {
            if (pc + 3 > frameEnd) return {Completion::End, 0};
            len = u16(bytes + pc + 1);
            data = bytes + pc + 3;
            next = pc + 3 + len;
            if (next > frameEnd) return {Completion::End, 0};
        }
        switch (op) {
            case kActionEnd:
                return {Completion::End, 0};

            // ---- Timeline --------------------------------------------------------------
            case kActionNextFrame:
                if (auto* c = currentClip()) c->nextFrame();
                break;
            case kActionPrevFrame:
                if (auto* c = currentClip()) c->prevFrame();
                break;
            case kActionPlay:
                if (auto* c = currentClip()) c->play();
                break;
            case kActionStop:
                if (auto* c = currentClip()) c->stop();
                break;
            case kActionToggleQuality:
                break;
            case kActionStopSounds:
                vm.host_.stopAllSounds();
                break;
            case kActionGotoFrame:
                if (len >= 2) {
                    if (auto* c = currentClip()) c->gotoFrame(u16(data) + 1);
                }
                break;
            case kActionGotoLabel: {
                std::size_t pos = 0;
                String* label = readString(data, len, pos);
                if (auto* c = currentClip()) c->gotoLabel(label->view());
                break;
            }
            case kActionGotoFrame2: {
                if (len < 1) break;
                const bool play = data[0] & 1;
                const int bias = (data[0] & 2) && len >= 3 ? u16(data + 1) : 0;
                ensure(1);
                FrameRef ref = frameRef(at(0));
                pop();
                if (ref.clip && ref.clip->isLive()) {
                    if (ref.number) {
                        ref.clip->gotoFrame(*ref.number + bias);
                    } else {
                        ref.clip->gotoLabel(ref.label);
                    }
                    if (play) {
                        ref.clip->play();
                    } else {
                        ref.clip->stop();
                    }
                }
                break;
            }
            case kActionWaitForFrame: {
                if (len < 3) break;
                const int frame = u16(data) + 1;
                auto* c = currentClip();
                if (c && c->framesLoaded() < frame) next = skipActions(next, data[2]);
                break;
            }
            case kActionWaitForFrame2: {
                if (len < 1) break;
                ensure(1);
                FrameRef ref = frameRef(at(0));
                pop();
                if (ref.clip) {
                    int frame = ref.number.value_or(0);
                    if (!ref.number) frame = ref.clip->frameOfLabel(ref.label).value_or(0);
                    if (ref.clip->framesLoaded() < frame) next = skipActions(next, data[0]);
                }
                break;
            }
            case kActionCall: {
                ensure(1);
                FrameRef ref = frameRef(at(0));
                pop();
                if (ref.clip && ref.clip->isLive()) {
                    std::optional<int> frame = ref.number;
                    if (!frame) frame = ref.clip->frameOfLabel(ref.label);
                    if (frame) ref.clip->callFrame(vm, *frame);
                }
                break;
            }
            case kActionSetTarget: {
                std::size_t pos = 0;
                setTarget(Value::string(readString(data, len, pos)));
                break;
            }
            case kActionSetTarget2:
                ensure(1);
                setTarget(at(0));
                pop();
                break;
            case kActionGetUrl: {
                std::size_t pos = 0;
                String* url = readString(data, len, pos);
                String* target = readString(data, len, pos);
                getUrl(url->view(), target->view(), 0, false, false);
                break;
            }
            case kActionGetUrl2: {
                if (len < 1) break;
                ensure(2);
                String* url = vm.toString(at(1));
                at(1) = Value::string(url);
                String* target = vm.toString(at(0));
                at(0) = Value::string(target);
                getUrl(url->view(), target->view(), data[0] & 3, data[0] & 0x40, data[0] & 0x80);
                vm.sp_ -= 2;
                break;
            }
            case kActionGetProperty: {
                ensure(2);
                ClipObject* clip = clipOf(at(1));
                const double index = vm.toNumber(at(0));
                Value r;
                if (clip && clip->isLive() && index >= 0 &&
                    index < static_cast<double>(ClipProperty::Count)) {
                    r = clip->getProperty(vm, static_cast<ClipProperty>(static_cast<int>(index)));
                }
                replace(2, r);
                break;
            }
            case kActionSetProperty: {
                ensure(3);
                ClipObject* clip = clipOf(at(2));
                const double index = vm.toNumber(at(1));
                if (clip && clip->isLive() && index >= 0 &&
                    index < static_cast<double>(ClipProperty::Count)) {
                    clip->setProperty(vm, static_cast<ClipProperty>(static_cast<int>(index)),
                                      at(0));
                }
                vm.sp_ -= 3;
                break;
            }
            case kActionCloneSprite: {
                ensure(3);
                ClipObject* source = clipOf(at(2));
                String* name = vm.toString(at(1));
                at(1) = Value::string(name);
                const double depth = vm.toNumber(at(0));
                if (source && source->isLive() && std::isfinite(depth)) {
                    source->duplicate(vm, name->view(),
                                      static_cast<int>(std::clamp(depth, -1e9, 1e9)));
                }
                vm.sp_ -= 3;
                break;
            }
            case kActionRemoveSprite: {
                ensure(1);
                ClipObject* clip = clipOf(at(0));
                if (clip && clip->isLive()) clip->removeByScript(vm);
                pop();
                break;
            }
            case kActionStartDrag: {
                ensure(3);
                ClipObject* clip = clipOf(at(0));
                const bool lock = vm.toBoolean(at(1));
                const bool constrain = vm.toBoolean(at(2));
                vm.sp_ -= 3;
                double bounds[4] = {0, 0, 0, 0};
                if (constrain) {
                    ensure(4);
                    for (int i = 0; i < 4; ++i) bounds[i] = vm.toNumber(at(3 - i));
                    vm.sp_ -= 4;
                }
                if (clip && clip->isLive()) clip->startDrag(lock, constrain ? bounds : nullptr);
                break;
            }
            case kActionEndDrag:
                if (auto* c = currentClip()) c->stopDrag();
                break;

            // ---- SWF 4 arithmetic, logic and strings ------------------------------------
            case kActionAdd:
            case kActionSubtract:
            case kActionMultiply:
            case kActionDivide:
            case kActionModulo:
            case kActionEquals:
            case kActionLess:
                binaryNumber(op);
                break;
            case kActionAnd:
            case kActionOr: {
                ensure(2);
                const bool a = vm.toBoolean(at(1));
                const bool b = vm.toBoolean(at(0));
                replace(2, boolResult(op == kActionAnd ? (a && b) : (a || b)));
                break;
            }
            case kActionNot:
                ensure(1);
                at(0) = boolResult(!truth(at(0)));
                break;
            case kActionStringAdd:
            case kActionStringEquals:
            case kActionStringLess:
            case kActionStringGreater:
                stringOp(op);
                break;
            case kActionStringLength:
            case kActionMBStringLength: {
                ensure(1);
                String* s = vm.toString(at(0));
                at(0) = Value::number(static_cast<double>(s->length()));
                break;
            }
            case kActionStringExtract:
            case kActionMBStringExtract: {
                ensure(3);
                String* s = vm.toString(at(2));
                at(2) = Value::string(s);
                double index = toInteger(vm.toNumber(at(1)));
                double count = toInteger(vm.toNumber(at(0)));
                const std::u16string units = toUtf16(s->view());
                const double size = static_cast<double>(units.size());
                if (index < 1) index = 1;
                if (count < 0 || index - 1 + count > size) count = size - (index - 1);
                std::string chars;
                if (index - 1 < size && count > 0) {
                    chars = fromUtf16(std::u16string_view(units).substr(
                        static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count)));
                }
                replace(3, Value::string(vm.newString(std::move(chars))));
                break;
            }
            case kActionCharToAscii:
            case kActionMBCharToAscii: {
                ensure(1);
                String* s = vm.toString(at(0));
                const std::u16string units = toUtf16(s->view());
                at(0) = Value::number(units.empty() ? 0 : units[0]);
                break;
            }
            case kActionAsciiToChar:
            case kActionMBAsciiToChar: {
                ensure(1);
                const double d = vm.toNumber(at(0));
                std::string chars;
                const auto c =
                    static_cast<char32_t>(toInteger(d) < 0 ? 0 : std::fmod(toInteger(d), 65536.0));
                if (c != 0) appendCodePoint(chars, c);
                at(0) = Value::string(vm.newString(std::move(chars)));
                break;
            }
            case kActionToInteger:
                ensure(1);
                at(0) = Value::number(toInteger(vm.toNumber(at(0))));
                break;
            case kActionRandomNumber: {
                ensure(1);
                const double max = toInteger(vm.toNumber(at(0)));
                at(0) = Value::number(max > 0 ? std::floor(vm.random() * max) : 0);
                break;
            }
            case kActionGetTime:
                push(Value::number(std::floor(vm.elapsedMs())));
                break;
            case kActionTrace: {
                ensure(1);
                const Value v = at(0);
                std::string line =
                    v.isUndefined() ? std::string("undefined") : vm.toString(v)->text();
                pop();
                vm.host_.trace(line);
                break;
            }

            // ---- Stack and variables -------------------------------------------------------
            case kActionPush:
                push(data, len);
                break;
            case kActionPop:
                pop();
                break;
            case kActionPushDuplicate:
                ensure(1);
                push(at(0));
                break;
            case kActionStackSwap:
                ensure(2);
                std::swap(at(0), at(1));
                break;
            case kActionConstantPool: {
                if (len < 2) break;
                const std::size_t count = u16(data);
                auto* pool = vm.make<ConstantPool>();
                f.pool = pool;
                std::size_t pos = 2;
                vm.heap_.charge(count * sizeof(Value));
                pool->values.reserve(count);
                for (std::size_t i = 0; i < count && pos < len; ++i) {
                    pool->values.push_back(Value::string(readString(data, len, pos)));
                }
                break;
            }
            case kActionGetVariable: {
                ensure(1);
                String* name = vm.toString(at(0));
                at(0) = Value::string(name);
                at(0) = getVariable(name);
                break;
            }
            case kActionSetVariable: {
                ensure(2);
                String* name = vm.toString(at(1));
                at(1) = Value::string(name);
                setVariable(vm.intern(name), at(0));
                vm.sp_ -= 2;
                break;
            }
            case kActionDefineLocal: {
                ensure(2);
                String* name = vm.toString(at(1));
                at(1) = Value::string(name);
                defineLocal(vm.intern(name), at(0));
                vm.sp_ -= 2;
                break;
            }
            case kActionDefineLocal2: {
                ensure(1);
                String* name = vm.intern(vm.toString(at(0)));
                at(0) = Value::string(name);
                Object* local = localObject();
                if (local && !vm.hasOwnProperty(local, name)) defineLocal(name, Value());
                pop();
                break;
            }
            case kActionStoreRegister:
                if (len >= 1) {
                    const Value v = available() > 0 ? at(0) : Value();
                    if (data[0] < f.registerCount) f.registers[data[0]] = v;
                }
                // Compiled assignments store a value and drop it at once: that pop runs here.
                // Nothing was made since the loop's last look at the heap.
                if (next < end && bytes[next] == kActionPop) {
                    pop();
                    ++next;
                }
                break;
            case kActionDelete: {
                ensure(2);
                Object* o = at(1).objectOrNull();
                String* name = vm.intern(vm.toString(at(0)));
                at(0) = Value::string(name);
                const bool done = o && vm.deleteMember(o, name);
                replace(2, Value::boolean(done));
                break;
            }
            case kActionDelete2: {
                ensure(1);
                String* name = vm.intern(vm.toString(at(0)));
                at(0) = Value::string(name);
                bool done = false;
                auto tryDelete = [&](Object* o) {
                    if (!o || !vm.hasOwnProperty(o, name)) return false;
                    done = vm.deleteMember(o, name);
                    return true;
                };
                bool found = false;
                for (Scope* s = f.withs; s && !found; s = s->parent) found = tryDelete(s->object);
                if (!found) found = tryDelete(f.activation);
                for (Scope* s = f.scope; s && !found; s = s->parent) found = tryDelete(s->object);
                at(0) = Value::boolean(done);
                break;
            }

            // ---- Objects ---------------------------------------------------------------
            case kActionGetMember: {
                ensure(2);
                at(1) = vm.getMember(at(1), at(0));
                pop();
                break;
            }
            case kActionSetMember: {
                ensure(3);
                if (Object* o = at(2).objectOrNull()) vm.setMember(o, at(1), at(0));
                vm.sp_ -= 3;
                break;
            }
            case kActionCallFunction:
                callFunctionAction();
                break;
            case kActionCallMethod:
                callMethodAction();
                break;
            case kActionNewObject:
                newObjectAction(false);
                break;
            case kActionNewMethod:
                newObjectAction(true);
                break;
            case kActionReturn:
                f.result = pop();
                return {Completion::Return, 0};
            case kActionInitArray: {
                ensure(1);
                std::size_t n = argumentCount(at(0));
                pop();
                if (n > available()) n = available();
                ArrayObject* a = vm.newArray();
                std::vector<Value> values(n);
                for (std::size_t i = 0; i < n; ++i) values[i] = at(i);
                a->assign(vm, std::move(values));
                vm.sp_ -= n;
                push(Value::object(a));
                break;
            }
            case kActionInitObject: {
                ensure(1);
                std::size_t n = argumentCount(at(0));
                pop();
                if (n * 2 > available()) n = available() / 2;
                Object* o = vm.newObject();
                push(Value::object(o));  // reachable while names convert
                // Defined in the order they were written (the deepest pair first).
                for (std::size_t i = n; i-- > 0;) {
                    const Value value = at(1 + 2 * i);
                    String* name = vm.intern(vm.toString(at(2 + 2 * i)));
                    vm.setMember(o, name, value);
                }
                const Value result = at(0);
                vm.sp_ -= 1 + 2 * n;
                push(result);
                break;
            }
            case kActionTypeOf:
                ensure(1);
                at(0) = Value::string(vm.typeOf(at(0)));
                break;
            case kActionTargetPath: {
                ensure(1);
                Object* o = at(0).objectOrNull();
                ClipObject* c = o ? o->asClip() : nullptr;
                at(0) =
                    c && c->isLive() ? Value::string(vm.newString(c->targetPath(false))) : Value();
                break;
            }
            case kActionEnumerate:
            case kActionEnumerate2: {
                ensure(1);
                Object* o = nullptr;
                if (op == kActionEnumerate) {
                    String* name = vm.toString(at(0));
                    at(0) = Value::string(name);
                    at(0) = getVariable(name);
                }
                o = at(0).objectOrNull();
                std::vector<String*> names;
                if (o) names = vm.enumerate(o);
                at(0) = Value::null();
                // The loop pops names off the stack: the first to visit goes on top.
                for (auto it = names.rbegin(); it != names.rend(); ++it) push(Value::string(*it));
                break;
            }
            case kActionInstanceOf: {
                ensure(2);
                const bool r = vm.instanceOf(at(1), at(0).objectOrNull());
                replace(2, Value::boolean(r));
                break;
            }
            case kActionExtends: {
                ensure(2);
                Object* superclass = at(0).objectOrNull();
                Object* subclass = at(1).objectOrNull();
                if (superclass && subclass) {
                    const Value sp = vm.getMember(at(0), vm.names_.prototype);
                    Object* proto = vm.newObject(sp.objectOrNull());
                    if (!sp.isObject()) proto->setProto(vm.protos_.object);
                    push(Value::object(proto));
                    vm.defineOwn(proto, vm.names_.protoConstructor, Value::object(superclass),
                                 kDontEnum);
                    vm.defineOwn(proto, vm.names_.constructor, Value::object(subclass), kDontEnum);
                    vm.setMember(subclass, vm.names_.prototype, Value::object(proto));
                    pop();
                }
                vm.sp_ -= 2;
                break;
            }
            case kActionCastOp: {
                ensure(2);
                const bool is = vm.instanceOf(at(0), at(1).objectOrNull());
                replace(2, is ? at(0) : Value::null());
                break;
            }
            case kActionImplementsOp: {
                ensure(2);
                Object* ctor = at(0).objectOrNull();
                std::size_t n = argumentCount(at(1));
                vm.sp_ -= 2;
                if (n > available()) n = available();
                if (ctor) {
                    const Value p = vm.getMember(Value::object(ctor), vm.names_.prototype);
                    if (Object* proto = p.objectOrNull()) {
                        auto& list = proto->interfaces();
                        list.clear();
                        for (std::size_t i = 0; i < n; ++i) {
                            if (Object* iface = at(i).objectOrNull()) list.push_back(iface);
                        }
                    }
                }
                vm.sp_ -= n;
                break;
            }

            // ---- SWF 5+ operators --------------------------------------------------------
            case kActionAdd2:
                ensure(2);
                if (at(0).isNumber() && at(1).isNumber()) {
                    replace(2, Value::number(at(1).asNumber() + at(0).asNumber()));
                } else {
                    replace(2, vm.add(at(1), at(0)));
                }
                break;
            case kActionLess2:
            case kActionGreater: {
                ensure(2);
                const Value& a = op == kActionLess2 ? at(1) : at(0);
                const Value& b = op == kActionLess2 ? at(0) : at(1);
                if (a.isNumber() && b.isNumber()) {
                    const double x = a.asNumber(), y = b.asNumber();
                    replace(2, std::isnan(x) || std::isnan(y) ? Value() : Value::boolean(x < y));
                } else {
                    replace(2, vm.lessThan(a, b));
                }
                break;
            }
            case kActionEquals2:
                ensure(2);
                replace(2, vm.equals(at(1), at(0)));
                break;
            case kActionStrictEquals:
                ensure(2);
                replace(2, Value::boolean(vm.strictEquals(at(1), at(0))));
                break;
            case kActionToNumber:
                ensure(1);
                at(0) = Value::number(vm.toNumber(at(0)));
                break;
            case kActionToString:
                ensure(1);
                at(0) = Value::string(vm.toString(at(0)));
                break;
            case kActionIncrement:
                ensure(1);
                at(0) = Value::number(number(at(0)) + 1);
                break;
            case kActionDecrement:
                ensure(1);
                at(0) = Value::number(number(at(0)) - 1);
                break;
            case kActionBitAnd:
            case kActionBitOr:
            case kActionBitXor:
            case kActionBitLShift:
            case kActionBitRShift:
            case kActionBitURShift: {
                ensure(2);
                const std::int32_t a = toInt32(vm.toNumber(at(1)));
                const std::int32_t b = toInt32(vm.toNumber(at(0)));
                const auto ua = static_cast<std::uint32_t>(a);
                const int shift = b & 31;
                double r = 0;
                switch (op) {
                    case kActionBitAnd:
                        r = a & b;
                        break;
                    case kActionBitOr:
                        r = a | b;
                        break;
                    case kActionBitXor:
                        r = a ^ b;
                        break;
                    case kActionBitLShift:
                        r = static_cast<std::int32_t>(ua << shift);
                        break;
                    case kActionBitRShift:
                        r = a >> shift;
                        break;
                    default:
                        r = ua >> shift;
                        break;
                }
                replace(2, Value::number(r));
                break;
            }

            // ---- Control flow ----------------------------------------------------------
            case kActionJump:
                if (len < 2) return {Completion::End, 0};
                if (!branch(next + static_cast<std::int16_t>(u16(data)), begin, end, pc, out)) {
                    return out;
                }
                continue;
            case kActionIf: {
                if (len < 2) return {Completion::End, 0};
                ensure(1);
                const bool taken = truth(at(0));
                pop();
                if (taken) {
                    if (!branch(next + static_cast<std::int16_t>(u16(data)), begin, end, pc, out)) {
                        return out;
                    }
                    continue;
                }
                break;
            }
            case kActionDefineFunction:
            case kActionDefineFunction2: {
                const std::size_t after =
                    defineFunction(data, len, next, op == kActionDefineFunction2);
                if (after == 0) return {Completion::End, 0};
                // A body reaching past this block's end ends the block after it.
                if (after > end) return {Completion::End, 0};
                next = after;
                break;
            }
            case kActionWith: {
                if (len < 2) return {Completion::End, 0};
                const std::size_t bodyEnd = next + u16(data);
                if (bodyEnd > end || f.nesting >= kMaxNesting) return {Completion::End, 0};
                ensure(1);
                Object* o = at(0).objectOrNull();
                pop();
                Scope* const saved = f.withs;
                if (o) f.withs = vm.make<Scope>(o, f.withs);
                ++f.nesting;
                const Completion c = run(next, bodyEnd);
                --f.nesting;
                f.withs = saved;
                if (!resume(c, bodyEnd, begin, end, pc, out)) return out;
                continue;
            }
            case kActionTry: {
                if (f.nesting >= kMaxNesting) return {Completion::End, 0};
                std::size_t after = 0;
                ++f.nesting;
                Completion c;
                try {
                    c = runTry(data, len, next, after);
                } catch (...) {
                    --f.nesting;
                    throw;
                }
                --f.nesting;
                if (c.kind == Completion::End && after == 0) return c;
                if (after > end) return {Completion::End, 0};
                if (!resume(c, after, begin, end, pc, out)) return out;
                continue;
            }
            case kActionThrow: {
                ensure(1);
                const Value v = at(0);
                pop();
                vm.throwValue(v);
            }
            default:
                break;  // unknown: skipped
        }
        pc = next;
    }
    return {Completion::Normal, 0};
}

void Interpreter::getUrl(std::string_view url, std::string_view target, int method, bool loadTarget,
                         bool loadVariables) {
    if (vm.sendIfFsCommand(url, target)) return;
    vm.getUrlFor(f.target, url, target, method, loadTarget, loadVariables);
}

Value Vm::execute(Frame& frame) {
    Interpreter in(*this, frame);
    in.run(frame.begin, frame.end);
    return frame.result;
}

Value Vm::callScript(Function* fn, const Value& thisValue, std::span<const Value> args,
                     Object* home, bool construct) {
    (void)construct;
    if (depth_ >= settings_.recursionLimit) throwRecursion();
    const std::size_t count = fn->isFunction2 ? std::max<std::size_t>(fn->registerCount, 1) : 4;
    if (sp_ + args.size() > stack_.size() || registerTop_ + count > registers_.size()) {
        throw ScriptAbort{ScriptAbort::Stack};
    }

    // The arguments, in order, on the stack: reachable, and below the callee's own operands.
    // A call action's operands are there already; others are copied to the top.
    const auto address = [](const Value* v) { return reinterpret_cast<std::uintptr_t>(v); };
    const bool onStack = address(args.data()) >= address(stack_.data()) &&
                         address(args.data() + args.size()) <= address(stack_.data() + sp_);
    const Value* argsAt = args.data();
    std::size_t pushed = 0;
    if (!onStack) {
        Value* const top = stack_.data() + sp_;
        for (std::size_t i = 0; i < args.size(); ++i) top[i] = args[i];
        argsAt = top;
        pushed = args.size();
    }
    Value* const registers = registers_.data() + registerTop_;
    std::fill_n(registers, count, Value());
    Frame fr(frame_, fn, thisValue, home, registers, count,
             std::span<const Value>(argsAt, args.size()), sp_ + pushed);

    struct Restore {
        Vm& vm;
        std::size_t sp, registers;
        Frame* frame;
        ~Restore() {
            vm.sp_ = sp;
            vm.registerTop_ = registers;
            vm.frame_ = frame;
            --vm.depth_;
        }
    };
    ++depth_;
    Restore restore{*this, sp_, registerTop_, frame_};
    sp_ += pushed;
    registerTop_ += count;
    frame_ = &fr;

    Interpreter in(*this, fr);
    if (!fn->isFunction2) {
        Object* activation = in.ensureActivation();
        for (std::size_t i = 0; i < fn->params.size(); ++i) {
            defineOwn(activation, fn->params[i].name, i < args.size() ? args[i] : Value());
        }
    } else {
        std::size_t reg = 1;
        auto preload = [&](std::uint16_t flag, auto&& value) {
            if ((fn->flags & flag) && reg < count) fr.registers[reg++] = value();
        };
        preload(kPreloadThis, [&] { return fr.thisValue; });
        preload(kPreloadArguments, [&] { return Value::object(in.argumentsObject()); });
        preload(kPreloadSuper, [&] { return Value::object(in.superObject()); });
        preload(kPreloadRoot, [&] { return Value::object(rootOf(fr.baseTarget)); });
        preload(kPreloadParent, [&] {
            ClipObject* c = fr.baseTarget ? fr.baseTarget->asClip() : nullptr;
            return c ? Value::object(c->parentClip()) : Value();
        });
        preload(kPreloadGlobal, [&] { return Value::object(global_); });
        for (std::size_t i = 0; i < fn->params.size(); ++i) {
            const Function::Parameter& p = fn->params[i];
            const Value v = i < args.size() ? args[i] : Value();
            if (p.reg != 0 && p.reg < count) {
                fr.registers[p.reg] = v;
            } else if (p.reg == 0) {
                defineOwn(in.ensureActivation(), p.name, v);
            }
        }
    }
    in.run(fr.begin, fr.end);
    return fr.result;
}

}  // namespace swf::script
