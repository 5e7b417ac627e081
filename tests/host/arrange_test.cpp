/*
 * Checks how Arrange lays out the sub windows of a frame's MDI area, for the codes 0 to 3 and for
 * one beyond them. SetUp shows a frame with two windows and stores the viewport rectangle; the
 * tests then move, resize or minimize windows, call Arrange and compare the new geometry with that
 * rectangle.
 */
#include "runtime_fixture.h"

#include <QMdiSubWindow>
#include <QScrollBar>

namespace hosttest {
namespace {

// Two children of one class cannot both be default instances, so the second is a plain sub
// window of the same frame.
class ArrangeTest : public RuntimeTest {
  protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        frame = &host::form<TestFrame>();
        frame->Show();
        first = static_cast<QMdiSubWindow*>(host::form<TestChild>().window());
        second = frame->mdiArea()->addSubWindow(new QWidget);
        second->resize(120, 90);
        second->show();
        // Sub window geometry is relative to the viewport, whose rect starts at (0, 0), so the two
        // can be compared directly. A copy is kept because a scroll bar that appears later shrinks
        // the viewport.
        area = frame->mdiArea()->viewport()->rect();
    }
    TestFrame* frame = nullptr;
    QMdiSubWindow* first = nullptr;
    QMdiSubWindow* second = nullptr;
    QRect area;
};

TEST_F(ArrangeTest, TileHorizontallyStacksFullWidthWindows) {
    // The log is static and outlives SetUp, so entries made while the window was shown could let
    // the last check pass without Arrange.
    TestChild::log.clear();
    frame->Arrange(1);
    EXPECT_EQ(first->geometry(), QRect(0, 0, area.width(), area.height() / 2));
    EXPECT_EQ(second->geometry().top(), area.height() / 2);
    EXPECT_EQ(second->geometry().width(), area.width());
    // The second window takes the rounding remainder: at a height of 301 the first gets 150 and
    // the second covers rows 150 to 300, so no row stays empty.
    EXPECT_EQ(second->geometry().bottom(), area.bottom());
    EXPECT_FALSE(TestChild::log.empty()) << "a window resized by Arrange runs its resize handler";
}

TEST_F(ArrangeTest, TileVerticallyPutsWindowsSideBySide) {
    frame->Arrange(2);
    EXPECT_EQ(first->geometry(), QRect(0, 0, area.width() / 2, area.height()));
    EXPECT_EQ(second->geometry().left(), area.width() / 2);
    EXPECT_EQ(second->geometry().height(), area.height());
}

TEST_F(ArrangeTest, CascadeOffsetsTheWindows) {
    frame->Arrange(0);
    EXPECT_LT(first->geometry().top(), second->geometry().top());
    EXPECT_LT(first->geometry().left(), second->geometry().left());
}

TEST_F(ArrangeTest, CascadeKeepsTheSizesOfWindowsThatFit) {
    first->resize(200, 150);
    frame->Arrange(0);
    EXPECT_EQ(first->pos(), QPoint(0, 0));
    EXPECT_EQ(first->size(), QSize(200, 150));
    EXPECT_EQ(second->size(), QSize(120, 90));
    // Equal coordinates mean that the cascade steps by the same amount to the right and down.
    EXPECT_EQ(second->x(), second->y());
}

TEST_F(ArrangeTest, CascadeCutsBackAWindowLargerThanTheArea) {
    second->resize(area.width() + 300, area.height() + 200);
    frame->Arrange(0);
    EXPECT_TRUE(area.contains(second->geometry()));
    EXPECT_GT(second->height(), area.height() / 2);
}

TEST_F(ArrangeTest, AWindowReachingPastTheFrameCanBeScrolledTo) {
    QMdiArea* mdi = frame->mdiArea();
    // The window is 120 by 90, so it reaches 100 pixels past the right edge and 70 past the
    // bottom. The bars are checked after the pending events have run.
    second->move(area.width() - 20, area.height() - 20);
    QCoreApplication::processEvents();
    EXPECT_TRUE(mdi->verticalScrollBar()->isVisible());
    EXPECT_TRUE(mdi->horizontalScrollBar()->isVisible());
    frame->Arrange(1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(mdi->verticalScrollBar()->isVisible());
    EXPECT_FALSE(mdi->horizontalScrollBar()->isVisible());
    EXPECT_EQ(first->width(), area.width()) << "tiled to the whole area, not beside the bars";
    EXPECT_EQ(second->geometry().bottom(), area.bottom());
}

TEST_F(ArrangeTest, ArrangeIconsLinesUpMinimizedWindowsAlongTheBottom) {
    first->showMinimized();
    second->showMinimized();
    // The second window is put further left, yet the first must end at x 0, so the line-up does
    // not go by current position.
    first->move(40, 10);
    second->move(5, 60);
    frame->Arrange(3);
    EXPECT_EQ(first->geometry().bottom(), area.bottom());
    EXPECT_EQ(second->geometry().bottom(), area.bottom());
    EXPECT_EQ(first->x(), 0);
    EXPECT_EQ(second->x(), first->width());
}

TEST_F(ArrangeTest, AnUnknownCodeIsAnInvalidCall) {
    try {
        frame->Arrange(4);
        FAIL();
    } catch (const host::RuntimeError& e) {
        EXPECT_EQ(e.number(), host::RuntimeError::kInvalidProcedureCall);
    }
}

}  // namespace
}  // namespace hosttest
