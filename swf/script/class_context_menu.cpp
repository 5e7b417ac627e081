// ContextMenu and ContextMenuItem: the movie's own right-click menu as scripts build it. A menu
// has onSelect (called with the object whose menu it is and the menu, before it shows),
// customItems (its own entries) and builtInItems (which of the player's entries show: zoom,
// quality, play, loop, rewind, forward_back, print, save); hideBuiltInItems turns them all off
// and copy makes an independent menu. An item has caption, onSelect (called with the object and
// the item when chosen), separatorBefore, enabled and visible. A clip, button or text field
// shows the menu its `menu` property holds; the script engine reads them (engine_menu.cpp).

#include <array>

#include "swf/script/builtins.h"
#include "swf/script/native_args.h"

namespace swf::script {

namespace {

constexpr std::array<std::string_view, 8> kBuiltIns = {"zoom",   "quality",      "play",  "loop",
                                                       "rewind", "forward_back", "print", "save"};

// Copying walks at most this many items of a menu (a movie may fill the array with millions).
constexpr std::uint32_t kMaxCopiedItems = 1000;

Object* builtInItems(Vm& vm, bool shown) {
    Object* items = vm.newObject();
    Vm::Rooted keep(vm, Value::object(items));
    for (std::string_view name : kBuiltIns)
        vm.setMember(items, vm.intern(name), Value::boolean(shown));
    return items;
}

// `this` of a constructor called with new; a fresh object of the class when called without.
Object* constructed(Vm& vm, const CallArgs& a) {
    if (a.construct && a.thisObject()) return a.thisObject();
    const Value proto =
        a.callee ? vm.getMember(Value::object(a.callee), vm.names().prototype) : Value();
    return vm.newObject(proto.objectOrNull());
}

Value get(Vm& vm, const Value& from, std::string_view name) {
    return vm.getMember(from, vm.intern(name));
}

Value menuConstructor(Vm& vm, const CallArgs& a) {
    Object* menu = constructed(vm, a);
    Vm::Rooted keep(vm, Value::object(menu));
    vm.setMember(menu, vm.intern("onSelect"), a[0]);
    vm.setMember(menu, vm.intern("customItems"), Value::object(vm.newArray()));
    vm.setMember(menu, vm.intern("builtInItems"), Value::object(builtInItems(vm, true)));
    return Value::object(menu);
}

Value hideBuiltInItems(Vm& vm, const CallArgs& a) {
    Object* menu = a.thisObject();
    if (!menu) return Value();
    const Value items = get(vm, Value::object(menu), "builtInItems");
    if (Object* shown = items.objectOrNull()) {
        for (std::string_view name : kBuiltIns)
            vm.setMember(shown, vm.intern(name), Value::boolean(false));
    } else {
        vm.setMember(menu, vm.intern("builtInItems"), Value::object(builtInItems(vm, false)));
    }
    return Value();
}

Value menuCopy(Vm& vm, const CallArgs& a) {
    Object* from = a.thisObject();
    if (!from) return Value();
    const Value source = Value::object(from);
    Object* menu = vm.newObject(from->proto());
    Vm::Rooted keep(vm, Value::object(menu));
    vm.setMember(menu, vm.intern("onSelect"), get(vm, source, "onSelect"));
    Object* shown = builtInItems(vm, true);
    vm.setMember(menu, vm.intern("builtInItems"), Value::object(shown));
    const Value builtIns = get(vm, source, "builtInItems");
    for (std::string_view name : kBuiltIns) {
        const Value v = get(vm, builtIns, name);
        if (!v.isUndefined()) vm.setMember(shown, vm.intern(name), Value::boolean(vm.toBoolean(v)));
    }
    ArrayObject* copies = vm.newArray();
    vm.setMember(menu, vm.intern("customItems"), Value::object(copies));
    if (ArrayObject* list = asArray(get(vm, source, "customItems"))) {
        const std::uint32_t n = std::min(list->length(), kMaxCopiedItems);
        for (std::uint32_t i = 0; i < n; ++i) {
            const Value item = list->get(vm, i);
            const Value copy = get(vm, item, "copy");
            copies->push(vm, asFunctionValue(copy) ? vm.call(copy, item, {}) : item);
        }
    }
    return Value::object(menu);
}

void setItem(Vm& vm, Object* item, const Value& caption, const Value& onSelect,
             bool separatorBefore, bool enabled, bool visible) {
    vm.setMember(item, vm.intern("caption"), caption);
    vm.setMember(item, vm.intern("onSelect"), onSelect);
    vm.setMember(item, vm.intern("separatorBefore"), Value::boolean(separatorBefore));
    vm.setMember(item, vm.intern("enabled"), Value::boolean(enabled));
    vm.setMember(item, vm.intern("visible"), Value::boolean(visible));
}

Value itemConstructor(Vm& vm, const CallArgs& a) {
    Object* item = constructed(vm, a);
    Vm::Rooted keep(vm, Value::object(item));
    auto flag = [&](std::size_t i, bool fallback) {
        return i < a.count() && !a[i].isUndefined() ? vm.toBoolean(a[i]) : fallback;
    };
    setItem(vm, item, a[0], a[1], flag(2, false), flag(3, true), flag(4, true));
    return Value::object(item);
}

Value itemCopy(Vm& vm, const CallArgs& a) {
    Object* from = a.thisObject();
    if (!from) return Value();
    const Value source = Value::object(from);
    Object* item = vm.newObject(from->proto());
    Vm::Rooted keep(vm, Value::object(item));
    setItem(vm, item, get(vm, source, "caption"), get(vm, source, "onSelect"),
            vm.toBoolean(get(vm, source, "separatorBefore")),
            vm.toBoolean(get(vm, source, "enabled")), vm.toBoolean(get(vm, source, "visible")));
    return Value::object(item);
}

}  // namespace

void installContextMenu(Vm& vm) {
    NativeClass(vm, "ContextMenu", menuConstructor)
        .method("hideBuiltInItems", hideBuiltInItems)
        .method("copy", menuCopy);
    NativeClass(vm, "ContextMenuItem", itemConstructor).method("copy", itemCopy);
}

}  // namespace swf::script
