#include "audio_output.h"

#include <array>
#include <limits>

namespace quelmar_render {

namespace {

constexpr std::uint32_t kRate = 44100;
constexpr std::uint16_t kChannels = 2, kBits = 16;

void put16(std::ofstream& out, std::uint16_t v) {
    const std::array<char, 2> b = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    out.write(b.data(), 2);
}

void put32(std::ofstream& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xffff));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

void header(std::ofstream& out, std::uint32_t dataBytes) {
    out.write("RIFF", 4);
    put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, kChannels);
    put32(out, kRate);
    put32(out, kRate * kChannels * kBits / 8);
    put16(out, kChannels * kBits / 8);
    put16(out, kBits);
    out.write("data", 4);
    put32(out, dataBytes);
}

}  // namespace

bool WavWriter::open(const std::string& path, std::string& error) {
    path_ = path;
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_) {
        error = "cannot write " + path;
        return false;
    }
    header(out_, 0);
    return true;
}

void WavWriter::append(const std::vector<std::int16_t>& stereo) {
    for (std::int16_t s : stereo) put16(out_, static_cast<std::uint16_t>(s));
    samples_ += stereo.size();
}

bool WavWriter::finish(std::string& error) {
    // A WAV's sizes are 32-bit: a range longer than that (over six hours) is refused.
    const std::uint64_t bytes = samples_ * 2;
    if (bytes > std::numeric_limits<std::uint32_t>::max() - 36) {
        error = "the sound of that range is too long for a WAV file";
        return false;
    }
    out_.seekp(0);
    header(out_, static_cast<std::uint32_t>(bytes));
    out_.close();
    if (!out_) {
        error = "cannot write " + path_;
        return false;
    }
    return true;
}

}  // namespace quelmar_render
