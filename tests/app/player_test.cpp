/*
 * Checks the movie window: the title it takes from a path, what loading it does, how it sizes the
 * control inside it, and its replacement after an unload. The control follows the window with
 * fixed margins, 405 twips in height and 100 in width, and the size tests are built on that.
 * movie::player loads the window on first use and again after host::Unload, so a reference taken
 * before an unload must not be used after it. Most tests use RecordedAppTest and its journal; the
 * last needs the real control.
 */
#include "app_fixture.h"

#include <QMdiSubWindow>
#include <QPointer>

namespace apptest {
namespace {

TEST(MovieTitleFromPath, TakesTheTextAfterTheLastSeparatorUnlessItIsAnAddress) {
    struct Case {
        QString path, title;
    };
    // Both slashes count as separators and the last one wins, so movies/old\mixed.swf gives
    // mixed.swf, and a path that ends in a separator gives an empty title. Letters followed by ://
    // mark an address, which is kept whole.
    const Case cases[] = {
        {"C:\\movies\\intro.swf", "intro.swf"},
        {"/home/ann/intro.swf", "intro.swf"},
        {"movies/old\\mixed.swf", "mixed.swf"},
        {"intro.swf", "intro.swf"},
        {"http://example.org/a/b.swf", "http://example.org/a/b.swf"},
        {"file:///home/ann/a.swf", "file:///home/ann/a.swf"},
        {"C:\\movies\\", ""},
        {"/home/ann/", ""},
        {"", ""},
        {":\\movies\\intro.sw", "intro.sw"},
        {"1http://x/y", "y"},  // a scheme starts with letters only
    };
    for (const Case& c : cases)
        EXPECT_EQ(movie::MovieTitleFromPath(c.path), c.title) << c.path.toStdString();
}

TEST_F(RecordedAppTest, LoadingTheMovieWindowPlaysAndAnnouncesItInTheWindowMenu) {
    host::form<app::Main>();
    // Removes what the frame's start-up recorded, so the single Play() below can only come from
    // loading the movie window.
    journal().clear();
    movie::Player& player = movie::player();
    EXPECT_EQ(journal().texts(), std::vector<QString>{"Play()"});
    EXPECT_EQ(host::form<app::Main>().menu("WindowName").Caption(), "&1 Movie not loaded");
    player.setCaption("other.swf");
    EXPECT_EQ(host::form<app::Main>().menu("WindowName").Caption(), "&1 Movie not loaded")
        << "the entry is written only when the window loads";
    EXPECT_FALSE(player.window()->windowIcon().isNull());
    // The keys differ only if the movie window has an icon of its own and does not share the
    // frame's.
    EXPECT_NE(player.window()->windowIcon().cacheKey(),
              host::form<app::Main>().window()->windowIcon().cacheKey());
}

TEST_F(RecordedAppTest, FitToMovieLeavesTheWindow395TwipsTallerThanTheOneItMeasured) {
    host::form<app::Main>().Show();
    movie::Player& player = movie::player();
    const float before = player.Height();
    const float widthBefore = player.Width();
    EXPECT_EQ(player.Flash().Height(), before - 405) << "showing the window fitted the control";
    EXPECT_EQ(player.Flash().Width(), widthBefore - 100);
    // With a height of 6000 the control starts at 5595. The call makes the window 6395, and the
    // resize then makes the control 5990. The growth is not a one-time correction: a second call
    // adds 395 again, giving 6790.
    player.FitToMovie();
    EXPECT_EQ(player.Height(), before + 395);
    EXPECT_EQ(player.Width(), widthBefore);
    EXPECT_EQ(player.Flash().Height(), before + 395 - 405);
    player.FitToMovie();
    EXPECT_EQ(player.Height(), before + 2 * 395);
}

TEST_F(RecordedAppTest, MinimizingLeavesTheControlAloneAndRestoringRefitsIt) {
    host::form<app::Main>().Show();
    movie::Player& player = movie::player();
    player.setHeight(6000);
    player.setWidth(5000);
    player.setWindowState(1);
    // The control keeps the size from before minimizing, 5595 by 4900; fitting it to the small
    // minimized window would lose that.
    EXPECT_EQ(player.Flash().Height(), 6000 - 405);
    EXPECT_EQ(player.Flash().Width(), 5000 - 100);
    // A height that does not fit is set on purpose. Without it the control would already have the
    // right size, and the check after restoring would pass even if no refit took place.
    player.Flash().setHeight(150);
    player.setWindowState(0);
    EXPECT_EQ(player.Flash().Height(), player.Height() - 405);
    EXPECT_EQ(player.Flash().Width(), player.Width() - 100);

    // The window's own minimize button, not the runtime's property.
    const float fitted = player.Flash().Height();
    // Minimizes through Qt directly, so the form has to notice the change itself and report state
    // 1.
    static_cast<QMdiSubWindow*>(player.window())->showMinimized();
    EXPECT_EQ(player.WindowState(), 1);
    EXPECT_EQ(player.Flash().Height(), fitted);
    static_cast<QMdiSubWindow*>(player.window())->showNormal();
    EXPECT_EQ(player.Flash().Height(), player.Height() - 405);
}

TEST_F(RecordedAppTest, AWindowSmallerThanTheMarginsLeavesTheControlsSizeUnchanged) {
    movie::Player& player = movie::player();
    const float controlHeight = player.Flash().Height();
    const float controlWidth = player.Flash().Width();
    // 300 - 405 and, for the width below, 60 - 100 are negative, so the control keeps its old
    // size. At exactly 405 the result is 0, which is still applied.
    player.setHeight(300);
    EXPECT_EQ(player.Flash().Height(), controlHeight);
    player.setWidth(60);
    EXPECT_EQ(player.Flash().Width(), controlWidth);
    player.setHeight(405);
    EXPECT_EQ(player.Flash().Height(), 0);
}

// Built on AppTest directly, where the control is a FlashControl whose settings can be read back.
class PlayerLifecycle : public AppTest {};

TEST_F(PlayerLifecycle, AReferenceAfterUnloadMakesAFreshWindowWithAFreshControl) {
    host::form<app::Main>();
    movie::Player& first = movie::player();
    auto* control = qobject_cast<control::FlashControl*>(&first.Flash());
    ASSERT_NE(control, nullptr);
    // Loop, quality, scale mode and caption are all moved away from their starting values, so
    // anything carried over to the new window would show.
    control->put(control::DispId::Loop, control::VariantBool::of(false));
    control->put(control::DispId::Quality, std::int32_t{0});
    control->put(control::DispId::ScaleMode, std::int32_t{2});
    first.setCaption("old.swf");
    // A QPointer turns null when its object is destroyed, which lets the test ask about the old
    // control and window after the unload.
    QPointer<control::MovieControl> oldControl = control;
    QPointer<QWidget> oldWindow = first.window();

    // From here on first and control refer to destroyed objects; only the two QPointers may still
    // be looked at.
    host::Unload<movie::Player>();
    EXPECT_TRUE(oldControl.isNull());
    EXPECT_TRUE(oldWindow.isNull());

    movie::Player& fresh = movie::player();
    auto* freshControl = qobject_cast<control::FlashControl*>(&fresh.Flash());
    ASSERT_NE(freshControl, nullptr);
    EXPECT_EQ(fresh.Caption(), "Movie not loaded");
    EXPECT_TRUE(freshControl->settings().loop);
    EXPECT_EQ(freshControl->settings().quality, "High");
    EXPECT_EQ(freshControl->settings().scaleMode, 0);
    EXPECT_TRUE(freshControl->settings().movie.isEmpty());
    EXPECT_EQ(fresh.Flash().Height(), fresh.Height() - 405);
}

}  // namespace
}  // namespace apptest
