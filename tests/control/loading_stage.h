// One movie playing with its loads served through MovieLoading, a real script machine and a
// real player, as the movie window plays it. What it traces and the links and commands it
// asks for are kept for the test to read.

#pragma once

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "control/movie_links.h"
#include "control/movie_loading.h"
#include "qt_test_application.h"
#include "swf/format/movie.h"
#include "swf/player/player.h"
#include "swf/script/script_engine.h"
#include "swf_writer.h"

namespace control::testing {

class LoadingTraceHost : public swf::script::ScriptHost {
  public:
    void trace(std::string_view line) override { lines.emplace_back(line); }
    double elapsedMs() override { return now; }
    void getUrl(std::string_view url, std::string_view target, int method, bool loadTarget,
                bool loadVariables) override {
        if (loading) loading->getUrl(url, target, method, loadTarget, loadVariables);
    }

    std::vector<std::string> lines;
    double now = 0;  // what getTimer reads; the test moves it
    MovieLoading* loading = nullptr;
    swf::script::ScriptEngine* engine = nullptr;
};

struct LoadingStage {
    LoadingStage(const QString& address, const swf::testing::Bytes& bytes) {
        using namespace std::chrono_literals;
        host::testing::ensureQtApplication();
        auto movie = std::make_shared<const swf::Movie>(swf::parseMovie(bytes));
        MovieLoadingOptions options;
        options.keepAcrossRuns = false;
        options.requests = &requests;
        options.limits.connectTimeout = 3s;
        options.limits.stallTimeout = 3s;
        loading = std::make_unique<MovieLoading>(address, options);
        host.loading = loading.get();
        auto owned =
            std::make_unique<swf::script::ScriptEngine>(movie, swf::script::Settings{}, host);
        host.engine = owned.get();
        loading->attach(*owned);
        player = std::make_unique<swf::Player>(movie, swf::PlayerLimits{}, std::move(owned));
    }
    virtual ~LoadingStage() {
        loading->close();
        loading->detach();
        host.engine = nullptr;
        player.reset();
    }
    LoadingStage(const LoadingStage&) = delete;
    LoadingStage& operator=(const LoadingStage&) = delete;

    // Hands over what the loads brought, then plays one frame.
    virtual void frame() {
        loading->pump();
        player->advance();
    }
    // Plays frames until `done` (then `extra` more) or ten seconds, letting the network work
    // between them.
    bool playUntil(const std::function<bool()>& done, int extra = 0) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 10000) {
            frame();
            QTest::qWait(5);
        }
        for (int i = 0; i < extra; ++i) frame();
        return done();
    }
    bool traced(const std::string& line) const {
        return std::find(host.lines.begin(), host.lines.end(), line) != host.lines.end();
    }
    swf::DisplayObject* clip(const char* name) const {
        return player->root().childByName(name, false);
    }

    std::ostringstream said;
    PrintingMovieRequests requests{said};
    LoadingTraceHost host;
    std::unique_ptr<MovieLoading> loading;
    std::unique_ptr<swf::Player> player;
};

}  // namespace control::testing
