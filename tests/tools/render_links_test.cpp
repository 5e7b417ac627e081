// quelmar-render's clicks on links of a field's HTML: an "asfunction:" link calls the movie's
// function (heard through --trace), a web link reaches the host's getURL (told on stderr), a
// click beside the links does neither.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "as_compiler.h"
#include "render_tool_run.h"
#include "timeline_tags.h"

namespace {

using namespace swf::testing;

constexpr int kPx = 20;

// Two fields of wide link text: a function link at y 10 to 40, a web link at y 50 to 80.
Bytes linkMovie() {
    MovieBuilder m;
    m.stage({0, 200 * kPx, 0, 100 * kPx}).background(255, 255, 255);
    addFrame(m, {actionTag(compileActions(R"(
        function hit(a) { trace("hit " + a); }
        createTextField("f", 1, 10, 10, 180, 30);
        f.html = true;
        f.htmlText = '<a href="asfunction:_root.hit,one">WWWWWW</a>';
        createTextField("w", 2, 10, 50, 180, 30);
        w.html = true;
        w.htmlText = '<a href="http://example.org/page" target="_blank">WWWWWW</a>';
        stop();
    )"))});
    return m.build();
}

TEST(RenderLinks, ClicksFollowTheLinkUnderThePointerOnly) {
    QTemporaryDir dir;
    const QString movie = dir.filePath("links.swf");
    {
        const Bytes bytes = linkMovie();
        QFile f(movie);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    }
    const ToolRun beside = runRenderTool(
        {movie, "--trace", "--frames", "1-3", "--click", "180,20@2", "--click", "180,60@3"});
    ASSERT_EQ(beside.exitCode, 0) << beside.err.toStdString();
    EXPECT_EQ(beside.out, "");
    EXPECT_FALSE(beside.err.contains("getURL:")) << beside.err.toStdString();

    const ToolRun on = runRenderTool(
        {movie, "--trace", "--frames", "1-3", "--click", "25,20@2", "--click", "25,60@3"});
    ASSERT_EQ(on.exitCode, 0) << on.err.toStdString();
    EXPECT_EQ(on.out, "hit one\n");
    EXPECT_TRUE(on.err.contains("getURL: http://example.org/page (target _blank)"))
        << on.err.toStdString();
}

}  // namespace
