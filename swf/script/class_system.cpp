// System: capabilities with this player's values, useCodepage, the clipboard, and the
// security and settings calls, which reach nothing yet. The engine knows no screen: the
// capabilities give the classic player's smallest common one.

#include <cctype>
#include <string>
#include <vector>

#include "swf/script/builtins.h"
#include "swf/script/unicode.h"

namespace swf::script {

namespace {

Value nothing(Vm&, const CallArgs&) {
    return Value();
}

Value setClipboard(Vm& vm, const CallArgs& a) {
    if (a.count() == 0) return Value();
    vm.host().setClipboard(vm.toStdString(a[0]));
    return Value();
}

// "%20"-style escaping for serverString, as the classic player escapes its values.
std::string escaped(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '_' || c == '.') {
            out += c;
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out;
}

}  // namespace

void installSystem(Vm& vm) {
    Object* system = vm.newObject();
    vm.defineOwn(vm.global(), vm.intern("System"), Value::object(system), kDontEnum);
    Object* caps = vm.newObject();
    vm.defineOwn(system, vm.intern("capabilities"), Value::object(caps));
    struct {
        double width = 1024, height = 768, dpi = 72;
    } screen;
    const std::string language = "en";
    struct Text {
        const char* name;
        const char* code;  // in serverString
        std::string value;
    };
    const std::vector<Text> texts = {
        {"os", "OS", "Linux"},
        {"version", "V", "LNX 8,0,0,0"},
        {"manufacturer", "M", "Quelmar Linux"},
        {"playerType", "PT", "StandAlone"},
        {"language", "L", language},
        {"screenColor", "COL", "color"},
    };
    struct Flag {
        const char* name;
        const char* code;
        bool value;
    };
    const std::vector<Flag> flags = {
        {"hasAudio", "A", true},
        {"hasMP3", "MP3", true},
        {"hasStreamingAudio", "SA", true},
        {"hasStreamingVideo", "SV", true},
        {"hasEmbeddedVideo", "EV", true},
        {"hasVideoEncoder", "VE", false},
        {"hasAudioEncoder", "AE", false},
        {"hasAccessibility", "ACC", false},
        {"hasPrinting", "PR", false},
        {"hasScreenBroadcast", "SB", false},
        {"hasScreenPlayback", "SP", false},
        {"hasIME", "IME", false},
        {"hasTLS", "TLS", true},
        {"isDebugger", "DEB", false},
        {"avHardwareDisable", "AVD", true},
        {"localFileReadDisable", "LFD", false},
        {"windowlessDisable", "WD", true},
    };
    std::string server;
    auto add = [&](const char* code, const std::string& value) {
        server += (server.empty() ? "" : "&") + std::string(code) + "=" + escaped(value);
    };
    for (const Text& t : texts) {
        vm.defineOwn(caps, vm.intern(t.name), Value::string(vm.newString(t.value)));
        add(t.code, t.value);
    }
    for (const Flag& f : flags) {
        vm.defineOwn(caps, vm.intern(f.name), Value::boolean(f.value));
        add(f.code, f.value ? "t" : "f");
    }
    const std::pair<const char*, double> numbers[] = {
        {"screenResolutionX", screen.width},
        {"screenResolutionY", screen.height},
        {"screenDPI", screen.dpi},
        {"pixelAspectRatio", 1},
    };
    const char* codes[] = {"R", "", "DP", "AR"};
    for (std::size_t i = 0; i < 4; ++i) {
        vm.defineOwn(caps, vm.intern(numbers[i].first), Value::number(numbers[i].second));
    }
    add(codes[0], std::to_string(static_cast<int>(screen.width)) + "x" +
                      std::to_string(static_cast<int>(screen.height)));
    add(codes[2], std::to_string(static_cast<int>(screen.dpi)));
    add(codes[3], "1.0");
    vm.defineOwn(caps, vm.intern("serverString"), Value::string(vm.newString(server)));

    Object* security = vm.newObject();
    vm.defineOwn(system, vm.intern("security"), Value::object(security));
    for (std::string_view m : {"allowDomain", "allowInsecureDomain", "loadPolicyFile"})
        defineMethod(vm, security, m, nothing);
    defineMethod(vm, system, "setClipboard", setClipboard, 1);
    defineMethod(vm, system, "showSettings", nothing);
    vm.defineOwn(system, vm.intern("useCodepage"), Value::boolean(false));
}

bool systemUsesCodepage(Vm& vm) {
    const Value system = vm.getMember(Value::object(vm.global()), vm.intern("System"));
    return system.isObject() && vm.toBoolean(vm.getMember(system, vm.intern("useCodepage")));
}

std::string loadedText(Vm& vm, std::string bytes) {
    return systemUsesCodepage(vm) ? fromLatin1(bytes) : bytes;
}

std::string loadedValue(Vm& vm, std::string bytes) {
    return systemUsesCodepage(vm) && !isUtf8(bytes) ? fromLatin1(bytes) : bytes;
}

}  // namespace swf::script
