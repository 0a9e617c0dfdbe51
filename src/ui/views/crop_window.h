// The crop window: a small tool window showing the selected picture (turned as it is rendered)
// with a selection rectangle whose position and size set the picture's crop rectangle. Both
// directions map through the size of the turned picture.
//
// Coordinate spaces:
// - picture pixels of the turned, uncropped picture (the processor's SourceBitmap, and the
//   entry's CropRect);
// - window units: the window's inner area is the window less margins of 30 left, 50 top, 30
//   right, and at the bottom the room of the hint and the "Reset" and "Apply" buttons; the
//   picture box is the turned picture fitted into it (shrinking only) and centred;
// - box units: the picture box's local coordinates, in which the selection lives. A picture
//   pixel x lies at x × (box width / picture width), y likewise with the heights, in both
//   directions, so that a selection drawn over the left half of the box is the left half of the
//   picture whatever the picture's size or angle.
//
// The window follows the processor by itself: every finished or failed preview render lays it
// out for the selected picture and, when it is shown, loads its picture (Refresh(true)).
//
// The crop applies as the selection moves; "Apply" (Enter, or Escape) closes the window and
// keeps it, "Reset" (Backspace) selects the whole picture again.
//
// The window opens beside the area given to PlaceBeside (the preview it changes), outside the
// main window where the screen has room, on the same screen, smaller if it must; only when the
// screen has no room beside the preview does it cover the least of it.
//
// What the caller (the window) must do:
// - "Crop" on the preview: PlaceBeside(the preview's and the window's screen rectangles), then
//   ToggleShown();
// - on CropChanged: processor.StartPreview(), then view.SetZoom(1.0) (the cropped picture is
//   shown at 100 %);
// - when the selected picture goes without another being selected (the list became empty):
//   Refresh(false), which empties the window (or hide it).
//
// Thread affinity: main thread.
#pragma once

#include "processor.h"
#include "types.h"

#include <QImage>
#include <QSizeF>
#include <QWidget>

#include <memory>
#include <optional>

class TkxPreviewView;
class TkxSelectionRect;

class TkxCropWindow : public QWidget {
    Q_OBJECT
public:
    explicit TkxCropWindow(TkxProcessor& processor, QWidget* parent = nullptr);
    ~TkxCropWindow() override;

    // Lays the window out for the selected entry and, with reload, loads its picture again
    // (after every preview render).
    void Refresh(bool reload);

    // The "Crop" button: with a picture selected, shows the window (switching the picture's
    // crop on and restarting the preview, whose end refreshes the window) or hides it (the crop
    // stays).
    void ToggleShown();

    // "Apply": closes the window; the crop stays as it is.
    void ApplyClick();
    // "Reset": the selection around the whole picture, as an uncropped picture (CropChanged).
    void ResetClick();

    // The area (global coordinates) the window must not cover when it is shown next, and a
    // larger one around it (the main window) it rather does not cover either.
    void PlaceBeside(const QRect& avoid, const QRect& rather = {});
    // Where a window of the given size (no smaller than minimum) goes on screen so that it does
    // not cover avoid: in the roomiest free strip beside, left of, below or above rather (when
    // one holds the minimum), else of avoid, as large as the strip lets it be up to size; when
    // no strip holds the minimum, at full size in the corner of the screen where it covers the
    // least of avoid.
    static QRect Placement(QSize size, QSize minimum, const QRect& avoid, const QRect& screen,
                           const QRect& rather = {});

    // The margins of the inner area; the bottom one is the room of the hint and the buttons.
    static constexpr int MarginLeft = 30;
    static constexpr int MarginTop = 50;
    static constexpr int MarginRight = 30;
    int MarginBottom() const;
    QRect Inner() const;

    // The picture box of a turned picture of the given size in an inner area.
    static QRect PictureBox(QSizeF picture, const QRect& inner);
    // Picture pixels to box units and back, through the sizes of the picture and the box.
    static QRectF CropToSelection(const TkxRect& crop, QSizeF picture, QSizeF box);
    static TkxRect SelectionToCrop(const QRectF& selection, QSizeF picture, QSizeF box);

    // The picture box in window units (empty while nothing is shown) and the selection over it.
    QRect PictureBoxGeometry() const;
    TkxSelectionRect* Selection() const { return FSelection; }

signals:
    // The user moved or sized the selection: the entry's crop changed (the window restarts the
    // preview and shows it at 100 %).
    void CropChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    class PictureFrame;

    // The size of the turned picture: the processor's source, else the entry's stored size
    // turned by its angle; empty when there is none.
    QSizeF TurnedSize() const;
    void Layout();
    void LoadPicture();
    void OnSelectionChanged(const QRectF& selection);

    TkxProcessor& FProcessor;
    PictureFrame* FBox = nullptr;
    TkxSelectionRect* FSelection = nullptr;
    QWidget* FControls = nullptr; // the hint and the buttons, below the picture
    std::optional<QRect> FAvoid;
    QRect FRather;
    std::weak_ptr<const TkxBitmap> FShownSource; // the source FBox's picture was made from
    QSize FShownSize;
    bool FPictureStale = true;
    bool FPlaced = false; // centred on the screen at its first showing
    bool FMoving = false;
    QPoint FMoveOffset;
};

// The rotate buttons of the preview: turns the selected picture a quarter (−1 left, +1 right),
// reads its source again, restarts the preview and fits the turned picture.
void RotateSelectedPicture(TkxProcessor& processor, TkxPreviewView& view, int quarterTurns);
