// The program's own shortcuts keep working while a movie has the keyboard: with the movie
// control focused in the real frame, F1, Ctrl+O and F5 run their commands and the movie never
// sees them, while other keys go to the movie.

#include "app_fixture.h"
#include "as_compiler.h"
#include "swf/player/player.h"
#include "swf/script/script_engine.h"
#include "timeline_tags.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace apptest {
namespace {

using namespace swf::testing;

// A movie stopped on its first frame whose Key listener logs every key code.
QByteArray keyLoggingMovie() {
    MovieBuilder m;
    m.version(8).stage({0, 4000, 0, 3000}).frameRate(24);
    addFrame(m,
             {actionTag(compileActions("var log = ''; var l = {};"
                                       "l.onKeyDown = function() { log += Key.getCode() + ' '; };"
                                       "Key.addListener(l); stop();"))});
    const Bytes bytes = m.build();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

class MovieKeys : public AppTest {};

TEST_F(MovieKeys, TheProgramsShortcutsWinOverTheMovie) {
    QTemporaryDir dir;
    QFile file(dir.filePath("keys.swf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(keyLoggingMovie());
    file.close();
    app::Main& main = startWith(host::commandLineFromArguments({file.fileName()}));
    auto* control = qobject_cast<control::FlashControl*>(&movie::flash());
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return control->player() != nullptr; }, 5000));
    QApplication::setActiveWindow(main.window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.window()));
    control->setFocus();
    ASSERT_TRUE(control->hasFocus());
    swf::Player& player = *control->player();
    auto& engine = dynamic_cast<swf::script::ScriptEngine&>(player.scriptRunner());
    auto log = [&] {
        swf::script::Vm& vm = engine.vm();
        return vm.toStdString(
            vm.getMember(swf::script::Value::object(engine.clipFor(player.root().instance())),
                         vm.intern("log")));
    };

    QTest::keyClick(control, Qt::Key_B);
    QTest::keyClick(control, Qt::Key_F1);
    EXPECT_EQ(people.helpRequests.size(), 1u);
    QTest::keyClick(control, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(people.modalWindows, std::vector<QString>{"frmOpen"});
    ASSERT_EQ(qobject_cast<control::FlashControl*>(&movie::flash()), control);
    EXPECT_FALSE(player.isPlaying());
    control->setFocus();
    QTest::keyClick(control, Qt::Key_F5);
    EXPECT_TRUE(player.isPlaying());
    QTest::keyClick(control, Qt::Key_Down);
    // B, then Ctrl (pressed before the O of Ctrl+O reached the shortcut), then Down.
    EXPECT_EQ(log(), "66 17 40 ");
}

}  // namespace
}  // namespace apptest
