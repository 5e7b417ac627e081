#include "control/image_movie.h"

#include "swf/format/movie.h"

#include <QBuffer>
#include <QImageReader>

namespace control {

namespace {

// What the player and renderer accept as a bitmap's side.
constexpr int kMaxSide = 8191;

}  // namespace

bool looksLikeImage(const QByteArray& bytes) {
    return bytes.startsWith("\xFF\xD8") || bytes.startsWith("\x89PNG\r\n\x1A\n") ||
           bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a");
}

std::variant<std::shared_ptr<const swf::Movie>, QString> imageMovie(const QByteArray& bytes,
                                                                    int version) {
    if (!looksLikeImage(bytes)) return QStringLiteral("is neither a movie nor a JPEG, PNG or GIF");
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return QStringLiteral("is a damaged picture");
    if (size.width() > kMaxSide || size.height() > kMaxSide)
        return QStringLiteral("is a picture too large to show (%1 x %2 pixels)")
            .arg(size.width())
            .arg(size.height());

    auto movie = std::make_shared<swf::Movie>();
    movie->header.version = version;
    movie->header.declaredLength = static_cast<std::uint32_t>(bytes.size());
    movie->header.stage = swf::Rect{0, size.width() * 20, 0, size.height() * 20};
    movie->header.frameCount = 1;
    movie->actualLength = static_cast<std::size_t>(bytes.size());
    swf::BitmapDefinition bitmap;
    bitmap.id = 1;
    bitmap.kind = swf::BitmapKind::Jpeg2;  // a whole JPEG, PNG or GIF file
    bitmap.data.assign(bytes.begin(), bytes.end());
    bitmap.width = static_cast<std::uint16_t>(size.width());
    bitmap.height = static_cast<std::uint16_t>(size.height());
    movie->dictionary.add(std::move(bitmap));
    swf::PlaceObject place;
    place.version = 2;
    place.depth = 1;
    place.characterId = std::uint16_t{1};
    swf::Frame frame;
    frame.tags.emplace_back(std::move(place));
    frame.definedIds.push_back(1);
    movie->timeline.declaredFrameCount = 1;
    movie->timeline.frames.push_back(std::move(frame));
    return std::shared_ptr<const swf::Movie>(std::move(movie));
}

}  // namespace control
