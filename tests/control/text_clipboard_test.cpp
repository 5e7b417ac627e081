// The control's side of text fields: the system clipboard behind copy and paste, and the
// caret's blink timer, with a real QClipboard and a real player.

#include "control/text_clipboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include "as_compiler.h"
#include "qt_test_application.h"
#include "swf/format/movie.h"
#include "swf/player/player.h"
#include "swf/player/text_field.h"
#include "swf/script/script_engine.h"
#include "timeline_tags.h"

namespace {

using namespace swf::testing;

class QuietHost : public swf::script::ScriptHost {
  public:
    void trace(std::string_view) override {}
    double elapsedMs() override { return 0; }
};

TEST(TextClipboard, CopiesToAndPastesFromTheSystemClipboard) {
    host::testing::ensureQtApplication();
    control::SystemTextClipboard clipboard;
    clipboard.setText("naïve – text");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("naïve – text"));
    QGuiApplication::clipboard()->setText(QStringLiteral("from the system"));
    EXPECT_EQ(clipboard.text(), "from the system");
}

TEST(TextClipboard, SystemSetClipboardReachesTheSystemClipboard) {
    host::testing::ensureQtApplication();
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    MovieBuilder b;
    b.version(8).frameRate(20).stage(Rect{0, 2000, 0, 2000});
    addFrame(b, {});
    addFrame(b, {actionTag(compileActions("System.setClipboard('from the movie: ' + 'caf\xc3\xa9');"
                                          "System.setClipboard();"))});
    auto movie = std::make_shared<const swf::Movie>(swf::parseMovie(b.build()));
    QuietHost host;
    swf::Player player(
        movie, {},
        std::make_unique<swf::script::ScriptEngine>(movie, swf::script::Settings{}, host));
    control::SystemTextClipboard clipboard;
    player.setTextClipboard(&clipboard);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    player.advance();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("from the movie: café"));
}

TEST(TextClipboard, TheCaretBlinksWhileAFieldHasTheFocusAndCopyReachesTheClipboard) {
    host::testing::ensureQtApplication();
    MovieBuilder b;
    b.version(8).frameRate(20).stage(Rect{0, 2000, 0, 2000});
    addFrame(b, {actionTag(compileActions("_root.createTextField('t', 5, 0, 0, 80, 20);"
                                          "t.type = 'input'; t.text = 'copy me';"))});
    auto movie = std::make_shared<const swf::Movie>(swf::parseMovie(b.build()));
    QuietHost host;
    swf::Player player(
        movie, {},
        std::make_unique<swf::script::ScriptEngine>(movie, swf::script::Settings{}, host));
    control::SystemTextClipboard clipboard;
    player.setTextClipboard(&clipboard);
    int redraws = 0;
    control::CaretBlink blink(player, [&] { ++redraws; });
    QTest::qWait(control::CaretBlink::kIntervalMs + 200);
    EXPECT_EQ(redraws, 0) << "no field has the focus";

    swf::DisplayObject* field = player.root().childByName("t", true);
    ASSERT_TRUE(field);
    player.setTextFocus(field);
    EXPECT_TRUE(field->textField()->caretShown());
    QTest::qWait(control::CaretBlink::kIntervalMs + 200);
    EXPECT_GE(redraws, 1);
    EXPECT_NE(field->textField()->caretOn(), redraws % 2 == 1);

    player.textCommand(swf::TextCommand::SelectAll);
    player.textCommand(swf::TextCommand::Copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("copy me"));
}

}  // namespace
