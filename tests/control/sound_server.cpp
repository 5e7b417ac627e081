#include "sound_server.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cstdlib>
#include <cstring>

namespace control::testing {

namespace {

constexpr const char* kSink = "quelmar_null";

QProcessEnvironment serverEnvironment(const QString& dir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", dir);
    env.insert("HOME", dir);
    env.remove("PULSE_SERVER");
    return env;
}

}  // namespace

SoundServer::SoundServer() = default;

SoundServer::~SoundServer() {
    for (QProcess* p : {&recorder_, &server_}) {
        if (p->state() != QProcess::NotRunning) {
            p->terminate();
            if (!p->waitForFinished(3000)) p->kill();
            p->waitForFinished(3000);
        }
    }
}

bool SoundServer::start() {
    if (!dir_.isValid()) {
        why_ = "no temporary folder";
        return false;
    }
    socket_ = dir_.path() + "/native";
    server_.setProcessEnvironment(serverEnvironment(dir_.path()));
    server_.setProcessChannelMode(QProcess::MergedChannels);
    server_.setStandardOutputFile(dir_.path() + "/server.log");
    // No configuration files, no D-Bus, no idle exit: one null sink and one socket.
    server_.start("pulseaudio",
                  {"-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes",
                   "--use-pid-file=no", "--log-target=stderr", "--log-level=error", "-L",
                   QString("module-null-sink sink_name=%1 rate=44100 channels=2").arg(kSink), "-L",
                   "module-native-protocol-unix auth-anonymous=1 socket=" + socket_});
    if (!server_.waitForStarted(5000)) {
        why_ = "pulseaudio did not start: " + server_.errorString();
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000) {
        if (server_.state() == QProcess::NotRunning) {
            QFile log(dir_.path() + "/server.log");
            log.open(QIODevice::ReadOnly);
            why_ = "pulseaudio ended at once: " + QString::fromLocal8Bit(log.readAll());
            return false;
        }
        QProcess info;
        info.setProcessEnvironment(serverEnvironment(dir_.path()));
        info.start("pactl", {"--server=unix:" + socket_, "info"});
        if (info.waitForFinished(3000) && info.exitCode() == 0) {
            qputenv("PULSE_SERVER", ("unix:" + socket_).toLocal8Bit());
            qputenv("SDL_AUDIODRIVER", "pulseaudio");
            return true;
        }
        QThread::msleep(100);
    }
    why_ = "pulseaudio did not answer within 10 s";
    return false;
}

bool SoundServer::startRecording() {
    recorder_.setProcessEnvironment(serverEnvironment(dir_.path()));
    recorder_.setStandardOutputFile(dir_.path() + "/recording.raw");
    recorder_.start(
        "parec", {"--server=unix:" + socket_, QString("--device=%1.monitor").arg(kSink),
                  "--format=s16le", "--rate=44100", "--channels=2", "--raw", "--latency-msec=10"});
    if (!recorder_.waitForStarted(5000)) return false;
    // A fresh server takes a moment before the first samples flow: wait until they do.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000) {
        if (QFile(dir_.path() + "/recording.raw").size() > 0) return true;
        QThread::msleep(20);
    }
    return false;
}

swf::testing::Samples SoundServer::stopRecording() {
    recorder_.terminate();
    recorder_.waitForFinished(5000);
    QFile file(dir_.path() + "/recording.raw");
    file.open(QIODevice::ReadOnly);
    const QByteArray raw = file.readAll();
    swf::testing::Samples out(static_cast<std::size_t>(raw.size()) / 2);
    std::memcpy(out.data(), raw.constData(), out.size() * 2);
    return out;
}

void SoundServer::pointAtNoServer() {
    qputenv("PULSE_SERVER", "unix:/nonexistent/quelmar/native");
    qputenv("SDL_AUDIODRIVER", "pulseaudio");
}

}  // namespace control::testing
