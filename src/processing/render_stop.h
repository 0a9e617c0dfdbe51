// The stop request and the warnings of the render running on this thread. The stop request is
// for the few loops inside an item that can run long (a tiled watermark of a one-pixel picture
// draws millions of copies): they ask between steps and end early, and the render ends as
// stopped at its next checkpoint, so a setting changed meanwhile starts its new preview at once.
//
// Thread affinity: each thread sees its own render's flag and warnings.
#pragma once

#include <QString>
#include <QStringList>

#include <atomic>

// True when the render on this thread was asked to stop; false outside a render.
bool RenderStopRequested();

// Something an item could not do as its settings say, though the render goes on (a mask that
// is not installed): the render on this thread reports it with its picture. Outside a render it
// goes nowhere.
void ReportRenderWarning(const QString& warning);

// Makes stop the flag RenderStopRequested reads on this thread, and warnings the list
// ReportRenderWarning adds to, while the scope lives (RenderPicture opens one); scopes nest.
class TkxRenderStopScope {
public:
    TkxRenderStopScope(const std::atomic<bool>& stop, QStringList& warnings);
    ~TkxRenderStopScope();
    TkxRenderStopScope(const TkxRenderStopScope&) = delete;
    TkxRenderStopScope& operator=(const TkxRenderStopScope&) = delete;

private:
    const std::atomic<bool>* FPrevious;
    QStringList* FPreviousWarnings;
};
