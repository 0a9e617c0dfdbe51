// The crop window: a small tool window showing the selected picture (turned as it is rendered)
// with a selection rectangle whose position and size set the picture's crop rectangle. Both
// directions map through the size of the turned picture.
//
// Coordinate spaces: picture pixels of the turned, uncropped picture (CropRect); window units of
// the picture box, the picture fitted (shrink-only) and centred in the window's inner area.
//
// Thread affinity: main thread.
#pragma once

#include "processor.h"

class TPreviewView;

#include <QWidget>

class TfrmCrop : public QWidget {
    Q_OBJECT
public:
    explicit TfrmCrop(TkxProcessor& processor, QWidget* parent = nullptr);
    ~TfrmCrop() override;

    // Lays the window out for the selected entry and, with reload, loads its picture again
    // (after every preview render).
    void Refresh(bool reload);

signals:
    // The user moved or sized the selection: the entry's crop changed (the window restarts the
    // preview and shows it at 100 %).
    void CropChanged();
};

// The rotate buttons of the preview: turns the selected picture a quarter (−1 left, +1 right),
// reads its source again, restarts the preview and fits the turned picture.
void RotateSelectedPicture(TkxProcessor& processor, TPreviewView& view, int quarterTurns);
