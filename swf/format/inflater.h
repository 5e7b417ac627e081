#pragma once

// Streaming decompression of a movie body (zlib for CWS, LZMA for ZWS), appending to a buffer
// and never producing more than a fixed number of bytes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "swf/format/header.h"

namespace swf {

class Inflater {
  public:
    // limit: the most bytes it will ever append.
    Inflater(Compression c, std::size_t limit);
    ~Inflater();
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Decompresses what it can of input, appending to out. Returns false once the stream failed
    // (see error()); true otherwise, also when it ended or reached the limit.
    bool feed(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& out);

    bool ended() const { return ended_; }  // stream end or limit reached
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    std::size_t produced() const { return produced_; }
    std::size_t consumed() const { return consumed_; }  // compressed bytes taken

  private:
    struct Impl;
    bool feedLzmaHeader(std::span<const std::uint8_t>& input);

    Compression compression_;
    std::size_t limit_;
    std::size_t produced_ = 0;
    std::size_t consumed_ = 0;
    bool ended_ = false;
    std::string error_;
    std::vector<std::uint8_t> lzmaHeader_;  // the 9 bytes before an SWF LZMA stream
    std::unique_ptr<Impl> impl_;
};

}  // namespace swf
