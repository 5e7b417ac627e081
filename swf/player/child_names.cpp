/*
 * Lookups go through a folded name to a map ordered by depth, which holds plain pointers and owns
 * no child. Since entries are keyed by name and depth, a child must be removed under its old
 * values before either changes.
 */
#include "swf/player/child_names.h"

#include "swf/player/display_list.h"

namespace swf {
namespace {

std::string folded(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

}  // namespace

void ChildNames::add(DisplayObject& child) {
    // A child already at this name and depth is replaced.
    byName_[folded(child.name)].insert_or_assign(child.depth, &child);
}

bool ChildNames::remove(const DisplayObject& child, std::string_view name, int depth) {
    auto entry = byName_.find(folded(name));
    if (entry == byName_.end()) return false;
    auto at = entry->second.find(depth);
    // Another child may have taken this slot since, and its entry must stay.
    if (at == entry->second.end() || at->second != &child) return false;
    entry->second.erase(at);
    // Dropping empty groups keeps empty() accurate.
    if (entry->second.empty()) byName_.erase(entry);
    return true;
}

bool ChildNames::remove(const DisplayObject& child) {
    return remove(child, child.name, child.depth);
}

DisplayObject* ChildNames::find(std::string_view name, bool caseSensitive) const {
    auto entry = byName_.find(folded(name));
    if (entry == byName_.end()) return nullptr;
    for (const auto& [depth, child] : entry->second)
        if (!caseSensitive || child->name == name) return child;
    return nullptr;
}

}  // namespace swf
