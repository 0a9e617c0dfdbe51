// A guided run of the window for the documentation: pictures added, Shadow switched on, a text
// watermark at the bottom right, the generation panel and the About box, each saved as a PNG
// picture of the window. The program runs it with --screenshot-tour (scripts/screenshots.sh).
//
// Thread affinity: main thread; it processes events while it waits for renders.
#pragma once

#include <QString>
#include <QStringList>

class TfrmWatermark;

// Saves 01-pictures.png … 05-about.png into folder; 0 when every picture was written.
int RunScreenshotTour(TfrmWatermark& window, const QString& folder, const QStringList& pictures);
