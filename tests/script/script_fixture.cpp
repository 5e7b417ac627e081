/*
 * Turns assembler text into a real movie and runs its first action block on one machine. A rig's
 * run() builds a one-frame movie, parses it back, lifts out the DoAction bytes and executes them
 * on the rig's timeline object. Machine and timeline last as long as the rig, so later runs see
 * variables that earlier ones set.
 */
#include "script_fixture.h"

#include "avm1_assembler.h"
#include "timeline_tags.h"

namespace swf::testing {

std::string TraceHost::joined() const {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out += "\n";
        out += lines[i];
    }
    return out;
}

std::shared_ptr<const Movie> scriptMovie(const std::vector<std::string>& frames, int version) {
    MovieBuilder builder;
    builder.version(version);
    for (const std::string& source : frames) addFrame(builder, {actionTag(assemble(source))});
    return std::make_shared<const Movie>(parseMovie(builder.build()));
}

std::shared_ptr<const script::CodeBlock> frameCode(const std::shared_ptr<const Movie>& movie,
                                                   std::size_t frame) {
    // A frame index out of range throws from at(); a frame without a DoAction gives nullptr.
    for (const ControlTag& tag : movie->timeline.frames.at(frame).tags) {
        if (const auto* action = std::get_if<DoAction>(&tag)) {
            auto block = std::make_shared<script::CodeBlock>();
            block->owner = movie;
            block->bytes = action->actions;
            block->swfVersion = movie->header.version;
            return block;
        }
    }
    return nullptr;
}

ScriptRig::ScriptRig(int version, script::Settings settings) : version_(version) {
    // The version argument replaces whatever swfVersion the caller set, so machine and movies
    // agree.
    settings.swfVersion = version;
    vm_ = std::make_unique<script::Vm>(settings, host_);
    timeline_ = vm_->newObject();
    vm_->addRoot(timeline_);
}

std::string ScriptRig::run(const std::string& source) {
    // Only trace lines are cleared; notices and commands add up over the rig's runs.
    host_.lines.clear();
    auto movie = scriptMovie({source}, version_);
    vm_->runActions(frameCode(movie, 0), timeline_);
    return host_.joined();
}

std::string traceOf(const std::string& source, int version) {
    ScriptRig rig(version);
    return rig.run(source);
}

}  // namespace swf::testing
