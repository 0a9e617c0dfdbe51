// The preview: the processor's WorkBitmap on a checkerboard, at a zoom the user sets with the
// wheel ("Fit", "1:1"), moved by dragging ("Center" and a double click put it back), drawn fast
// while the user interacts and smoothly half a second later. Only the checkerboard shows while a
// render job runs. The view never changes the picture or a setting.
//
// Coordinate spaces: picture pixels (WorkBitmap); view units = picture pixels × Zoom, the
// picture's rectangle centred in the view and moved by PanOffset (view units).
//
// Thread affinity: main thread.
#pragma once

#include "processor.h"

#include <QPointF>
#include <QWidget>

class TPreviewView : public QWidget {
    Q_OBJECT
public:
    explicit TPreviewView(TkxProcessor& processor, QWidget* parent = nullptr);
    ~TPreviewView() override;

    float Zoom() const;
    void SetZoom(float zoom); // lays out anew
    QPointF PanOffset() const;
    void SetPanOffset(QPointF offset);
    // The next layout fits a new picture into the view (shrinking only).
    void FitOnNextLayout();
    // Places the picture for the current zoom and pan and updates the scale label.
    void LayoutPreview();

    // The buttons along the top.
    void Fit();
    void OriginalSize();
    void Center();

signals:
    void CropClicked();
    void RotateLeftClicked();
    void RotateRightClicked();
};
