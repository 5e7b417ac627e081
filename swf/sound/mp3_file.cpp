/*
 * Reads MP3 data at the byte level, without decoding sound. Mp3Length steps from frame header to
 * frame header after any leading ID3v2 tag and sums the durations, keeping its place between
 * calls. The two tag readers work on their own, one at each end of the file; they turn text into
 * UTF-8 through text() and return an empty list when their tag is absent. id3v2Size() serves both
 * the scan and the ID3v2 reader.
 */
#include "swf/sound/mp3_file.h"

#include <algorithm>
#include <array>

namespace swf::sound {

namespace {

// Limits on what one tag can cost: the bytes of its body that are copied, the frames walked and
// the length of each value.
constexpr std::size_t kMaxTagBytes = 1u << 20;
constexpr std::size_t kMaxFrames = 256;
constexpr std::size_t kMaxValueBytes = 4096;

struct FrameHeader {
    std::size_t bytes = 0;
    std::size_t samples = 0;
    double rate = 0;
};

// A layer III frame header at `p` (four bytes).
std::optional<FrameHeader> frameHeader(const std::uint8_t* p) {
    // A frame starts with eleven set bits.
    if (p[0] != 0xff || (p[1] & 0xe0) != 0xe0) return std::nullopt;
    const int version = (p[1] >> 3) & 3;  // 0 MPEG 2.5, 2 MPEG 2, 3 MPEG 1
    const int layer = (p[1] >> 1) & 3;    // 1: layer III
    const int bitrateIndex = p[2] >> 4, rateIndex = (p[2] >> 2) & 3, padding = (p[2] >> 1) & 1;
    // Refuses the reserved version and rate, the invalid bitrate 15, and bitrate 0 ("free"), which
    // gives no frame length. What passes has a length above zero, so scan() always moves forward.
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return std::nullopt;
    static constexpr std::array<int, 15> kMpeg1 = {0,   32,  40,  48,  56,  64,  80, 96,
                                                   112, 128, 160, 192, 224, 256, 320};
    static constexpr std::array<int, 15> kMpeg2 = {0,  8,  16, 24,  32,  40,  48, 56,
                                                   64, 80, 96, 112, 128, 144, 160};
    static constexpr std::array<int, 3> kRates = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const int kbps = (mpeg1 ? kMpeg1 : kMpeg2)[static_cast<std::size_t>(bitrateIndex)];
    // The lower versions halve or quarter the MPEG 1 rates: 44,100 becomes 22,050 or 11,025.
    const int rate = kRates[static_cast<std::size_t>(rateIndex)] >> (mpeg1          ? 0
                                                                     : version == 2 ? 1
                                                                                    : 2);
    FrameHeader h;
    h.samples = mpeg1 ? 1152 : 576;
    h.rate = rate;
    // The factor is samples per frame over eight bits. MPEG 1 at 128 kbps and 44,100 Hz gives 144
    // * 128,000 / 44,100 = 417 whole bytes, or 418 with padding.
    h.bytes = static_cast<std::size_t>((mpeg1 ? 144 : 72) * kbps * 1000 / rate + padding);
    return h;
}

// Seven bits count in each byte, the top one being ignored: 00 00 02 01 is 2 * 128 + 1 = 257.
std::size_t syncsafe(const std::uint8_t* p) {
    return (std::size_t{p[0]} & 0x7f) << 21 | (std::size_t{p[1]} & 0x7f) << 14 |
           (std::size_t{p[2]} & 0x7f) << 7 | (std::size_t{p[3]} & 0x7f);
}

// Writes one code point in one to four bytes, by its size: 0xE9 becomes C3 A9.
void appendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

// Text in one of ID3's encodings (0 Latin-1, 1 UTF-16 with a byte-order mark, 2 UTF-16 big
// endian, 3 UTF-8), up to its first terminator; `used` gets the bytes read with it.
std::string text(std::span<const std::uint8_t> b, int encoding, std::size_t* used = nullptr) {
    std::string out;
    std::size_t i = 0;
    if (encoding == 1 || encoding == 2) {
        bool big = encoding == 2;
        // A mark is stepped over and sets the byte order; encoding 1 without one is read as little
        // endian.
        if (encoding == 1 && b.size() >= 2 &&
            ((b[0] == 0xff && b[1] == 0xfe) || (b[0] == 0xfe && b[1] == 0xff))) {
            big = b[0] == 0xfe;
            i = 2;
        }
        std::uint32_t high = 0;
        for (; i + 1 < b.size(); i += 2) {
            const std::uint32_t u = big ? (b[i] << 8 | b[i + 1]) : (b[i + 1] << 8 | b[i]);
            if (u == 0) {
                i += 2;
                break;
            }
            // A high surrogate waits for the low one after it: D83D then DE00 gives 0x1F600. A
            // half without its partner is dropped.
            if (u >= 0xd800 && u < 0xdc00) {
                high = u;
                continue;
            }
            if (u >= 0xdc00 && u < 0xe000) {
                if (high) appendUtf8(out, 0x10000 + ((high - 0xd800) << 10) + (u - 0xdc00));
                high = 0;
                continue;
            }
            high = 0;
            appendUtf8(out, u);
        }
    } else {
        for (; i < b.size(); ++i) {
            if (b[i] == 0) {
                ++i;
                break;
            }
            // UTF-8 bytes are copied as they stand. Latin-1 values are code points already, so
            // they only need encoding; an unknown encoding number is read the same way.
            if (encoding == 3)
                out += static_cast<char>(b[i]);
            else
                appendUtf8(out, b[i]);
        }
    }
    // Set before the value is cut to its limit, so a long description still leads to the right
    // start of the text behind it.
    if (used) *used = std::min(i, b.size());
    if (out.size() > kMaxValueBytes) out.resize(kMaxValueBytes);
    return out;
}

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

// The four-letter names of version 2.2's three-letter frames that Sound.id3 shows.
std::string longName(const std::string& id) {
    static constexpr std::array<std::pair<const char*, const char*>, 12> kNames = {{
        {"TT2", "TIT2"},
        {"TP1", "TPE1"},
        {"TP2", "TPE2"},
        {"TAL", "TALB"},
        {"TRK", "TRCK"},
        {"TYE", "TYER"},
        {"TCO", "TCON"},
        {"COM", "COMM"},
        {"TCM", "TCOM"},
        {"TEN", "TENC"},
        {"TT1", "TIT1"},
        {"TT3", "TIT3"},
    }};
    for (const auto& [from, to] : kNames)
        if (id == from) return to;
    // An id outside the table keeps its three letters; readId3v2() still lists it if it starts
    // with T.
    return id;
}

// Adds a second entry beside the frame's own, so a title is found under both TIT2 and songname.
// Other ids add nothing.
void addClassicName(Id3Tags& tags, const std::string& id, const std::string& value) {
    static constexpr std::array<std::pair<const char*, const char*>, 7> kClassic = {{
        {"TIT2", "songname"},
        {"TPE1", "artist"},
        {"TALB", "album"},
        {"TYER", "year"},
        {"COMM", "comment"},
        {"TRCK", "track"},
        {"TCON", "genre"},
    }};
    for (const auto& [frame, name] : kClassic)
        if (id == frame) tags.emplace_back(name, value);
}

}  // namespace

std::optional<std::size_t> id3v2Size(std::span<const std::uint8_t> b) {
    static constexpr std::uint8_t kMark[] = {'I', 'D', '3'};
    const std::size_t n = std::min<std::size_t>(b.size(), 3);
    // Compares only the bytes at hand: "ID" alone, or no bytes at all, may still become a tag and
    // gives none below, while a first byte that differs gives 0 at once.
    if (!std::equal(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n), kMark)) return 0;
    if (b.size() < 10) return std::nullopt;
    const bool footer = b[3] >= 4 && (b[5] & 0x10);
    // The stored size leaves out the ten-byte header and the footer: a stored 257 makes 267 bytes,
    // or 277 with a footer.
    return 10 + syncsafe(&b[6]) + (footer ? 10 : 0);
}

void Mp3Length::scan(std::span<const std::uint8_t> bytes) {
    if (!started_) {
        const auto tag = id3v2Size(bytes);
        if (!tag) return;
        // This may lie past the bytes that have come; the loop then does nothing until a later
        // call brings enough.
        offset_ = *tag;
        started_ = true;
    }
    while (offset_ + 4 <= bytes.size()) {
        const auto h = frameHeader(&bytes[offset_]);
        if (!h) {
            ++offset_;  // no frame here: look for the next sync
            continue;
        }
        // offset_ stays on the header, so the next call tries the same frame again and counts it
        // once.
        if (offset_ + h->bytes > bytes.size()) return;  // the rest has not come yet
        offset_ += h->bytes;
        // Added frame by frame, so a file that changes rate still sums correctly. 1,152 samples at
        // 44,100 Hz are about 26.1 ms.
        seconds_ += static_cast<double>(h->samples) / h->rate;
        ++frames_;
    }
}

Id3Tags readId3v2(std::span<const std::uint8_t> b) {
    Id3Tags tags;
    const auto size = id3v2Size(b);
    if (!size || *size == 0 || b.size() < 10) return tags;
    const int version = b[3];
    if (version < 2 || version > 4) return tags;
    const std::uint8_t flags = b[5];
    // Ends at the nearest of three limits: the bytes given, the tag's stated size and the cap.
    std::vector<std::uint8_t> body(
        b.begin() + 10,
        b.begin() + static_cast<std::ptrdiff_t>(std::min({b.size(), *size, kMaxTagBytes + 10})));
    if (flags & 0x80 && version < 4) {
        // Unsynchronised: every 0xFF 0x00 stands for 0xFF.
        std::vector<std::uint8_t> plain;
        // Only the one zero after 0xFF goes: FF 00 00 becomes FF 00. This comes before the frame
        // walk, which measures its offsets in the restored bytes.
        for (std::size_t i = 0; i < body.size(); ++i) {
            plain.push_back(body[i]);
            if (body[i] == 0xff && i + 1 < body.size() && body[i + 1] == 0) ++i;
        }
        body.swap(plain);
    }
    std::size_t at = 0;
    if (flags & 0x40 && version >= 3 && body.size() >= 4) {
        // Version 2.4 counts the four size bytes in the extended header's size and 2.3 does not,
        // hence the 4 added for 2.3 alone: a stated 6 puts the first frame at 10.
        const std::size_t extended =
            version == 4 ? syncsafe(body.data())
                         : (std::size_t{body[0]} << 24 | std::size_t{body[1]} << 16 |
                            std::size_t{body[2]} << 8 | body[3]) +
                               4;
        at = extended;
    }
    // Version 2.2 has a three-byte id and a three-byte size; later ones have four of each and two
    // flag bytes.
    const std::size_t idBytes = version == 2 ? 3 : 4, headBytes = version == 2 ? 6 : 10;
    for (std::size_t count = 0; count < kMaxFrames && at + headBytes <= body.size(); ++count) {
        const std::uint8_t* h = &body[at];
        if (h[0] == 0) break;  // padding
        std::string id(reinterpret_cast<const char*>(h), idBytes);
        std::size_t length = 0;
        if (version == 2)
            length = std::size_t{h[3]} << 16 | std::size_t{h[4]} << 8 | h[5];
        else if (version == 3)
            length =
                std::size_t{h[4]} << 24 | std::size_t{h[5]} << 16 | std::size_t{h[6]} << 8 | h[7];
        else
            length = syncsafe(h + 4);
        at += headBytes;
        // Compared with what is left rather than by adding to `at`, so a huge length cannot wrap
        // round. A frame that runs past the end stops the reading, and the tags found before it
        // are kept.
        if (length > body.size() - at) break;
        const std::span<const std::uint8_t> data(body.data() + at, length);
        at += length;
        if (version == 2) id = longName(id);
        // `at` is already past the frame, so skipping it leaves the walk in step. The empty check
        // also guards data[0], the encoding byte read below.
        if (data.empty() || !std::all_of(id.begin(), id.end(), [](char c) {
                return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            }))
            continue;
        std::string value;
        // TXXX is left out, as its data holds a description before the value.
        if (id[0] == 'T' && id != "TXXX") {
            value = text(data.subspan(1), data[0]);
        } else if (id == "COMM" && data.size() >= 4) {
            // Encoding, language, a short description, then the text.
            std::size_t used = 0;
            text(data.subspan(4), data[0], &used);
            // `used` includes the description's terminator, so this starts on the text itself,
            // with its own byte-order mark if it has one.
            value = text(data.subspan(4 + used), data[0]);
        } else {
            continue;
        }
        tags.emplace_back(id, value);
        addClassicName(tags, id, value);
    }
    return tags;
}

Id3Tags readId3v1(std::span<const std::uint8_t> file) {
    Id3Tags tags;
    if (file.size() < 128) return tags;
    const auto t = file.subspan(file.size() - 128);
    if (t[0] != 'T' || t[1] != 'A' || t[2] != 'G') return tags;
    auto field = [&](std::size_t from, std::size_t length) {
        return trimmed(text(t.subspan(from, length), 0));
    };
    tags.emplace_back("songname", field(3, 30));
    tags.emplace_back("artist", field(33, 30));
    tags.emplace_back("album", field(63, 30));
    tags.emplace_back("year", field(93, 4));
    tags.emplace_back("comment", field(97, 30));
    // A zero at 125 followed by a nonzero byte marks a track number. The comment read above ends
    // at that same zero, so the number does not leak into it.
    if (t[125] == 0 && t[126] != 0) tags.emplace_back("track", std::to_string(t[126]));
    tags.emplace_back("genre", std::to_string(t[127]));
    return tags;
}

}  // namespace swf::sound
