// TkxPictureEditor: the watermark picture editor. The user chooses the picture of a picture
// watermark from a file or from the strip of ready-made pictures, views it at a scale, and may
// cut a rectangle out of it (crop mode).
//
// Coordinate spaces:
//   picture pixels  EditBitmap, (0, 0) … (W, H);
//   view units      the preview box inside the scroll box: a picture pixel (x, y) shows at
//                   (x × s, y × s), s being the scale of the track (0.1 … 3). The crop selection
//                   lives here and is rescaled with the picture when the scale changes, so that
//                   it keeps covering the same part of the picture.
// Scales and the selection are singles, as everywhere in the program's geometry, so that a
// selection set at one scale maps back onto exactly the picture pixels it was made from.
//
// Every picture put into the editor (when it opens, or chosen in it) is shown whole: shrunk to
// fit the view, a small one at 100 %. One editor is kept per main window and reused: crop mode
// with its selection and the enabled state of the controls last from one use to the next.
//
// Thread affinity: main thread. The dialog is modal.
#pragma once

#include "bitmap.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QRectF;
class QScrollArea;
class QWidget;
class TkxSelectionRect;
class TkxThumbnailStrip;
class TkxTrackBar;

// The crop selection in view units: position and size.
struct TkxSelection {
    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;
    friend bool operator==(const TkxSelection&, const TkxSelection&) = default;
};

class TkxPictureEditor : public QDialog {
    Q_OBJECT
public:
    // readyMadeFolder: the folder of the ready-made pictures shown in the strip (the program's
    // "imgs" folder when not given).
    explicit TkxPictureEditor(QWidget* parent = nullptr,
                              std::optional<QString> readyMadeFolder = std::nullopt);
    ~TkxPictureEditor() override;

    // Puts a copy of picture into the editor (a null picture: the empty 1 × 1 picture) and fits
    // it to the view (FitPicture; when the dialog is shown, if it is not yet). Neither crop mode
    // nor the enabled state of the controls changes.
    void LoadPicture(const TkxBitmap* picture);
    // Writes the result into picture: the part under the crop selection, pixel for pixel and
    // clipped to the picture, or the whole picture when crop mode is off (or the selection
    // covers no pixel of it). Nothing happens for a null picture.
    void CopyPictureTo(TkxBitmap* picture) const;
    // The result of the last use: null unless the dialog closed with OK.
    std::shared_ptr<const TkxBitmap> Result() const;

    // "Load..." after the file was chosen: decodes the file into the editor and fits it to the
    // view as LoadPicture does. When it cannot be
    // read, the editor's picture stays as it was and ReportError gets a message naming the file
    // and the reason. Either way the editing controls and "OK" are enabled. True on success.
    bool LoadPictureFile(const QString& fileName);
    // A ready-made picture from the strip, the same way.
    bool ChooseReadyMade(const QString& fileName);

    // The scale of the view, clamped to 0.1 … 3; the label, the view and a crop selection follow.
    void SetScale(float scale);
    float Scale() const;
    // "Fit": the scale at which the whole picture fits the scroll box, enlarging up to 3 times.
    void FitClick();
    // The whole picture in view: the scale at which it fits, never above 100 %.
    void FitPicture();
    // "1:1".
    void OriginalClick() { SetScale(1); }
    // "Crop" / "Full": switches crop mode; on, it fits the picture and selects its middle 80 %.
    void CropClick();
    // "Clear": closes with OK and an empty picture: the watermark no longer shows one.
    void ClearClick();

    bool CropMode() const { return FCrop.has_value(); }
    std::optional<TkxSelection> CropSelection() const { return FCrop; }
    // Sets the selection (view units) as given; ignored while crop mode is off. The control
    // shows it kept inside the picture (the user cannot drag it further), and the copy is
    // clipped to the picture whatever it holds.
    void SetCropSelection(const TkxSelection& selection);

    const TkxBitmap& EditBitmap() const { return FEditBitmap; }

    // Shows a load failure; a warning message box unless replaced (the tests replace it).
    std::function<void(const QString& message)> ReportError;

    QPushButton* LoadButton() const { return FLoad; }
    QPushButton* OkButton() const { return FOk; }
    QPushButton* CancelButton() const { return FCancel; }
    QPushButton* ClearButton() const { return FClear; }
    QPushButton* CropButton() const { return FCropButton; }
    QPushButton* FitButton() const { return FFit; }
    QPushButton* OriginalButton() const { return FOriginal; }
    QWidget* EditControl() const { return FEditControl; }
    QLabel* ScaleLabel() const { return FScaleLabel; }
    TkxTrackBar* ScaleTrack() const { return FScaleTrack; }
    QScrollArea* ScrollBox() const { return FScrollBox; }
    QWidget* Preview() const;
    TkxThumbnailStrip* ImgList() const { return FImgList; }
    TkxSelectionRect* CropSelectionWidget() const { return FCropWidget; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class PreviewBox;

    QWidget* BuildButtonColumn();
    void BuildEditGroup();
    void BuildReadyMadeStrip(const QString& folder);
    void LoadClick();
    void FitPictureWhenShown();
    void ScaleChanged();
    void PictureChanged();
    void EnableEditing();
    void ShowCropSelection();
    void CropWidgetChanged(const QRectF& selection);

    TkxBitmap FEditBitmap;
    float FPrevScale = 1.0f;
    bool FFitPending = false;
    std::optional<TkxSelection> FCrop;
    QString FLastFolder;

    QPushButton* FLoad = nullptr;
    QPushButton* FOk = nullptr;
    QPushButton* FCancel = nullptr;
    QWidget* FEditControl = nullptr;
    QPushButton* FClear = nullptr;
    QPushButton* FCropButton = nullptr;
    QLabel* FScaleLabel = nullptr;
    TkxTrackBar* FScaleTrack = nullptr;
    QPushButton* FFit = nullptr;
    QPushButton* FOriginal = nullptr;
    QScrollArea* FScrollBox = nullptr;
    PreviewBox* FPreview = nullptr;
    TkxThumbnailStrip* FImgList = nullptr;
    TkxSelectionRect* FCropWidget = nullptr;
};
