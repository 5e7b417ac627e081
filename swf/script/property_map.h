#pragma once

// An object's own properties in the order they were made, found by interned key. Small maps
// are searched in place; larger ones keep an open-addressed index beside them.

#include <cstdint>
#include <vector>

#include "swf/script/value.h"

namespace swf::script {

class String;

enum PropertyFlag : std::uint8_t {
    kDontEnum = 1,
    kDontDelete = 2,
    kReadOnly = 4,
    kAccessor = 8,  // the value is an Accessor pair (Object.addProperty)
};

struct Property {
    String* key;   // interned, case-folded where names ignore case
    String* name;  // as first written, for enumeration
    Value value;
    std::uint8_t flags;
};

class PropertyMap {
  public:
    Property* find(const String* key) {
        if (index_.empty()) {
            for (Property& p : items_) {
                if (p.key == key) return &p;
            }
            return nullptr;
        }
        return findIndexed(key);
    }
    const Property* find(const String* key) const {
        return const_cast<PropertyMap*>(this)->find(key);
    }
    Property& add(String* key, String* name, const Value& value, std::uint8_t flags);
    bool remove(const String* key);
    void clear();

    std::vector<Property>& items() { return items_; }
    const std::vector<Property>& items() const { return items_; }
    std::size_t size() const { return items_.size(); }
    std::size_t bytes() const {
        return items_.capacity() * sizeof(Property) + index_.capacity() * sizeof(std::int32_t);
    }

  private:
    Property* findIndexed(const String* key);
    void reindex();

    std::vector<Property> items_;
    std::vector<std::int32_t> index_;  // slots of items_, -1 empty; size a power of two
};

}  // namespace swf::script
