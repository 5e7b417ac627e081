// The latency from a sound's start in a frame to the sound server: a movie whose second frame
// starts a sound (StartSound) plays through the program's real output (control::SoundOutput,
// SDL2) into a PulseAudio server of its own with a null sink. Each iteration stands on the
// silent first frame, then advances into the second and waits until the device has taken the
// sound's first audible sample from the output.
//
// "to_device_ms": advance() to the device taking that sample (measured, the median of the runs;
// a loaded machine makes the worst of them much longer);
// "device_buffer_ms": the device buffer that sample then waits in at most; "server_ms": the
// latency the server reports for the program's stream (pactl), from the device to the sink.
// Their sum is the start-to-speaker latency: the goal is under 100 ms.

#include <benchmark/benchmark.h>

#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "../tests/control/sound_server.h"
#include "bench_application.h"
#include "control/sound_output.h"
#include "sound_fixtures.h"
#include "swf/player/player.h"
#include "swf/sound/sound_timeline.h"
#include "timeline_tags.h"

namespace {

using namespace swf::testing;
using Clock = std::chrono::steady_clock;

// Renders the movie's sound and notes where in the output its first audible sample lands.
class Marker : public swf::sound::SoundSource {
  public:
    Marker(std::shared_ptr<swf::sound::MovieSound> sound, control::SoundOutput& output)
        : sound_(std::move(sound)), output_(output) {}
    void render(float* out, std::size_t frames) override {
        std::vector<float> mine(2 * frames, 0.0f);
        sound_->render(mine.data(), frames);
        const std::uint64_t first = output_.framesMixed();
        for (std::size_t i = 0; i < frames; ++i) {
            out[2 * i] += mine[2 * i];
            out[2 * i + 1] += mine[2 * i + 1];
            if (armed_ && std::abs(mine[2 * i]) > 0.01f) {
                at_ = first + i;
                armed_ = false;
            }
        }
    }
    void arm() {
        at_ = UINT64_MAX;
        armed_ = true;
    }
    std::uint64_t heardAt() const { return at_.load(); }

  private:
    std::shared_ptr<swf::sound::MovieSound> sound_;
    control::SoundOutput& output_;
    std::atomic<bool> armed_{false};
    std::atomic<std::uint64_t> at_{UINT64_MAX};
};

std::shared_ptr<const swf::Movie> clickMovie() {
    MovieBuilder m;
    m.frameRate(30);
    Bytes pcm;
    for (std::int16_t v : tone(1000, 44100, 4410)) {
        pcm.push_back(static_cast<std::uint8_t>(v & 0xff));
        pcm.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
    }
    m.tag(kDefineSound, defineSound(1, 3, 3, true, false, 4410, pcm));
    m.showFrame();
    m.tag(kStartSound, startSound(1, {}));
    m.showFrame();
    m.showFrame();
    return std::make_shared<const swf::Movie>(swf::parseMovie(m.build()));
}

// The latency the server reports for the program's stream, in milliseconds (-1: unknown).
double serverLatencyMs() {
    QProcess pactl;
    pactl.start("pactl", {"list", "sink-inputs"});
    if (!pactl.waitForFinished(5000)) return -1;
    const QString text = QString::fromLocal8Bit(pactl.readAllStandardOutput());
    static const QRegularExpression sink(QStringLiteral("Sink Latency: (\\d+) usec"));
    static const QRegularExpression any(QStringLiteral("Latency: (\\d+) usec"));
    auto m = sink.match(text);
    if (!m.hasMatch()) m = any.match(text);
    return m.hasMatch() ? m.captured(1).toDouble() / 1000 : -1;
}

void BM_StartSoundToDevice(benchmark::State& state) {
    ensureBenchApplication();
    control::testing::SoundServer server;
    if (!server.start()) {
        state.SkipWithError(server.why().toStdString().c_str());
        return;
    }
    control::SoundOutput& output = control::SoundOutput::shared();
    if (!output.open()) {
        state.SkipWithError(output.problem().c_str());
        return;
    }
    const auto movie = clickMovie();
    swf::Player player(movie);
    player.stop();
    auto sound = std::make_shared<swf::sound::MovieSound>(movie);
    swf::sound::SoundTimeline timeline(player, sound);
    auto marker = std::make_shared<Marker>(sound, output);
    output.add(marker);
    std::vector<double> runs;
    for (auto _ : state) {
        timeline.stopAll();
        player.gotoFrame(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));  // silence, the ring full
        marker->arm();
        const auto start = Clock::now();
        player.nextFrame();  // enters frame 2: StartSound
        while (output.framesPlayed() <= marker->heardAt() &&
               Clock::now() - start < std::chrono::seconds(2))
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        state.SetIterationTime(ms / 1000);
        runs.push_back(ms);
    }
    const double serverMs = serverLatencyMs();
    output.remove(marker.get());
    output.close();
    const double deviceMs = control::SoundOutput::kDeviceFrames * 1000.0 / 44100;
    std::sort(runs.begin(), runs.end());
    const double median = runs.empty() ? 0 : runs[runs.size() / 2];
    state.counters["to_device_ms"] = median;
    state.counters["worst_to_device_ms"] = runs.empty() ? 0 : runs.back();
    state.counters["device_buffer_ms"] = deviceMs;
    state.counters["server_ms"] = serverMs;
    state.counters["start_to_speaker_ms"] = median + deviceMs + serverMs;
    state.counters["underruns"] = static_cast<double>(output.underruns());
}
BENCHMARK(BM_StartSoundToDevice)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
