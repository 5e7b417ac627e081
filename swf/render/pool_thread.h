#pragma once

// Qt's raster engine splits each fill of more than a few dozen spans over Qt's global thread
// pool and waits for the pieces, unless it already runs on a thread of that pool. A picture of
// large shapes makes hundreds of such fills a frame, and waking and parking the pool's threads
// for each costs more than the split saves: on a frame of 300 large translucent shapes at
// 1600x1200, two thirds of the process's CPU went to pool threads and a third of all of it to
// the kernel's futex calls. Running the whole picture on one pool thread keeps every fill on
// that thread, for one hand-over per picture.

#include <functional>

namespace swf::render {

// Runs `work` on a free thread of Qt's global pool and waits for it; runs it right here when
// already on a pool thread or when none is free. An exception thrown by `work` comes out here.
void runOnPoolThread(const std::function<void()>& work);

}  // namespace swf::render
