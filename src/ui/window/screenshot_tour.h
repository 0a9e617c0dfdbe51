// A guided run of the window for the documentation: pictures added, Shadow switched on, a text
// watermark at the bottom right, the generation panel and the About box, each saved as a PNG
// picture of the window. The program runs it with --screenshot-tour (scripts/screenshots.sh).
//
// Each step runs from the event loop: the tour waits for renders, pictures being added and
// animations by timers and goes on when the window is idle, never by spinning the loop itself.
//
// Thread affinity: main thread.
#pragma once

#include <QString>
#include <QStringList>

class TkxMainWindow;

// Starts saving 00-start.png … 08-brush-designer.png into folder; when the last is saved, the
// event loop is ended (QCoreApplication::exit) with 0 when every picture was written, 1
// otherwise.
void StartScreenshotTour(TkxMainWindow& window, const QString& folder, const QStringList& pictures);
