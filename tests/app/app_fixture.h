#pragma once

#include "app/forms.h"
#include "app/main_form.h"
#include "control/flash_control.h"
#include "host/runtime.h"
#include "movie/player.h"
#include "qt_print.h"
#include "qt_test_application.h"
#include "recording_movie_control.h"
#include "scripted_interaction.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace apptest {

// The real frame and movie window with people answered by script; the movie control is the real
// one unless a test installs recording controls.
class AppTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host::testing::ensureQtApplication();
        app::registerForms();
    }
    void TearDown() override {
        host::resetRuntime();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Starts the program with this command-line text, the way main() does.
    app::Main& startWith(const QString& commandLine) {
        host::setCommandLine(commandLine);
        app::start();
        return host::form<app::Main>();
    }

    host::testing::ScriptedInteraction people;
};

class RecordedAppTest : public AppTest {
  protected:
    control::testing::RecordingControls controls;
    control::testing::CallJournal& journal() { return controls.journal(); }
};

}  // namespace apptest
