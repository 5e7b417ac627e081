// Text fields and their variables, and the handlers of editing. A field with a variable shows
// the variable's value (checked whenever the queued work of a step is done); a variable that
// does not exist yet is given the field's text; what a person types sets the variable, then
// the field's onChanged runs and its listeners hear it (onScroller likewise for scrolling).
// A clicked link goes where getURL would, or calls the movie's function an "asfunction:" names.

#include <algorithm>
#include <cctype>

#include "swf/player/player.h"
#include "swf/player/text_field.h"
#include "swf/script/clip_ref.h"
#include "swf/script/script_engine.h"
#include "swf/script/unicode.h"

namespace swf::script {

namespace {

// The longest function path an "asfunction:" link may name.
constexpr std::size_t kMaxLinkFunctionName = 256;

bool startsIgnoringCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// The object holding a field's variable and the variable's name: "name" lives on the field's
// parent, "path:name" and "path.name" on the clip the path names from there.
std::pair<Object*, String*> variableHome(Vm& vm, Object* parent, const std::string& variable) {
    std::size_t split = variable.rfind(':');
    if (split == std::string::npos) split = variable.rfind('.');
    if (split == std::string::npos) return {parent, vm.intern(variable)};
    Object* home = vm.resolvePath(parent, variable.substr(0, split));
    return {home, vm.intern(variable.substr(split + 1))};
}

}  // namespace

void ScriptEngine::bindField(DisplayObject& field) {
    if (bindings_.size() < 100000) bindings_.push_back({field.handle(), {}});
}

void ScriptEngine::syncBoundFields() {
    if (!player_) return;
    std::erase_if(bindings_, [&](const Binding& b) { return player_->find(b.field) == nullptr; });
    // Reading the variable may run the movie's getters and toString, which may remove the
    // field or its clip: the field is found again by its handle after each.
    auto field = [&](InstanceHandle handle) {
        DisplayObject* o = player_->find(handle);
        return o ? o->textField() : nullptr;
    };
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
        const InstanceHandle handle = bindings_[i].field;
        DisplayObject* o = player_->find(handle);
        TextField* f = o ? o->textField() : nullptr;
        if (!f || f->settings().variable.empty() || !o->parent()) continue;
        ClipRef* parent = clipFor(*o->parent());
        Vm::Rooted keepParent(*vm_, Value::object(parent));
        const std::string variable = f->settings().variable;  // a path may run getters too
        const auto [home, name] = variableHome(*vm_, parent, variable);
        if (!home) continue;
        const Value value = vm_->getMember(Value::object(home), name);
        if (value.isUndefined()) {
            f = field(handle);
            if (!f) continue;
            const std::string text = utf16ToUtf8(f->text());
            vm_->setMember(home, name, Value::string(vm_->newString(text)));
            if (i < bindings_.size()) bindings_[i].shown = text;
            continue;
        }
        Vm::Rooted keepValue(*vm_, value);
        std::string text = vm_->toStdString(value);
        f = field(handle);
        if (!f || i >= bindings_.size() || text == bindings_[i].shown) continue;
        // The script may have changed the field's text since; the variable wins once it changes.
        if (f->settings().html)
            f->setHtmlText(text);
        else
            f->setText(toUtf16(text));
        bindings_[i].shown = std::move(text);
    }
}

void ScriptEngine::textLink(DisplayObject& field, std::string_view url, std::string_view target) {
    if (actionScript3_ || !field.parent()) return;
    ClipRef* parent = clipFor(*field.parent());
    Vm::Rooted keep(*vm_, Value::object(parent));
    constexpr std::string_view kFunctionScheme = "asfunction:";
    if (!startsIgnoringCase(url, kFunctionScheme)) {
        if (vm_->sendIfFsCommand(url, target)) return;
        vm_->getUrlFor(parent, url, target, 0, false, false);
        return;
    }
    // "asfunction:path.name,argument": the argument is everything after the first comma.
    const std::string_view call = url.substr(kFunctionScheme.size());
    const std::size_t comma = call.find(',');
    const std::string_view path = call.substr(0, comma);
    if (path.empty() || path.size() > kMaxLinkFunctionName) return;
    Object* home = parent;
    std::string_view name = path;
    if (const std::size_t dot = path.rfind('.'); dot != std::string_view::npos) {
        home = vm_->resolvePath(parent, path.substr(0, dot));
        name = path.substr(dot + 1);
    }
    if (!home || name.empty()) return;
    Vm::Rooted keepHome(*vm_, Value::object(home));
    if (comma == std::string_view::npos) {
        vm_->callMethod(home, name);
        return;
    }
    const Value arg = Value::string(vm_->newString(std::string(call.substr(comma + 1))));
    Vm::Rooted keepArg(*vm_, arg);
    vm_->callMethod(home, name, std::span<const Value>(&arg, 1));
}

void ScriptEngine::textEvent(DisplayObject& field, TextEvent event) {
    TextField* f = field.textField();
    if (actionScript3_ || !f) return;
    // Setting the variable may run a setter of the movie's that removes the field.
    const InstanceHandle handle = field.handle();
    ClipRef* self = clipFor(field);
    Vm::Rooted keep(*vm_, Value::object(self));
    if (event == TextEvent::Changed && !f->settings().variable.empty() && field.parent()) {
        ClipRef* parent = clipFor(*field.parent());
        Vm::Rooted keepParent(*vm_, Value::object(parent));
        const std::string variable = f->settings().variable;
        const std::string text = utf16ToUtf8(f->text());
        const auto [home, name] = variableHome(*vm_, parent, variable);
        if (home) {
            vm_->setMember(home, name, Value::string(vm_->newString(text)));
            for (Binding& b : bindings_)
                if (b.field == handle) b.shown = text;
        }
    }
    const char* handler = event == TextEvent::Changed ? "onChanged" : "onScroller";
    const Value arg = Value::object(self);
    vm_->callMethod(self, handler, std::span<const Value>(&arg, 1));
    // Listeners the field was given with addListener.
    const Value list = vm_->getMember(Value::object(self), vm_->intern("_listeners"));
    if (ArrayObject* listeners =
            list.isObject() && list.asObject()->objectClass() == ObjectClass::Array
                ? static_cast<ArrayObject*>(list.asObject())
                : nullptr) {
        const std::vector<Value> all = listeners->toVector(*vm_);
        for (const Value& l : all) {
            if (Object* o = l.objectOrNull())
                vm_->callMethod(o, handler, std::span<const Value>(&arg, 1));
        }
    }
}

}  // namespace swf::script
