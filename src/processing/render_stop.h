// The stop request of the render running on this thread, for the few loops inside an item that
// can run long (a tiled watermark of a one-pixel picture draws millions of copies): they ask
// between steps and end early, and the render ends as stopped at its next checkpoint, so a
// setting changed meanwhile starts its new preview at once.
//
// Thread affinity: each thread sees its own render's flag.
#pragma once

#include <atomic>

// True when the render on this thread was asked to stop; false outside a render.
bool RenderStopRequested();

// Makes stop the flag RenderStopRequested reads on this thread while the scope lives
// (RenderPicture opens one); scopes nest.
class TkxRenderStopScope {
public:
    explicit TkxRenderStopScope(const std::atomic<bool>& stop);
    ~TkxRenderStopScope();
    TkxRenderStopScope(const TkxRenderStopScope&) = delete;
    TkxRenderStopScope& operator=(const TkxRenderStopScope&) = delete;

private:
    const std::atomic<bool>* FPrevious;
};
