/*
 * Small helpers for fill types and sound rates, and the dictionary that finds a definition by its
 * id.
 */
#include "swf/format/definitions.h"

#include "swf/format/movie.h"

namespace swf {

bool isGradient(FillType t) {
    return t == FillType::LinearGradient || t == FillType::RadialGradient ||
           t == FillType::FocalGradient;
}

bool isBitmap(FillType t) {
    return static_cast<std::uint8_t>(t) >= 0x40;
}

int soundRateHz(std::uint8_t rateCode) {
    static constexpr int kRates[4] = {5512, 11025, 22050, 44100};
    // The mask keeps the index inside the table: 3 gives 44100, and so does 7.
    return kRates[rateCode & 3];
}

std::uint16_t definitionId(const Definition& d) {
    // Works only while every alternative has an id of the same type.
    return std::visit([](const auto& def) { return def.id; }, d);
}

bool Dictionary::add(Definition d) {
    // The id must be taken before d is moved from.
    std::uint16_t id = definitionId(d);
    // The first definition of an id wins; a duplicate is dropped and returns false.
    return entries_.try_emplace(id, std::move(d)).second;
}

const Definition* Dictionary::find(std::uint16_t id) const {
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace swf
