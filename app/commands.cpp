/*
 * Turns menu clicks into calls and property writes on the movie control. connectMovieCommands ties
 * handlers to menu names, and the playback and view handlers fetch the control through flash() at
 * click time. The frame holds the state they share: MovieZoom and the check marks on its menus.
 * Dialogs and help go to the window runtime instead.
 */
#include "app/commands.h"

#include "app/main_form.h"
#include "host/form.h"
#include "host/runtime.h"
#include "host/win_help.h"
#include "movie/player.h"

#include <optional>

namespace app {

using control::DispId;
using movie::flash;

void showDialog(const QString& className) {
    host::form(className).Show(host::Form::kModal);
}

namespace {
Main& frame() {
    return host::form<Main>();
}

void toggleLoop() {
    host::MenuEntry& loop = frame().menu("Loop");
    // The menu's check mark, not the control, is read for the current state, so whoever changes
    // the control's Loop property must set the mark with it, as Main::Form_Load does.
    const bool on = !loop.Checked();
    loop.setChecked(on);
    flash().put(DispId::Loop, control::VariantBool::of(on));
}

// Zoom In and Zoom Out step only from inside the 60..100 window, tested before the step.
void stepZoom(int step) {
    Main& main = frame();
    // From 100, three steps of -20 give 80, 60 and 40; 40 lies outside the window, so both step
    // commands then do nothing until zoom100 stores 100 again. One step of 20 from 100 gives 120,
    // with the same effect.
    if (main.MovieZoom < 60 || main.MovieZoom > 100) return;
    main.MovieZoom += step;
    flash().call(DispId::Zoom, {std::int32_t{main.MovieZoom}});
}

void zoom100() {
    flash().call(DispId::Zoom, {std::int32_t{100}});
    frame().MovieZoom = 100;
    flash().put(DispId::AlignMode, std::int32_t{1});
}

void showAll() {
    flash().put(DispId::ScaleMode, std::int32_t{0});
    frame().menu("ShowAll").setChecked(true);
}

// Each step goes on after a failing one; the last error is the one reported.
void showHelp(unsigned command) {
    std::optional<host::RuntimeError> pending;
    auto attempt = [&](auto step) {
        try {
            step();
        } catch (const host::RuntimeError& error) {
            pending = error;
        }
    };
    quintptr window = 0;
    QString file;
    QByteArray ansiFile;
    const std::int16_t emptyKeyword = 0;
    // A step that throws leaves its variable at the initial value, so the later steps run with
    // window 0 or an empty name.
    attempt([&] { window = host::frameHandle(); });
    attempt([&] { file = host::helpFile(); });
    attempt([&] { ansiFile = host::toAnsi(file); });
    attempt([&] { host::WinHelp(window, ansiFile, command, &emptyKeyword); });
    if (pending) host::MsgBox(pending->description());
}
}  // namespace

void connectMovieCommands(host::MenuBar& menus) {
    menus.onClick("Play", [] { flash().call(DispId::Play); });
    menus.onClick("cmdStop", [] { flash().call(DispId::Stop); });
    menus.onClick("Rewind", [] { flash().call(DispId::Rewind); });
    menus.onClick("StepFrw", [] { flash().call(DispId::Forward); });
    menus.onClick("StepBack", [] { flash().call(DispId::Back); });
    menus.onClick("Close", [] {
        flash().call(DispId::Stop);
        host::Unload<movie::Player>();
    });
    menus.onClick("Loop", toggleLoop);

    menus.onClick("Zoom100", zoom100);
    menus.onClick("cmdZoomIn", [] { stepZoom(-20); });
    menus.onClick("cmdZoomOut", [] { stepZoom(20); });
    menus.onClick("ShowAll", showAll);
    menus.onClick("cmdLowQuality", [] { flash().put(DispId::Quality, std::int32_t{0}); });
    menus.onClick("cmdHighQuality", [] { flash().put(DispId::Quality, std::int32_t{1}); });
    menus.onClick("cmdMediumQuality",
                  [] { flash().put(DispId::Quality2, QStringLiteral("Medium")); });

    menus.onClick("mnuHelpContents", [] { showHelp(host::kHelpContents); });
    menus.onClick("mnuHelpSearch", [] { showHelp(host::kHelpPartialKey); });
}

}  // namespace app
