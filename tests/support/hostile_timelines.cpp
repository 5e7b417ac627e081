#include "hostile_timelines.h"

#include <algorithm>

#include "timeline_tags.h"

namespace swf::testing {
namespace {

constexpr std::uint16_t kSquare = 1, kSelf = 2;
const Bytes kPrevThenNext = {0x05, 0x04};

}  // namespace

Bytes selfPlacingChurnMovie() {
    MovieBuilder m;
    m.compression(Compression::Zlib);
    addFrame(m, {rectShapeTag(kSquare, 200, 200),
                 spriteTag(kSelf, {{placeTag(1, kSelf), placeTag(2, kSelf), placeTag(3, kSquare)},
                                   {removeTag(1), removeTag(2), actionTag(kPrevThenNext)}}),
                 placeTag(1, kSelf)});
    addFrame(m, {});
    return m.build();
}

Bytes flatChurnMovie(int instances, SecondFrame change) {
    const int n = std::clamp(instances, 1, 65'535);
    MovieBuilder m;
    m.compression(Compression::Zlib);
    std::vector<Tag> first = {rectShapeTag(kSquare, 200, 200)};
    for (int d = 1; d <= n; ++d)
        first.push_back(placeTag(static_cast<std::uint16_t>(d), kSquare, (d % 500) * 20, 0));
    addFrame(m, first);
    std::vector<Tag> second;
    const int changed = change == SecondFrame::MovesOne ? 1 : n;
    for (int d = 1; d <= changed; ++d) {
        const auto depth = static_cast<std::uint16_t>(d);
        second.push_back(change == SecondFrame::RemovesAll ? removeTag(depth)
                                                           : moveTag(depth, 100, 100));
    }
    second.push_back(actionTag(kPrevThenNext));
    addFrame(m, second);
    return m.build();
}

Bytes placeEveryFrameMovie(int frames) {
    const int n = std::clamp(frames, 1, 65'535);
    MovieBuilder m;
    m.compression(Compression::Zlib);
    addFrame(m, {rectShapeTag(kSquare, 200, 200), placeTag(1, kSquare)});
    for (int f = 2; f <= n; ++f)
        addFrame(
            m, {placeTag(static_cast<std::uint16_t>(f), kSquare, (f % 500) * 20, (f / 500) * 20)});
    return m.build();
}

}  // namespace swf::testing
