#include <algorithm>

#include "swf/format/inflater.h"
#include "swf/format/movie.h"
#include "swf/format/tag_codes.h"
#include "swf/format/tag_decoder.h"

namespace swf {
namespace {
// Bytes already decoded are dropped from the buffer once there are this many of them.
constexpr std::size_t kCompactThreshold = 1 << 20;
// The most a zlib or LZMA stream expands per input byte, roughly; bounds the first reservation.
constexpr std::size_t kMaxExpansion = 1100;
// Compressed input is inflated this many bytes at a time, each piece's tags decoded before the
// next is inflated: the inflated bytes held stay few, and once the movie has ended (or may hold
// no more) nothing more is inflated.
constexpr std::size_t kInflateSlice = 4096;
}  // namespace

struct MovieStream::State {
    explicit State(const ReadLimits& l) : limits(l), decoder(movie, limits) {}

    ReadLimits limits;
    Movie movie;
    TagDecoder decoder;
    std::vector<std::uint8_t> signatureBytes;  // until the first 8 bytes are in
    bool haveSignature = false;
    FileSignature signature;
    std::unique_ptr<Inflater> inflater;
    bool inputStopped = false;       // damage in the compressed stream or the cap reached
    std::vector<std::uint8_t> data;  // uncompressed file bytes from dataBase on
    std::size_t dataBase = 0;
    std::size_t parsePos = 0;  // absolute offset of the next tag
    std::size_t limit = 0;     // the most uncompressed bytes this file may have
    std::size_t stored = 0;    // the file's bytes as stored, read so far
    bool headerReady = false;
    bool done = false;
    bool tagsEnded = false;  // the decoder ended the movie (End, or no room for more)

    void addBody(std::span<const std::uint8_t> bytes);
    void tryHeader(bool final);
    void parseTags();
    void compact();
    std::size_t end() const { return dataBase + data.size(); }
    void warn(std::size_t offset, std::string message) { decoder.warn(offset, std::move(message)); }
};

void MovieStream::State::addBody(std::span<const std::uint8_t> bytes) {
    if (inputStopped || bytes.empty()) return;
    if (signature.compression == Compression::None) {
        std::size_t room = limit - end();
        if (bytes.size() > room) {
            bytes = bytes.first(room);
            inputStopped = true;
            warn(limit, "data past " + std::to_string(limit) + " bytes ignored");
        }
        data.insert(data.end(), bytes.begin(), bytes.end());
        return;
    }
    if (data.capacity() - data.size() < bytes.size())
        data.reserve(data.size() + std::min(limit - end(), bytes.size() * kMaxExpansion));
    if (!inflater->feed(bytes, data)) {
        inputStopped = true;
        warn(end(), inflater->error());
    } else if (inflater->ended()) {
        inputStopped = true;
    }
}

void MovieStream::State::tryHeader(bool final) {
    if (headerReady || !haveSignature) return;
    try {
        movie.header = readHeader(signature, data);
    } catch (const FormatError& e) {
        if (e.kind() != ErrorKind::Truncated) throw;
        // Damaged compressed data stops the input early; say so rather than that the file ended.
        if (inflater && inflater->failed())
            throw FormatError(ErrorKind::DamagedHeader, e.offset(), inflater->error());
        if (final || inputStopped)
            throw FormatError(ErrorKind::DamagedHeader, e.offset(), "file ends inside its header");
        return;
    }
    headerReady = true;
    movie.timeline.declaredFrameCount = movie.header.frameCount;
    parsePos = movie.header.headerLength;
}

void MovieStream::State::parseTags() {
    while (!done) {
        std::span<const std::uint8_t> avail(data.data() + (parsePos - dataBase), end() - parsePos);
        TagHeader h;
        if (!readTagHeader(avail, h)) break;
        if (h.bodyLength > avail.size() - h.headerLength) {
            // A tag that cannot fit in what the file may still bring is damage already.
            if (h.bodyLength > limit - parsePos - h.headerLength || inputStopped) {
                const char* name = tagName(h.code);
                warn(parsePos, std::string(name ? name : "tag " + std::to_string(h.code)) + " of " +
                                   std::to_string(h.bodyLength) +
                                   " bytes runs past the end of the data at byte " +
                                   std::to_string(inputStopped ? end() : limit));
                decoder.finishMainTimeline();
                done = true;
            }
            break;
        }
        std::size_t offset = parsePos;
        parsePos += h.headerLength + h.bodyLength;
        if (!decoder.decodeMainTag(h, avail.subspan(h.headerLength, h.bodyLength), offset))
            done = tagsEnded = true;
    }
    compact();
}

void MovieStream::State::compact() {
    std::size_t used = parsePos - dataBase;
    if (used < kCompactThreshold || used < data.size() / 2) return;
    data.erase(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(used));
    dataBase = parsePos;
}

MovieStream::MovieStream(ReadLimits limits) : state_(std::make_unique<State>(limits)) {}
MovieStream::~MovieStream() = default;
MovieStream::MovieStream(MovieStream&&) noexcept = default;
MovieStream& MovieStream::operator=(MovieStream&&) noexcept = default;

void MovieStream::feed(std::span<const std::uint8_t> bytes) {
    State& s = *state_;
    if (s.done) return;
    if (!s.haveSignature) {
        std::size_t take = std::min(bytes.size(), kSignatureLength - s.signatureBytes.size());
        s.signatureBytes.insert(s.signatureBytes.end(), bytes.begin(), bytes.begin() + take);
        bytes = bytes.subspan(take);
        // Refuse a non-SWF as soon as its first bytes show it.
        if (s.signatureBytes.size() >= 3 && s.signatureBytes.size() < kSignatureLength) {
            try {
                readSignature(s.signatureBytes, s.limits);
            } catch (const FormatError& e) {
                if (e.kind() != ErrorKind::DamagedHeader) throw;
            }
        }
        if (s.signatureBytes.size() < kSignatureLength) return;
        s.signature = readSignature(s.signatureBytes, s.limits);
        s.haveSignature = true;
        s.movie.header.compression = s.signature.compression;
        s.movie.header.version = s.signature.version;
        s.movie.header.declaredLength = s.signature.declaredLength;
        s.data = s.signatureBytes;
        if (s.signature.compression == Compression::None) {
            s.limit = s.limits.maxFileSize;
        } else {
            s.limit = s.signature.declaredLength;
            s.inflater =
                std::make_unique<Inflater>(s.signature.compression, s.limit - kSignatureLength);
        }
    }
    do {
        const std::size_t n = s.inflater ? std::min(bytes.size(), kInflateSlice) : bytes.size();
        s.addBody(bytes.first(n));
        bytes = bytes.subspan(n);
        // Tags are decoded against a budget in proportion to the bytes they came from.
        s.stored += n;
        s.decoder.storedBytesRead(kSignatureLength + s.stored);
        s.tryHeader(false);
        if (s.headerReady) s.parseTags();
    } while (!bytes.empty() && !s.done);
    s.movie.actualLength = s.end();
}

void MovieStream::finish() {
    State& s = *state_;
    if (!s.haveSignature) {
        readSignature(s.signatureBytes, s.limits);  // throws: too short or not a SWF
    }
    s.inputStopped = true;
    s.tryHeader(true);
    s.parseTags();
    if (!s.done) {
        TagHeader h;
        std::span<const std::uint8_t> avail(s.data.data() + (s.parsePos - s.dataBase),
                                            s.end() - s.parsePos);
        if (!avail.empty() && !readTagHeader(avail, h))
            s.warn(s.parsePos, "data ends inside a tag header");
        s.warn(s.end(), "movie ends without an End tag");
        s.decoder.finishMainTimeline();
        s.done = true;
    }
    if (s.end() < s.signature.declaredLength && !s.tagsEnded)
        s.warn(s.end(), "file has " + std::to_string(s.end()) + " bytes, fewer than the " +
                            std::to_string(s.signature.declaredLength) + " it declares");
    s.movie.actualLength = s.end();
}

bool MovieStream::headerReady() const {
    return state_->headerReady;
}
std::size_t MovieStream::framesLoaded() const {
    return state_->movie.timeline.frames.size();
}
bool MovieStream::done() const {
    return state_->done;
}
const Movie& MovieStream::movie() const {
    return state_->movie;
}
Movie MovieStream::take() {
    return std::move(state_->movie);
}

Movie parseMovie(std::span<const std::uint8_t> bytes, const ReadLimits& limits) {
    MovieStream stream(limits);
    stream.feed(bytes);
    stream.finish();
    return stream.take();
}

}  // namespace swf
