#pragma once

// Script strings: immutable UTF-8 text on the script heap. Names of properties and variables
// are interned (one cell per distinct text), so a property lookup compares pointers; below
// SWF 7 names match without regard to case through each interned string's folded twin.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "swf/script/heap.h"

namespace swf::script {

class String : public GcCell {
  public:
    explicit String(std::string text);

    const std::string& text() const { return text_; }
    std::string_view view() const { return text_; }
    std::size_t byteLength() const { return text_.size(); }
    bool empty() const { return text_.empty(); }
    bool isAscii() const { return ascii_; }
    // Length in UTF-16 code units, as scripts count characters.
    std::size_t length() const;
    std::uint32_t hash() const { return hash_; }

    bool interned() const { return interned_; }
    // The interned lower-case twin (itself when already lower case); only for interned strings.
    String* folded() const { return folded_; }

    void trace(Tracer& t) override { t.mark(folded_); }
    std::size_t extraBytes() const override { return text_.capacity() > 15 ? text_.capacity() : 0; }

    static std::uint32_t hashOf(std::string_view text);

  private:
    friend class StringTable;
    std::string text_;
    std::uint32_t hash_;
    bool ascii_;
    bool interned_ = false;
    mutable std::int32_t utf16Length_ = -1;
    String* folded_ = nullptr;
};

// The interned strings. Weak: a collection drops the entries nothing else reaches.
class StringTable {
  public:
    explicit StringTable(Heap& heap) : heap_(heap) {}
    String* intern(std::string_view text);
    // The interned string with the same text (the string itself if it is interned).
    String* intern(String* s) { return s->interned_ ? s : internCopy(s); }
    void dropUnmarked();
    std::size_t size() const { return set_.size(); }

  private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(const String* s) const { return s->hash(); }
        std::size_t operator()(std::string_view v) const { return String::hashOf(v); }
    };
    struct Equal {
        using is_transparent = void;
        bool operator()(const String* a, const String* b) const { return a == b; }
        bool operator()(const String* a, std::string_view b) const { return a->view() == b; }
        bool operator()(std::string_view a, const String* b) const { return b->view() == a; }
    };
    void adopt(String* s);
    String* internCopy(String* s);

    Heap& heap_;
    std::unordered_set<String*, Hash, Equal> set_;
};

// ASCII lower case; other characters as they are (names fold as the classic player folds
// them, byte by byte).
std::string asciiLower(std::string_view text);

}  // namespace swf::script
