// XMLSocket and LocalConnection: a movie may make them and call them, and they connect to
// nothing - Quelmar opens no socket and shares no channel for a movie.

#include "swf/loading/script_classes.h"
#include "swf/script/builtins.h"

namespace swf::loading {

using script::CallArgs;
using script::Value;
using script::Vm;

namespace {

Value constructor(Vm&, const CallArgs& a) {
    return a.thisValue;
}
Value refused(Vm&, const CallArgs&) {
    return Value::boolean(false);
}
Value nothing(Vm&, const CallArgs&) {
    return Value();
}

}  // namespace

void installConnections(Vm& vm) {
    script::NativeClass socket(vm, "XMLSocket", constructor);
    socket.method("connect", refused, 2).method("send", nothing, 1).method("close", nothing);
    script::NativeClass local(vm, "LocalConnection", constructor);
    local.method("connect", refused, 1)
        .method("send", refused, 2)
        .method("close", nothing)
        .method("domain",
                [](Vm& v, const CallArgs&) { return Value::string(v.newString("localhost")); });
}

}  // namespace swf::loading
