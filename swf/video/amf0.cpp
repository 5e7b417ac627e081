#include "swf/video/amf0.h"

#include <bit>
#include <cstring>

namespace swf::video {

namespace {

class AmfReader {
  public:
    AmfReader(std::span<const std::uint8_t>& data, const AmfLimits& limits)
        : data_(data), limits_(limits) {}

    std::optional<AmfValue> value(int depth) {
        if (depth > limits_.maxDepth || ++values_ > limits_.maxValues) return std::nullopt;
        std::uint8_t marker;
        if (!u8(marker)) return std::nullopt;
        AmfValue v;
        using T = AmfValue::Type;
        switch (marker) {
            case 0:
                v.type = T::Number;
                if (!f64(v.number)) return std::nullopt;
                return v;
            case 1: {
                std::uint8_t b;
                if (!u8(b)) return std::nullopt;
                v.type = T::Boolean;
                v.boolean = b != 0;
                return v;
            }
            case 2:
            case 12:  // long string
            case 15:  // XML document, kept as its text
                v.type = T::String;
                if (!string(v.string, marker == 2 ? 2 : 4)) return std::nullopt;
                return v;
            case 3:
                v.type = T::Object;
                if (!members(v, depth)) return std::nullopt;
                return v;
            case 16: {  // typed object: a class name, then members
                std::string className;
                v.type = T::Object;
                if (!string(className, 2) || !members(v, depth)) return std::nullopt;
                return v;
            }
            case 8: {  // ECMA array: a count that encoders get wrong, then members
                std::uint32_t count;
                v.type = T::Array;
                if (!u32(count) || !members(v, depth)) return std::nullopt;
                return v;
            }
            case 10: {  // strict array
                std::uint32_t count;
                if (!u32(count)) return std::nullopt;
                // Every element takes at least a byte.
                if (count > data_.size()) return std::nullopt;
                v.type = T::Array;
                for (std::uint32_t i = 0; i < count; ++i) {
                    auto e = value(depth + 1);
                    if (!e) return std::nullopt;
                    v.members.emplace_back(std::string(), std::move(*e));
                }
                return v;
            }
            case 11: {
                std::uint16_t zone;
                v.type = T::Date;
                if (!f64(v.number) || !u16(zone)) return std::nullopt;
                return v;
            }
            case 5:
                v.type = T::Null;
                return v;
            case 6:
            case 7:   // reference to an earlier object: not followed
            case 13:  // unsupported
                if (marker == 7) {
                    std::uint16_t index;
                    if (!u16(index)) return std::nullopt;
                }
                return v;
            default:
                return std::nullopt;
        }
    }

  private:
    // Members until the end marker (an empty name and 9); the end of the data ends them too,
    // as some encoders leave the marker out.
    bool members(AmfValue& v, int depth) {
        while (!data_.empty()) {
            std::string name;
            if (!string(name, 2)) return false;
            if (name.empty() && !data_.empty() && data_[0] == 9) {
                data_ = data_.subspan(1);
                return true;
            }
            if (data_.empty() && name.empty()) return true;
            auto m = value(depth + 1);
            if (!m) return false;
            v.members.emplace_back(std::move(name), std::move(*m));
        }
        return true;
    }
    bool u8(std::uint8_t& out) {
        if (data_.empty()) return false;
        out = data_[0];
        data_ = data_.subspan(1);
        return true;
    }
    bool u16(std::uint16_t& out) {
        if (data_.size() < 2) return false;
        out = std::uint16_t(data_[0] << 8 | data_[1]);
        data_ = data_.subspan(2);
        return true;
    }
    bool u32(std::uint32_t& out) {
        if (data_.size() < 4) return false;
        out = std::uint32_t(data_[0]) << 24 | std::uint32_t(data_[1]) << 16 |
              std::uint32_t(data_[2]) << 8 | data_[3];
        data_ = data_.subspan(4);
        return true;
    }
    bool f64(double& out) {
        if (data_.size() < 8) return false;
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits = bits << 8 | data_[std::size_t(i)];
        data_ = data_.subspan(8);
        out = std::bit_cast<double>(bits);
        return true;
    }
    bool string(std::string& out, int lengthBytes) {
        std::uint32_t length = 0;
        if (lengthBytes == 2) {
            std::uint16_t l;
            if (!u16(l)) return false;
            length = l;
        } else if (!u32(length)) {
            return false;
        }
        if (length > data_.size()) return false;
        out.assign(reinterpret_cast<const char*>(data_.data()), length);
        data_ = data_.subspan(length);
        return true;
    }

    std::span<const std::uint8_t>& data_;
    const AmfLimits& limits_;
    std::size_t values_ = 0;
};

}  // namespace

const AmfValue* AmfValue::get(std::string_view name) const {
    for (const auto& [n, v] : members)
        if (n == name) return &v;
    return nullptr;
}

double AmfValue::numberAt(std::string_view name, double fallback) const {
    const AmfValue* v = get(name);
    return v && v->type == Type::Number ? v->number : fallback;
}

std::optional<AmfValue> readAmf0(std::span<const std::uint8_t>& data, const AmfLimits& limits) {
    std::span<const std::uint8_t> rest = data;
    AmfReader reader(rest, limits);
    auto v = reader.value(0);
    if (v) data = rest;
    return v;
}

}  // namespace swf::video
