#pragma once

// A JPEG, PNG or GIF file a movie loads into a clip becomes a one-frame movie holding the
// picture at its top left corner, one pixel per 20 twips, so the player shows it as it shows
// any loaded movie. Only the size is read here; the renderer decodes the pixels as it does a
// movie's own bitmaps.

#include <QByteArray>
#include <QString>

#include <memory>
#include <variant>

namespace swf {
struct Movie;
}

namespace control {

// Whether the bytes start like a JPEG, PNG or GIF file.
bool looksLikeImage(const QByteArray& bytes);

// The movie, or why the bytes are not a picture that can be shown (damaged, or larger than
// 8191 pixels a side). `version` is the SWF version the movie reports.
std::variant<std::shared_ptr<const swf::Movie>, QString> imageMovie(const QByteArray& bytes,
                                                                    int version);

}  // namespace control
