#pragma once

// A real PulseAudio server for the tests, started in user mode with a runtime folder of its own
// and one null sink, and a recorder of that sink's monitor: what the program plays can be heard
// back. Programs started after start() find the server through PULSE_SERVER; SDL is told to use
// its PulseAudio back end.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "sound_fixtures.h"

namespace control::testing {

class SoundServer {
  public:
    SoundServer();
    ~SoundServer();
    // False, with why(), when pulseaudio cannot be started here.
    bool start();
    const QString& why() const { return why_; }

    // Records the null sink's monitor (44.1 kHz, 16-bit stereo) until stopRecording().
    bool startRecording();
    swf::testing::Samples stopRecording();

    // Points PULSE_SERVER at a socket where no server listens.
    static void pointAtNoServer();

  private:
    QTemporaryDir dir_;
    QString socket_, why_;
    QProcess server_, recorder_;
};

}  // namespace control::testing
