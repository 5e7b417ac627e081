#include "swf/format/inflater.h"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace swf {
namespace {
constexpr std::size_t kChunk = 256 * 1024;
constexpr std::size_t kLzmaHeaderLength = 9;  // compressed length (4) and properties (5)
}  // namespace

struct Inflater::Impl {
    z_stream zs{};
    bool zlibOpen = false;
    lzma_stream ls = LZMA_STREAM_INIT;
    bool lzmaOpen = false;
    lzma_options_lzma lzmaOptions{};

    ~Impl() {
        if (zlibOpen) inflateEnd(&zs);
        if (lzmaOpen) lzma_end(&ls);
    }
};

Inflater::Inflater(Compression c, std::size_t limit)
    : compression_(c), limit_(limit), impl_(std::make_unique<Impl>()) {
    if (c == Compression::Zlib) {
        if (inflateInit(&impl_->zs) != Z_OK)
            error_ = "zlib could not start";
        else
            impl_->zlibOpen = true;
    }
}

Inflater::~Inflater() = default;

bool Inflater::feedLzmaHeader(std::span<const std::uint8_t>& input) {
    std::size_t take = std::min(input.size(), kLzmaHeaderLength - lzmaHeader_.size());
    lzmaHeader_.insert(lzmaHeader_.end(), input.begin(), input.begin() + take);
    input = input.subspan(take);
    consumed_ += take;
    if (lzmaHeader_.size() < kLzmaHeaderLength) return true;
    lzma_filter filters[2];
    filters[0].id = LZMA_FILTER_LZMA1;
    filters[0].options = nullptr;
    filters[1].id = LZMA_VLI_UNKNOWN;
    filters[1].options = nullptr;
    if (lzma_properties_decode(&filters[0], nullptr, lzmaHeader_.data() + 4, 5) != LZMA_OK) {
        error_ = "bad LZMA properties";
        return false;
    }
    std::memcpy(&impl_->lzmaOptions, filters[0].options, sizeof impl_->lzmaOptions);
    std::free(filters[0].options);
    // The decoder allocates the whole dictionary up front; a file may claim gigabytes. It never
    // needs more than the bytes it may produce.
    std::size_t dict = std::max<std::size_t>(limit_, LZMA_DICT_SIZE_MIN);
    if (impl_->lzmaOptions.dict_size > dict)
        impl_->lzmaOptions.dict_size = static_cast<std::uint32_t>(dict);
    filters[0].options = &impl_->lzmaOptions;
    if (lzma_raw_decoder(&impl_->ls, filters) != LZMA_OK) {
        error_ = "LZMA could not start";
        return false;
    }
    impl_->lzmaOpen = true;
    return true;
}

bool Inflater::feed(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& out) {
    if (failed()) return false;
    if (ended_) return true;
    if (compression_ == Compression::Lzma && !impl_->lzmaOpen) {
        if (!feedLzmaHeader(input)) return false;
        if (!impl_->lzmaOpen) return true;
    }
    // Output room grows with what a feed produces, so that small feeds stay cheap.
    std::size_t step = std::clamp<std::size_t>(input.size() * 4, 16 * 1024, kChunk);
    while (!ended_) {
        std::size_t room = std::min(step, limit_ - produced_);
        step = std::min(step * 2, kChunk);
        if (room == 0) {
            ended_ = true;
            break;
        }
        std::size_t before = out.size();
        out.resize(before + room);
        std::size_t made = 0, taken = 0;
        bool streamEnd = false;
        if (compression_ == Compression::Zlib) {
            z_stream& zs = impl_->zs;
            zs.next_in = const_cast<Bytef*>(input.data());
            zs.avail_in = static_cast<uInt>(std::min<std::size_t>(input.size(), 1u << 30));
            zs.next_out = out.data() + before;
            zs.avail_out = static_cast<uInt>(room);
            int rc = inflate(&zs, Z_NO_FLUSH);
            made = room - zs.avail_out;
            taken = static_cast<std::size_t>(zs.next_in - input.data());
            if (rc == Z_STREAM_END) {
                streamEnd = true;
            } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
                error_ = std::string("zlib data is damaged") + (zs.msg ? ": " : "") +
                         (zs.msg ? zs.msg : "");
            }
        } else {
            lzma_stream& ls = impl_->ls;
            ls.next_in = input.data();
            ls.avail_in = input.size();
            ls.next_out = out.data() + before;
            ls.avail_out = room;
            lzma_ret rc = lzma_code(&ls, LZMA_RUN);
            made = room - ls.avail_out;
            taken = input.size() - ls.avail_in;
            if (rc == LZMA_STREAM_END) {
                streamEnd = true;
            } else if (rc != LZMA_OK && rc != LZMA_BUF_ERROR) {
                error_ = "LZMA data is damaged";
            }
        }
        out.resize(before + made);
        produced_ += made;
        consumed_ += taken;
        input = input.subspan(taken);
        if (streamEnd) ended_ = true;
        if (failed()) return false;
        if (made < room) break;  // needs more input
    }
    return true;
}

}  // namespace swf
