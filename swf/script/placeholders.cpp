// Stand-ins for the classes other parts of the program fill in later (mouse, sound, loading,
// text, drawing, bitmaps and geometry): scripts can make them and call their methods, which
// answer as "nothing there" (false, 0, null) instead of failing. Each entry is one line of the
// table; a real class later replaces its entry by installing itself under the same name.

#include <string_view>
#include <vector>

#include "swf/script/builtins.h"

namespace swf::script {

namespace {

// What a placeholder method answers.
enum class Answer { Undefined, False, True, Zero, Null, Empty, Hundred, MinusOne };

struct Member {
    std::string_view name;
    Answer answer = Answer::Undefined;
};

struct Placeholder {
    std::string_view path;  // "Key", "flash.geom.Point"
    bool isClass;           // made with new (methods on its prototype) or a plain object
    bool broadcaster;       // addListener/removeListener
    std::vector<Member> methods;
    std::vector<std::pair<std::string_view, double>> constants;
};

Value answerOf(Vm& vm, Answer a) {
    switch (a) {
        case Answer::Undefined:
            return Value();
        case Answer::False:
            return Value::boolean(false);
        case Answer::True:
            return Value::boolean(true);
        case Answer::Zero:
            return Value::number(0);
        case Answer::Null:
            return Value::null();
        case Answer::Empty:
            return Value::string(vm.emptyString());
        case Answer::Hundred:
            return Value::number(100);
        case Answer::MinusOne:
            return Value::number(-1);
    }
    return Value();
}

Value answer(Vm&, const CallArgs& a) {
    return a.callee->data;
}

Value construct(Vm& vm, const CallArgs& a) {
    return a.construct ? a.thisValue : Value::object(vm.newObject());
}

// SharedObject.getLocal(): an object whose data is kept for the run only.
Value getLocal(Vm& vm, const CallArgs&) {
    Object* so = vm.newObject();
    Vm::Rooted keep(vm, Value::object(so));
    vm.defineOwn(so, vm.intern("data"), Value::object(vm.newObject()));
    Function* flush = defineMethod(vm, so, "flush", answer);
    flush->data = Value::boolean(false);
    defineMethod(vm, so, "clear", answer);
    Function* size = defineMethod(vm, so, "getSize", answer);
    size->data = Value::number(0);
    return Value::object(so);
}

const std::vector<Placeholder>& table() {
    using A = Answer;
    static const std::vector<Placeholder> t = {
        {"Accessibility", false, false, {{"isActive", A::False}, {"updateProperties"}}, {}},
        {"XML",
         true,
         false,
         {{"parseXML"},
          {"load", A::False},
          {"send", A::False},
          {"sendAndLoad", A::False},
          {"createElement", A::Null},
          {"createTextNode", A::Null},
          {"toString", A::Empty},
          {"getBytesLoaded", A::Zero},
          {"getBytesTotal", A::Zero},
          {"addRequestHeader"}},
         {}},
        {"XMLNode", true, false, {{"toString", A::Empty}, {"cloneNode", A::Null}}, {}},
        {"XMLSocket", true, false, {{"connect", A::False}, {"send"}, {"close"}}, {}},
        {"LoadVars",
         true,
         false,
         {{"load", A::False},
          {"send", A::False},
          {"sendAndLoad", A::False},
          {"toString", A::Empty},
          {"decode"},
          {"getBytesLoaded", A::Zero},
          {"getBytesTotal", A::Zero},
          {"addRequestHeader"}},
         {}},
        {"MovieClipLoader",
         true,
         false,
         {{"loadClip", A::False},
          {"unloadClip", A::False},
          {"getProgress", A::Null},
          {"addListener", A::True},
          {"removeListener", A::True}},
         {}},
        {"LocalConnection",
         true,
         false,
         {{"connect", A::False}, {"send", A::False}, {"close"}, {"domain", A::Empty}},
         {}},
        {"NetConnection", true, false, {{"connect", A::False}, {"close"}}, {}},
        {"NetStream",
         true,
         false,
         {{"play"}, {"pause"}, {"close"}, {"seek"}, {"setBufferTime"}},
         {}},
        {"Camera", false, false, {{"get", A::Null}}, {}},
        {"Microphone", false, false, {{"get", A::Null}}, {}},
        {"TextSnapshot", true, false, {{"getCount", A::Zero}, {"getText", A::Empty}}, {}},
        {"PrintJob", true, false, {{"start", A::False}, {"addPage", A::False}, {"send"}}, {}},
        {"Button", true, false, {{"getDepth", A::Zero}}, {}},
        {"flash.net.FileReference", true, false, {{"browse", A::False}, {"upload", A::False}}, {}},
        {"flash.external.ExternalInterface",
         false,
         false,
         {{"call", A::Null}, {"addCallback", A::False}},
         {}},
        {"flash.text.TextRenderer", false, false, {{"setAdvancedAntialiasingTable"}}, {}},
    };
    return t;
}

}  // namespace

void installPlaceholders(Vm& vm) {
    for (const Placeholder& p : table()) {
        std::string_view name;
        Object* package = packageFor(vm, p.path, name);
        Object* holder;
        Object* methodsOn;
        if (p.isClass) {
            Function* ctor = vm.newNative(construct, name);
            Object* proto = vm.newObject();
            vm.defineOwn(ctor, vm.names().prototype, Value::object(proto), kDontEnum);
            vm.defineOwn(proto, vm.names().constructor, Value::object(ctor), kDontEnum);
            holder = ctor;
            methodsOn = proto;
        } else {
            holder = vm.newObject();
            methodsOn = holder;
        }
        vm.defineOwn(package, vm.intern(name), Value::object(holder), kDontEnum);
        for (const Member& m : p.methods) {
            Function* f = defineMethod(vm, methodsOn, m.name, answer);
            f->data = answerOf(vm, m.answer);
        }
        for (const auto& [constant, value] : p.constants) {
            vm.defineOwn(holder, vm.intern(constant), Value::number(value), kDontEnum);
        }
        if (p.broadcaster) initializeBroadcaster(vm, holder);
    }
    // The ones that answer with more than a constant.
    Object* sharedObject = vm.newObject();
    vm.defineOwn(vm.global(), vm.intern("SharedObject"), Value::object(sharedObject), kDontEnum);
    defineMethod(vm, sharedObject, "getLocal", getLocal, 1);
    Value ei = vm.getMember(Value::object(vm.global()), vm.intern("flash"));
    ei = vm.getMember(ei, vm.intern("external"));
    ei = vm.getMember(ei, vm.intern("ExternalInterface"));
    if (Object* o = ei.objectOrNull()) {
        vm.defineOwn(o, vm.intern("available"), Value::boolean(false), kDontEnum);
    }
}

}  // namespace swf::script
