// The preview: the processor's WorkBitmap on a checkerboard, at a zoom the user sets with the
// wheel ("Fit", "1:1"), moved by dragging ("Center" and a double click put it back), drawn fast
// while the user interacts and smoothly half a second later. Only the checkerboard shows while a
// render job runs. The view never changes the picture or a setting.
//
// The view is a bar of buttons ("Crop", the two turns, "Fit", "1:1", "Center" and the scale
// label) above the picture layer (Layer(), "imageLayer"), a widget of its own that the picture is
// drawn in: whatever the picture's shape and zoom, nothing of it reaches the bar. The wheel zooms
// anywhere over the view.
//
// Coordinate spaces:
// - picture pixels: WorkBitmap, (0, 0) to (W, H);
// - view units: the picture layer's logical coordinates. The picture box R is (0, 0, W × Zoom,
//   H × Zoom) centred in the layer (offsets rounded half to even) and moved by PanOffset (view
//   units). The picture itself is drawn into R less 5 units on every side, on the checkerboard;
// - device pixels: view units × devicePixelRatio. The picture is scaled for device pixels, so
//   on a HiDPI screen "1:1" shows every picture pixel.
//
// Fitting shows the whole picture in the layer: a picture larger than the layer is shrunk into
// it, a smaller one is shown at 100 % (never enlarged; the user may zoom in).
//
// The view follows the processor by itself: PreviewStarted (only the checkerboard from now on),
// PreviewReady(reloaded) (a newly read picture is fitted into the layer, then laid out),
// PreviewFailed (a message naming the file and the reason instead of a picture).
//
// What the caller (the window) must do: on selecting a picture, SetPanOffset({}) and
// FitOnNextLayout() before processor.Select; after processor.Forget (the selected picture went),
// update() so that the view clears; on a change of the Resize style, SetZoom(1.0) before the
// restart. Rotation goes through RotateSelectedPicture (crop_window.h).
//
// Thread affinity: main thread.
#pragma once

#include "processor.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QTimer>
#include <QWidget>

class QLabel;
class QToolButton;
class PreviewLayer;

class TkxPreviewView : public QWidget {
    Q_OBJECT
public:
    explicit TkxPreviewView(TkxProcessor& processor, QWidget* parent = nullptr);
    ~TkxPreviewView() override;

    // The zoom stays within these when the user changes it with the wheel.
    static constexpr float MinZoom = 0.01f;
    static constexpr float MaxZoom = 3.0f;
    // The interval after the last fast paint at which the picture is drawn smoothly.
    static constexpr int SmoothDelayMs = 500;

    float Zoom() const { return FZoom; }
    void SetZoom(float zoom); // lays out anew
    QPointF PanOffset() const { return FPanOffset; }
    void SetPanOffset(QPointF offset); // lays out anew
    // The next layout that has the picture it is meant for fits it (as Fit does).
    void FitOnNextLayout() { FFitPending = true; }
    // Places the picture for the current zoom and pan and updates the scale label.
    void LayoutPreview();

    // The buttons along the top. Fit fits the picture whatever the zoom and puts it back in the
    // middle.
    void Fit();
    void OriginalSize();
    void Center();

    // The widget the picture is drawn in, below the bar; it takes the mouse.
    QWidget* Layer() const;
    // The picture box R in view units (the picture is drawn 5 units inside it).
    QRectF PictureRect() const { return FPictureRect; }
    // The scale label: the zoom in percent, e.g. "20%".
    QString ScaleText() const;
    // The next paint draws with smooth interpolation.
    bool HighQuality() const { return FHighQuality; }
    bool Dragging() const { return FDragging; }
    // What the view says while no picture is selected (below the middle, where the window's drop
    // target leaves room).
    void SetPlaceholder(const QString& text);
    const QString& Placeholder() const { return FPlaceholder; }

signals:
    void CropClicked();
    void RotateLeftClicked();
    void RotateRightClicked();

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    friend class PreviewLayer;
    // The layer's events.
    void PaintLayer(QPaintEvent* event);
    void LayerResized();
    void LayerMousePress(QMouseEvent* event);
    void LayerMouseDoubleClick(QMouseEvent* event);
    void LayerMouseMove(QMouseEvent* event);
    void LayerMouseRelease(QMouseEvent* event);

    bool HasPicture() const { return FProcessor.Selected() != nullptr; }
    // The zoom at which the picture fits into the layer, at most 1.
    float FitZoom() const;
    void BeginDrag(QPointF viewPos, bool doubleClick);
    void OnPreviewStarted();
    void OnPreviewReady(bool reloaded);
    void OnPreviewFailed();
    void OnSmoothTimer();
    void DrawPicture(QPainter& painter, const QRectF& target, const QRectF& visible);
    void DrawFailure(QPainter& painter);
    void DrawPlaceholder(QPainter& painter);

    TkxProcessor& FProcessor;
    PreviewLayer* FLayer = nullptr;
    float FZoom = 1.0f;
    QPointF FPanOffset;
    bool FFitPending = true;
    bool FDragging = false;
    QPointF FDragStart; // inside the picture box, where the drag began
    bool FHighQuality = false;
    QRectF FPictureRect;
    QTimer FSmoothTimer;
    QLabel* FScaleLabel = nullptr;
    QBrush FCheckerBrush;
    QString FPlaceholder;

    // A strongly reduced picture drawn smoothly is averaged over its pixels once, at the size it
    // is drawn in device pixels, and kept while neither the picture nor that size changes.
    quint64 FGeneration = 0; // counts the pictures the processor handed over
    quint64 FCacheGeneration = ~quint64(0);
    const void* FCacheBits = nullptr;
    QImage FSmoothCache;
};
