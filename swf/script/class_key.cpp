// Key: the keyboard as scripts read it - isDown and isToggled by key code, getCode and getAscii
// of the last key, the key codes as constants, and listeners (onKeyDown, onKeyUp) the script
// engine calls for every key. The state is the player's (swf/player/key_input.h).

#include "swf/player/player.h"
#include "swf/script/builtins.h"
#include "swf/script/clip_ref.h"
#include "swf/script/script_engine.h"

namespace swf::script {

namespace {

const KeyboardState* keyboardOf(Vm& vm) {
    ClipObject* root = vm.level(0);
    if (!root) return nullptr;
    const Player* player = static_cast<ClipRef*>(root)->engine().player();
    return player ? &player->keyboard() : nullptr;
}

int codeArg(Vm& vm, const CallArgs& a) {
    const double d = vm.toNumber(a[0]);
    return d >= 0 && d < key::kCodeCount ? static_cast<int>(d) : -1;
}

Value isDown(Vm& vm, const CallArgs& a) {
    const KeyboardState* keys = keyboardOf(vm);
    return Value::boolean(keys && keys->isDown(codeArg(vm, a)));
}

Value isToggled(Vm& vm, const CallArgs& a) {
    const KeyboardState* keys = keyboardOf(vm);
    return Value::boolean(keys && codeArg(vm, a) == key::kCapsLock && keys->capsLock());
}

Value getCode(Vm& vm, const CallArgs&) {
    const KeyboardState* keys = keyboardOf(vm);
    return Value::number(keys ? keys->lastCode() : 0);
}

Value getAscii(Vm& vm, const CallArgs&) {
    const KeyboardState* keys = keyboardOf(vm);
    return Value::number(keys ? static_cast<double>(keys->lastCharacter()) : 0);
}

}  // namespace

void installKey(Vm& vm) {
    Object* keyObject = vm.newObject();
    Vm::Rooted keep(vm, Value::object(keyObject));
    initializeBroadcaster(vm, keyObject);
    defineMethod(vm, keyObject, "isDown", isDown, 1);
    defineMethod(vm, keyObject, "isToggled", isToggled, 1);
    defineMethod(vm, keyObject, "getCode", getCode);
    defineMethod(vm, keyObject, "getAscii", getAscii);
    static constexpr std::pair<std::string_view, int> kCodes[] = {
        {"BACKSPACE", key::kBackspace}, {"CAPSLOCK", key::kCapsLock}, {"CONTROL", key::kControl},
        {"DELETEKEY", key::kDelete},    {"DOWN", key::kDown},         {"END", key::kEnd},
        {"ENTER", key::kEnter},         {"ESCAPE", key::kEscape},     {"HOME", key::kHome},
        {"INSERT", key::kInsert},       {"LEFT", key::kLeft},         {"PGDN", key::kPageDown},
        {"PGUP", key::kPageUp},         {"RIGHT", key::kRight},       {"SHIFT", key::kShift},
        {"SPACE", key::kSpace},         {"TAB", key::kTab},           {"UP", key::kUp},
    };
    constexpr std::uint8_t fixed = kDontEnum | kDontDelete | kReadOnly;
    for (const auto& [name, code] : kCodes)
        defineValue(vm, keyObject, name, Value::number(code), fixed);
    defineValue(vm, vm.global(), "Key", Value::object(keyObject));
}

}  // namespace swf::script
