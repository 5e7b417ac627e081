// The script engine's side of the right-click menu: which ContextMenu applies where the menu
// opens, what it shows, and the item chosen. Everything read here is the movie's: every count
// and caption is bounded, and what scripts run is a step of the player's with its limits.

#include "swf/script/native_args.h"
#include "swf/script/script_engine.h"

namespace swf::script {

namespace {

// At most this many entries of customItems are looked at (hidden ones count).
constexpr std::uint32_t kMaxScannedItems = 1000;

// The caption as a menu can show it: one line, at most MovieMenu::kMaxCaption bytes, cut
// between UTF-8 sequences.
std::string menuCaption(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    if (text.size() > MovieMenu::kMaxCaption) {
        std::size_t cut = MovieMenu::kMaxCaption;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.resize(cut);
    }
    return text;
}

// A menu is any object that is not an instance or a function (a clip named "menu" is not one).
bool isMenu(const Value& v) {
    Object* o = v.objectOrNull();
    return o && !o->asClip() && o->objectClass() != ObjectClass::Function;
}

}  // namespace

MovieMenu ScriptEngine::openMenu(HitPoint stage) {
    MovieMenu shown;
    menuOwner_ = Value();
    menuItems_.clear();
    if (actionScript3_ || !player_) return shown;
    Value menu;
    vm_->guarded([&] {
        if (stage_) {
            const Value v = vm_->getMember(Value::object(stage_), vm_->intern("showMenu"));
            shown.showMenu = v.isUndefined() || vm_->toBoolean(v);
        }
        String* menuName = vm_->intern("menu");
        const int maxNesting = player_->limits().maxNesting;
        int depth = 0;
        for (DisplayObject* o = player_->instanceAt(stage); o && depth <= maxNesting;
             o = o->parent(), ++depth) {
            ClipRef* clip = existingClip(*o);
            if (!clip) continue;
            const Value v = vm_->getMember(Value::object(clip), menuName);
            if (isMenu(v)) {
                menu = v;
                menuOwner_ = Value::object(clip);
                return;
            }
        }
        ClipRef* root = clipFor(player_->root().instance());
        const Value v = vm_->getMember(Value::object(root), menuName);
        if (isMenu(v)) {
            menu = v;
            menuOwner_ = Value::object(root);
        }
    });
    if (!menu.isObject()) {
        menuOwner_ = Value();
        return shown;
    }
    Vm::Rooted keep(*vm_, menu);
    const Value owner = menuOwner_;
    player_->runStep([&] {
        Value onSelect;
        vm_->guarded([&] { onSelect = vm_->getMember(menu, vm_->intern("onSelect")); });
        if (!asFunctionValue(onSelect)) return;
        Vm::Rooted keepCallback(*vm_, onSelect);
        const Value args[] = {owner, menu};
        vm_->callFunction(onSelect, menu, args);
    });
    vm_->guarded([&] {
        const Value builtIns = vm_->getMember(menu, vm_->intern("builtInItems"));
        auto builtIn = [&](std::string_view name) {
            const Value v = vm_->getMember(builtIns, vm_->intern(name));
            return v.isUndefined() || vm_->toBoolean(v);
        };
        shown.zoom = builtIn("zoom");
        shown.quality = builtIn("quality");
        shown.play = builtIn("play");
        shown.loop = builtIn("loop");
        shown.rewind = builtIn("rewind");
        shown.forwardBack = builtIn("forward_back");
        shown.print = builtIn("print");
        shown.save = builtIn("save");
        ArrayObject* items = asArray(vm_->getMember(menu, vm_->intern("customItems")));
        if (!items) return;
        const std::uint32_t n = std::min(items->length(), kMaxScannedItems);
        for (std::uint32_t i = 0; i < n && shown.items.size() < MovieMenu::kMaxItems; ++i) {
            const Value item = items->get(*vm_, i);
            if (!item.isObject()) continue;
            auto member = [&](std::string_view name) {
                return vm_->getMember(item, vm_->intern(name));
            };
            const Value visible = member("visible");
            if (!visible.isUndefined() && !vm_->toBoolean(visible)) continue;
            MovieMenuItem entry;
            entry.caption = menuCaption(vm_->toStdString(member("caption")));
            if (entry.caption.find_first_not_of(' ') == std::string::npos) continue;
            const Value enabled = member("enabled");
            entry.enabled = enabled.isUndefined() || vm_->toBoolean(enabled);
            entry.separatorBefore = vm_->toBoolean(member("separatorBefore"));
            shown.items.push_back(std::move(entry));
            menuItems_.push_back(item);
        }
    });
    return shown;
}

void ScriptEngine::chooseMenuItem(std::size_t index) {
    if (actionScript3_ || !player_ || index >= menuItems_.size()) return;
    const Value item = menuItems_[index];
    const Value owner = menuOwner_;
    Vm::Rooted keep(*vm_, item);
    Vm::Rooted keepOwner(*vm_, owner);
    player_->runStep([&] {
        Value onSelect;
        vm_->guarded([&] { onSelect = vm_->getMember(item, vm_->intern("onSelect")); });
        if (!asFunctionValue(onSelect)) return;
        Vm::Rooted keepCallback(*vm_, onSelect);
        const Value args[] = {owner, item};
        vm_->callFunction(onSelect, item, args);
    });
}

}  // namespace swf::script
