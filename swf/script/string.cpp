/*
 * Builds script strings and keeps one cell per distinct interned text, linked to its lower-case
 * twin.
 */
#include "swf/script/string.h"

#include <algorithm>

#include "swf/script/unicode.h"

namespace swf::script {

std::uint32_t String::hashOf(std::string_view text) {
    // FNV-1a: short names dominate, and it needs no set-up.
    std::uint32_t h = 2166136261u;
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// The hash reads text_, not the moved-from parameter, so text_ must stay declared before hash_.
String::String(std::string text) : text_(std::move(text)), hash_(hashOf(text_)) {
    ascii_ = std::all_of(text_.begin(), text_.end(),
                         [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::size_t String::length() const {
    if (ascii_) return text_.size();
    // Counted once, as the text never changes; -1 means not yet counted. "é" is two bytes but one
    // unit.
    if (utf16Length_ < 0) utf16Length_ = static_cast<std::int32_t>(utf16Length(text_));
    return static_cast<std::size_t>(utf16Length_);
}

std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

void StringTable::adopt(String* s) {
    s->interned_ = true;
    set_.insert(s);
    const std::string lower = asciiLower(s->view());
    // Recursion stops after one level: "Name" interns "name", which is its own twin.
    s->folded_ = lower == s->view() ? s : intern(lower);
}

String* StringTable::intern(std::string_view text) {
    auto it = set_.find(text);
    if (it != set_.end()) return *it;
    String* s = heap_.make<String>(std::string(text));
    adopt(s);
    return s;
}

String* StringTable::internCopy(String* s) {
    auto it = set_.find(s->view());
    // An equal text already interned wins and s stays uninterned, so callers must use the result.
    if (it != set_.end()) return *it;
    adopt(s);
    return s;
}

// Must run after marking and before unmarked cells are freed. Twins of live strings survive, since
// String::trace marks them.
void StringTable::dropUnmarked() {
    for (auto it = set_.begin(); it != set_.end();) {
        if (!Heap::isMarked(*it)) {
            it = set_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace swf::script
