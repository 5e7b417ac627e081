#include "player_fixture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace swf::testing {
namespace {

void describeInto(std::ostringstream& out, const DisplayList& list, int indent) {
    for (const DisplayObject& o : list) {
        out << std::string(static_cast<std::size_t>(indent) * 2, ' ') << "d" << o.depth << " c"
            << o.characterId << " #" << o.serial << " @" << o.matrix.translateX << ","
            << o.matrix.translateY << " s" << o.matrix.scaleX << " r" << o.ratio;
        if (o.clipDepth) out << " clip" << o.clipDepth;
        if (!o.name.empty()) out << " '" << o.name << "'";
        if (o.isSprite()) out << " frame" << o.currentFrame() << (o.isPlaying() ? "" : " stopped");
        out << "\n";
        if (const DisplayList* children = o.children()) describeInto(out, *children, indent + 1);
    }
}

}  // namespace

std::unique_ptr<Player> playerFor(const Bytes& bytes) {
    return std::make_unique<Player>(std::make_shared<const Movie>(parseMovie(bytes)));
}

std::string describe(const DisplayList& list) {
    std::ostringstream out;
    describeInto(out, list, 0);
    return out.str();
}

void playTo(Player& player, int frame, int limit) {
    for (int i = 0; i < limit && player.currentFrame() != frame; ++i) player.advance();
    ASSERT_EQ(player.currentFrame(), frame);
}

}  // namespace swf::testing
