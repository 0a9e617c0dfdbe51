/*
 * Keeps the bitmap a canvas draws on and creates canvases through one process-wide factory
 * pointer, stored and loaded atomically.
 */
#include "canvas.h"

#include "bitmap.h"

#include <atomic>

TkxCanvas::TkxCanvas(TkxBitmap& bitmap)
    : FBitmap(bitmap)
{
}

TkxCanvas::~TkxCanvas() = default;

int TkxCanvas::Width() const
{
    return FBitmap.Width();
}

int TkxCanvas::Height() const
{
    return FBitmap.Height();
}

namespace {

std::unique_ptr<TkxCanvas> CreateQtCanvas(TkxBitmap& bitmap)
{
    return std::make_unique<TkxCanvasQt>(bitmap);
}

std::atomic<TkxCanvasFactory> gDefaultCanvas{&CreateQtCanvas};

} // namespace

void SetDefaultCanvasClass(TkxCanvasFactory factory)
{
    // A null factory restores the QPainter canvas, so CreateDefaultCanvas never calls through
    // null.
    gDefaultCanvas.store(factory ? factory : &CreateQtCanvas);
}

std::unique_ptr<TkxCanvas> CreateDefaultCanvas(TkxBitmap& bitmap)
{
    return gDefaultCanvas.load()(bitmap);
}
