#pragma once

// Byte and bit reader over a span of SWF data. Every read checks the end: a read past it throws
// FormatError(Truncated) carrying the absolute offset where the reader stopped. Byte reads align
// to the next whole byte first, as the format requires after bit fields.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "swf/format/error.h"
#include "swf/format/geometry.h"
#include "swf/format/memory_budget.h"

namespace swf {

class Reader;

// A bit reader held in a function's own locals for long runs of bit fields (shape records).
// Kept there, the compiler holds it in registers; a Reader's fields must be reloaded after
// every byte stored into the records being built, as such stores may alias anything. Taken
// from a Reader and given back to it (Reader::takeBits, Reader::giveBack) around the run; its
// reads check the end exactly as the Reader's do.
class BitCursor {
  public:
    std::uint32_t ub(int bits) {
        if (bits <= 0) return 0;
        if (count_ < bits) refill(bits);
        auto value = static_cast<std::uint32_t>(buffer_ >> (64 - bits));
        buffer_ <<= bits;
        count_ -= bits;
        return value;
    }
    std::int32_t sb(int bits) {
        if (bits <= 0) return 0;
        if (count_ < bits) refill(bits);
        // The sign comes with an arithmetic shift, no branch on it.
        auto value = static_cast<std::int32_t>(static_cast<std::int64_t>(buffer_) >> (64 - bits));
        buffer_ <<= bits;
        count_ -= bits;
        return value;
    }
    // Tops the buffer up to at least 56 bits without a branch on how many it holds, while 8
    // more bytes are there to load: called once before each record, so the reads inside it
    // rarely need to refill (a refill every other read is a branch the processor cannot guess).
    // The bits loaded past count_ are the data's own next bits, so loading them again ORs in
    // the same values.
    void topUp() {
        if (end_ - next_ >= 8 && count_ < 64) {
            std::uint64_t word;
            std::memcpy(&word, next_, sizeof word);
            buffer_ |= __builtin_bswap64(word) >> count_;
            next_ += (63 - count_) >> 3;
            count_ |= 56;
        }
    }
    bool flag() { return ub(1) != 0; }
    std::size_t bitsRemaining() const {
        return static_cast<std::size_t>(end_ - next_) * 8 + static_cast<std::size_t>(count_);
    }

  private:
    friend class Reader;
    inline void refill(int bits);

    const std::uint8_t* next_ = nullptr;  // next byte to load
    const std::uint8_t* end_ = nullptr;
    std::uint64_t buffer_ = 0;       // unread bits, most significant first
    int count_ = 0;                  // valid bits in buffer_
    const Reader* owner_ = nullptr;  // only to say where the data ran out
};

class Reader {
  public:
    // base is the absolute offset of data[0] in the uncompressed file (for messages). With a
    // budget, the bytes and strings the reader hands out, and whatever its callers charge(),
    // count against it.
    Reader(std::span<const std::uint8_t> data, std::size_t base = 0, MemoryBudget* budget = nullptr)
        : data_(data), base_(base), budget_(budget) {}

    // The next whole byte to read (a partly read byte counts as read).
    std::size_t position() const { return pos_ - static_cast<std::size_t>(bitCount_ / 8); }
    std::size_t offset() const { return base_ + position(); }
    std::size_t remaining() const { return data_.size() - position(); }
    bool atEnd() const { return position() >= data_.size(); }
    // Bits still unread, counting the unread part of a partly read byte.
    std::size_t bitsRemaining() const {
        return (data_.size() - pos_) * 8 + static_cast<std::size_t>(bitCount_);
    }

    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    std::int16_t s16() { return static_cast<std::int16_t>(u16()); }
    std::int32_t s32() { return static_cast<std::int32_t>(u32()); }
    float f32();
    // As the format stores doubles: the high 32-bit word first, each word little-endian.
    double f64();
    float f16();
    double fixed8() { return s16() / 256.0; }
    double fixed16() { return s32() / 65536.0; }
    std::uint32_t encodedU32();
    // A zero-terminated string decoded to UTF-8: SWF 6 and later store UTF-8, earlier versions
    // 8-bit text, read as Windows-1252.
    std::string string(int swfVersion);
    // A string of exactly n bytes (no terminator), decoded like string().
    std::string fixedString(std::size_t n, int swfVersion);

    std::span<const std::uint8_t> bytes(std::size_t n);
    std::vector<std::uint8_t> copy(std::size_t n);
    std::vector<std::uint8_t> rest() { return copy(remaining()); }
    void skip(std::size_t n) { bytes(n); }

    // Unsigned and signed bit fields of 0 to 32 bits. Inline: shape records are mostly these.
    std::uint32_t ub(int bits) {
        if (bits <= 0) return 0;
        if (bitCount_ < bits) refill(bits);
        auto value = static_cast<std::uint32_t>(bitBuffer_ >> (64 - bits));
        bitBuffer_ <<= bits;
        bitCount_ -= bits;
        return value;
    }
    std::int32_t sb(int bits) {
        if (bits <= 0) return 0;
        std::uint32_t v = ub(bits);
        if (bits < 32 && (v & (1u << (bits - 1)))) v |= ~((1u << bits) - 1);
        return static_cast<std::int32_t>(v);
    }
    // Hands the bit position to a cursor in the caller's locals; the Reader must not be read
    // until the cursor is given back.
    BitCursor takeBits() const {
        BitCursor c;
        c.next_ = data_.data() + pos_;
        c.end_ = data_.data() + data_.size();
        c.buffer_ = bitBuffer_;
        c.count_ = bitCount_;
        c.owner_ = this;
        return c;
    }
    void giveBack(const BitCursor& c) {
        pos_ = static_cast<std::size_t>(c.next_ - data_.data());
        bitBuffer_ = c.buffer_;
        bitCount_ = c.count_;
    }
    // Fixed-point bit field with 16 fraction bits.
    double fb(int bits) { return sb(bits) / 65536.0; }
    bool flag() { return ub(1) != 0; }
    // Drops the rest of a partly read byte; whole bytes already buffered are given back.
    void align() {
        pos_ -= static_cast<std::size_t>(bitCount_ / 8);
        bitBuffer_ = 0;
        bitCount_ = 0;
    }

    Rect rect();
    Rgba rgb();
    Rgba rgba();
    Rgba argb();
    Matrix matrix();
    ColorTransform colorTransform(bool withAlpha);

    // Refuses a count whose items cannot fit in what remains, before anything is allocated.
    void expectItems(std::size_t count, std::size_t minBytesEach);
    // The same, and charges the memory `count` items of T will take.
    template <class T>
    void expectItems(std::size_t count, std::size_t minBytesEach) {
        expectItems(count, minBytesEach);
        charge(count * sizeof(T));
    }

    // Counts memory that decoding is about to build against the budget (see memory_budget.h);
    // throws FormatError(TooLarge) past it.
    void charge(std::size_t bytes) {
        if (budget_) budget_->charge(bytes, offset());
    }
    // What the budget still allows (all there is without one).
    std::size_t budgetLeft() const { return budget_ ? budget_->left() : SIZE_MAX; }
    MemoryBudget* budget() const { return budget_; }

    [[noreturn]] void fail(const std::string& message) const;

    // A bit read past the end of the data: throws FormatError(Truncated).
    [[noreturn]] void bitsPastEnd(int wanted, int left) const;

  private:
    [[noreturn]] void pastEnd(std::size_t wanted) const;

    std::span<const std::uint8_t> data_;
    std::size_t base_;
    MemoryBudget* budget_;
    void refill(int bits);

    std::size_t pos_ = 0;          // next byte to load; bit reads buffer ahead of position()
    std::uint64_t bitBuffer_ = 0;  // unread bits, most significant first
    int bitCount_ = 0;             // valid bits in bitBuffer_
};

inline void BitCursor::refill(int bits) {
    if (end_ - next_ >= 8) {
        // One big-endian load, keeping the whole bytes that fit behind the buffered bits.
        std::uint64_t word;
        std::memcpy(&word, next_, sizeof word);
        word = __builtin_bswap64(word);
        int take = (64 - count_) / 8;
        buffer_ |= word >> count_;
        count_ += take * 8;
        next_ += take;
        if (count_ < 64) buffer_ &= ~((std::uint64_t{1} << (64 - count_)) - 1);
        return;
    }
    while (count_ <= 56 && next_ < end_) {
        buffer_ |= std::uint64_t{*next_++} << (56 - count_);
        count_ += 8;
    }
    if (count_ < bits) owner_->bitsPastEnd(bits, count_);
}

}  // namespace swf
