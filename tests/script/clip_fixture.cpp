#include "clip_fixture.h"

#include "avm1_assembler.h"

namespace swf::testing {

Tag scriptTag(const std::string& source) {
    return actionTag(assemble(source));
}

Tag initActionTag(std::uint16_t spriteId, const std::string& source) {
    BitWriter w;
    w.u16(spriteId);
    w.bytes(assemble(source));
    w.u8(0);
    return {kDoInitAction, w.data()};
}

Tag exportTag(std::uint16_t id, const std::string& name) {
    return {kExportAssets, assetList({{id, name}})};
}

Tag namedPlace(std::uint16_t depth, std::uint16_t characterId, const std::string& name, double x,
               double y, const std::vector<std::pair<std::uint32_t, std::string>>& events) {
    Place p;
    p.depth = depth;
    p.characterId = characterId;
    p.name = name;
    p.hasMatrix = true;
    p.matrix.translateX = static_cast<std::int32_t>(x * 20);
    p.matrix.translateY = static_cast<std::int32_t>(y * 20);
    for (const auto& [events, source] : events) {
        Bytes code = assemble(source);
        code.push_back(0);
        p.clipActions.push_back({events, 0, code});
    }
    return placeTag(p);
}

Bytes clipMovie(int version, const std::vector<std::vector<Tag>>& frames) {
    MovieBuilder b;
    b.version(version).frameRate(20).stage(Rect{0, 200 * 20, 0, 200 * 20});
    for (const auto& tags : frames) addFrame(b, tags);
    return b.build();
}

ClipRig::ClipRig(const Bytes& swf, script::Settings settings) {
    movie_ = std::make_shared<const Movie>(parseMovie(swf));
    auto engine = std::make_unique<script::ScriptEngine>(movie_, settings, host_);
    engine_ = engine.get();
    player_ = std::make_unique<Player>(movie_, PlayerLimits{}, std::move(engine));
}

std::string ClipRig::advance(int ticks) {
    for (int i = 0; i < ticks; ++i) {
        host_.clockMs += 1000.0 / player_->frameRate();
        player_->advance();
    }
    return host_.joined();
}

}  // namespace swf::testing
