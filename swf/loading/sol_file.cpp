/*
 * Converts between SolFile and the bytes of a .sol file with the AMF0 decoder and encoder. Reading
 * checks the size, magic, length, signature and encoding in file order before it takes the pairs,
 * and throws at the first mismatch. Writing emits the same fields in the same order, so the two
 * functions must change together.
 */
#include "swf/loading/sol_file.h"

#include <algorithm>
#include <array>

#include "swf/format/error.h"

namespace swf::loading {

namespace {

constexpr std::uint16_t kMagic = 0x00BF;
constexpr std::array<std::uint8_t, 10> kSignature = {'T',  'C',  'S',  'O',  0x00,
                                                     0x04, 0x00, 0x00, 0x00, 0x00};
constexpr std::uint32_t kAmf0 = 0;
constexpr std::size_t kHeaderBytes = 6;  // magic and length

[[noreturn]] void damaged(std::size_t offset, const std::string& message) {
    throw FormatError(ErrorKind::Malformed, offset, "SharedObject file: " + message);
}

}  // namespace

SolFile readSolFile(std::span<const std::uint8_t> bytes, amf0::Limits limits) {
    if (bytes.size() > kMaxSolFileBytes)
        throw FormatError(ErrorKind::TooLarge, 0,
                          "SharedObject file of " + std::to_string(bytes.size()) + " bytes");
    amf0::Decoder d(bytes, limits);
    if (d.readU16() != kMagic) damaged(0, "not a SharedObject file");
    const std::uint32_t length = d.readU32();
    // The length field leaves out the magic and itself, so a 50-byte file must say 44. Both
    // truncated files and trailing bytes fail here.
    if (length != bytes.size() - kHeaderBytes)
        damaged(2, "length " + std::to_string(length) + " where " +
                       std::to_string(bytes.size() - kHeaderBytes) + " bytes follow");
    auto signature = d.readBytes(kSignature.size());
    if (!std::equal(signature.begin(), signature.end(), kSignature.begin()))
        damaged(6, "not a SharedObject file");
    SolFile file;
    file.name = d.readShortString();
    // The offset is taken before the read so that the error points at the start of the field.
    const std::size_t encodingAt = d.offset();
    if (const std::uint32_t encoding = d.readU32(); encoding != kAmf0)
        damaged(encodingAt, "value encoding " + std::to_string(encoding) + " is not read");
    // There is no pair count; the pairs simply run to the end of the bytes. The same decoder
    // serves them all, which keeps its reference table across pairs.
    while (!d.atEnd()) {
        amf0::Property p;
        p.name = d.readShortString();
        p.value = d.readValue();
        const std::size_t padAt = d.offset();
        if (d.readU8() != 0) damaged(padAt, "no zero byte after \"" + p.name + "\"");
        file.data.push_back(std::move(p));
    }
    return file;
}

std::vector<std::uint8_t> writeSolFile(const SolFile& file, amf0::Limits limits) {
    amf0::Encoder e(limits);
    e.writeU16(kMagic);
    e.writeU32(0);  // the length, filled in below
    e.writeBytes(kSignature);
    e.writeShortString(file.name);
    e.writeU32(kAmf0);
    for (const amf0::Property& p : file.data) {
        e.writeShortString(p.name);
        e.writeValue(p.value);
        e.writeU8(0);
    }
    std::vector<std::uint8_t> out = e.take();
    const std::size_t length = out.size() - kHeaderBytes;
    if (length > kMaxSolFileBytes)
        throw FormatError(ErrorKind::TooLarge, 0,
                          "SharedObject data of " + std::to_string(length) + " bytes");
    // Stores the length big-endian over the placeholder at bytes 2 to 5: a length of 300 (0x12C)
    // becomes 00 00 01 2C.
    for (int i = 0; i < 4; ++i) out[2 + i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
    return out;
}

}  // namespace swf::loading
