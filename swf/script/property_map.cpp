#include "swf/script/property_map.h"

#include <cstddef>

namespace swf::script {

namespace {

constexpr std::size_t kIndexFrom = 8;

std::size_t slotOf(const String* key, std::size_t mask) {
    auto bits = reinterpret_cast<std::uintptr_t>(key);
    bits ^= bits >> 17;
    bits *= 0x9e3779b97f4a7c15ull;
    return static_cast<std::size_t>(bits >> 20) & mask;
}

}  // namespace

Property* PropertyMap::findIndexed(const String* key) {
    const std::size_t mask = index_.size() - 1;
    for (std::size_t s = slotOf(key, mask);; s = (s + 1) & mask) {
        const std::int32_t i = index_[s];
        if (i < 0) return nullptr;
        if (items_[static_cast<std::size_t>(i)].key == key)
            return &items_[static_cast<std::size_t>(i)];
    }
}

void PropertyMap::reindex() {
    index_.clear();
    if (items_.size() <= kIndexFrom) return;
    std::size_t size = 16;
    while (size < items_.size() * 2) size *= 2;
    index_.assign(size, -1);
    const std::size_t mask = size - 1;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        std::size_t s = slotOf(items_[i].key, mask);
        while (index_[s] >= 0) s = (s + 1) & mask;
        index_[s] = static_cast<std::int32_t>(i);
    }
}

Property& PropertyMap::add(String* key, String* name, const Value& value, std::uint8_t flags) {
    items_.push_back(Property{key, name, value, flags});
    if (items_.size() > kIndexFrom) {
        if (items_.size() * 2 > index_.size()) {
            reindex();
        } else {
            const std::size_t mask = index_.size() - 1;
            std::size_t s = slotOf(key, mask);
            while (index_[s] >= 0) s = (s + 1) & mask;
            index_[s] = static_cast<std::int32_t>(items_.size() - 1);
        }
    }
    return items_.back();
}

bool PropertyMap::remove(const String* key) {
    Property* p = find(key);
    if (!p) return false;
    items_.erase(items_.begin() + (p - items_.data()));
    reindex();
    return true;
}

void PropertyMap::clear() {
    items_.clear();
    index_.clear();
}

}  // namespace swf::script
