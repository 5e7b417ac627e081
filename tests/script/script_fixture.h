#pragma once

// Runs assembled action blocks the way a movie carries them: written into a movie by the SWF
// writer, read back by the format library, and run by the script machine on a timeline
// object, collecting what trace() prints.

#include <memory>
#include <string>
#include <vector>

#include "swf/format/movie.h"
#include "swf/script/vm.h"

namespace swf::testing {

class TraceHost : public script::ScriptHost {
  public:
    void trace(std::string_view line) override { lines.emplace_back(line); }
    double elapsedMs() override { return clockMs; }
    void notice(std::string_view message) override { notices.emplace_back(message); }
    void fsCommand(std::string_view command, std::string_view args) override {
        commands.push_back(std::string(command) + "|" + std::string(args));
    }
    void getUrl(std::string_view url, std::string_view target, int method, bool, bool) override {
        commands.push_back("url " + std::string(url) + "|" + std::string(target) + "|" +
                           std::to_string(method));
    }

    std::string joined() const;
    std::vector<std::string> lines, notices, commands;
    double clockMs = 0;
};

// A movie of one frame per source (each a DoAction), of the given version.
std::shared_ptr<const Movie> scriptMovie(const std::vector<std::string>& frames, int version);

// The action block of a frame's first DoAction, ready to run.
std::shared_ptr<const script::CodeBlock> frameCode(const std::shared_ptr<const Movie>& movie,
                                                   std::size_t frame);

// A machine with a trace host and a plain timeline object; runs blocks on it.
class ScriptRig {
  public:
    explicit ScriptRig(int version, script::Settings settings = {});
    // Assembles, writes and reads a one-frame movie and runs its script; returns the trace
    // lines joined by newlines.
    std::string run(const std::string& source);
    script::Vm& vm() { return *vm_; }
    TraceHost& host() { return host_; }
    script::Object* timeline() { return timeline_; }

  private:
    int version_;
    TraceHost host_;
    std::unique_ptr<script::Vm> vm_;
    script::Object* timeline_;
};

// One-shot: the trace output of a script in a movie of this version.
std::string traceOf(const std::string& source, int version = 8);

}  // namespace swf::testing
