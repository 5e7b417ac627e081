// Target paths: "/a/b" and "../c" as SWF 4 wrote them, "_root.a.b" and "_parent._parent" as
// later movies do, "_levelN" for the loaded levels.

#include <array>

#include "swf/script/vm.h"

namespace swf::script {

namespace {

constexpr std::array<std::string_view, static_cast<std::size_t>(ClipProperty::Count)>
    kPropertyNames = {
        "_x",           "_y",           "_xscale",       "_yscale",       "_currentframe",
        "_totalframes", "_alpha",       "_visible",      "_width",        "_height",
        "_rotation",    "_target",      "_framesloaded", "_name",         "_droptarget",
        "_url",         "_highquality", "_focusrect",    "_soundbuftime", "_quality",
        "_xmouse",      "_ymouse"};

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::optional<int> levelOf(std::string_view seg) {
    if (seg.size() <= 6 || !sameIgnoringCase(seg.substr(0, 6), "_level")) return {};
    int n = 0;
    for (char c : seg.substr(6)) {
        if (c < '0' || c > '9' || n > 100000) return {};
        n = n * 10 + (c - '0');
    }
    return n;
}

}  // namespace

std::string_view clipPropertyName(ClipProperty p) {
    return kPropertyNames[static_cast<std::size_t>(p)];
}

std::optional<ClipProperty> clipPropertyByName(std::string_view name, bool caseSensitive) {
    if (name.empty() || name[0] != '_') return {};
    for (std::size_t i = 0; i < kPropertyNames.size(); ++i) {
        if (caseSensitive ? name == kPropertyNames[i] : sameIgnoringCase(name, kPropertyNames[i]))
            return static_cast<ClipProperty>(i);
    }
    return {};
}

ClipObject* Vm::rootOf(Object* o) {
    ClipObject* clip = o ? o->asClip() : nullptr;
    if (!clip) return level(0);
    for (int guard = 0; guard < 10000; ++guard) {
        ClipObject* parent = clip->parentClip();
        if (!parent) return clip;
        clip = parent;
    }
    return clip;
}

Object* Vm::resolvePath(Object* from, std::string_view path) {
    Object* cur = from;
    std::size_t i = 0;
    if (path.empty()) return from;
    if (path[0] == '/') {
        cur = rootOf(from);
        i = 1;
    }
    const bool sensitive = caseSensitive();
    while (i < path.size() && cur) {
        if (path.compare(i, 2, "..") == 0 &&
            (i + 2 == path.size() || path[i + 2] == '/' || path[i + 2] == ':')) {
            ClipObject* c = cur->asClip();
            cur = c ? c->parentClip() : nullptr;
            i += 2;
        } else {
            std::size_t j = i;
            while (j < path.size() && path[j] != '/' && path[j] != '.' && path[j] != ':') ++j;
            const std::string_view seg = path.substr(i, j - i);
            i = j;
            if (seg.empty()) {
                // "a//b" or a trailing separator: nothing to step into.
            } else if (sensitive ? seg == "_root" : sameIgnoringCase(seg, "_root")) {
                cur = rootOf(cur);
            } else if (sensitive ? seg == "_parent" : sameIgnoringCase(seg, "_parent")) {
                ClipObject* c = cur->asClip();
                cur = c ? c->parentClip() : nullptr;
            } else if (sensitive ? seg == "this" : sameIgnoringCase(seg, "this")) {
                // stays
            } else if (sensitive ? seg == "_global" : sameIgnoringCase(seg, "_global")) {
                cur = global_;
            } else if (auto n = levelOf(seg)) {
                cur = level(*n);
            } else {
                String* name = intern(seg);
                ClipObject* c = cur->asClip();
                Object* child = c ? c->childClip(*this, name) : nullptr;
                if (!child) {
                    const Value v = getMember(Value::object(cur), name);
                    child = v.objectOrNull();
                }
                cur = child;
            }
        }
        if (i < path.size() && (path[i] == '/' || path[i] == '.')) ++i;
        if (i < path.size() && path[i] == ':') break;
    }
    return cur;
}

}  // namespace swf::script
