// The brush designer: the modal form TkxBrushDesigner on which the user edits a brush (a
// solid colour, a gradient or a texture picture), and TkxBrushDialog, which runs the form on a
// brush of its own so that the caller's brush changes only when the user confirms.
//
// The form edits the brush it is given (SetEditedBrush) directly, as each control changes;
// its controls carry object names after their roles (brushTabControl, textSolidR, gradEditor,
// gradAngle, tileModeList, btnOK …), by which tests find them. The handlers are public so that
// a test can drive the form without a modal loop.
//
// Thread affinity: main thread.
#pragma once

#include "brush.h"
#include "settings_panels.h"
#include "status.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TkxAngleDial;
class TkxColorSquare;
class TkxGradientStrip;
class TkxHueStrip;
class TkxNumberBox;
class TkxDesignPicture;
class TkxDesignSwatch;

// The gradient direction of a dial angle (degrees, counter-clockwise from the right): start
// and stop points as fractions of the filled rectangle, reaching the corners at 45°.
void GradientDirection(float degrees, TkxPoint& start, TkxPoint& stop);
// The dial angle of a gradient's direction in (−180, 180]; false (angle unchanged) for a
// vertical direction, whose angle the dial keeps.
bool GradientAngle(const TkxGradient& gradient, float& degrees);

class TkxBrushDesigner : public QDialog {
    Q_OBJECT
public:
    explicit TkxBrushDesigner(QWidget* parent = nullptr);

    // The tabs offered (kxKindSolid, kxKindGradient, kxKindBitmap); none at all offers solid.
    void SetShowStyles(TkxBrushKinds kinds);
    // Loads brush into the form and edits it from now on; it must outlive the form's use.
    void SetEditedBrush(TkxBrush* brush);
    TkxBrush* EditedBrush() const { return FEditedBrush; }

    // Loads a texture picture for the brush; failed with a reason naming the file when the file
    // cannot be read (the brush keeps its picture).
    TkxStatus LoadBitmapFile(const QString& fileName);

    // The handlers of the controls.
    void BrushTabChange(int index);
    void SolidQuadChange();
    void TextSolidRChange();
    void TextSolidHexChange();
    void GradientEditorChange();
    void GradientQuadChange();
    void TextGradientRChange();
    void TextGradientHexChange();
    void GradientKindChange(int index);
    void GradientAngleChange();
    void SelectBitmapClick();
    void TileModeChange(int index);

private:
    struct ColorControls {
        TkxColorSquare* Quad = nullptr;
        TkxHueStrip* Picker = nullptr;
        TkxDesignSwatch* ColorRect = nullptr;
        TkxNumberBox* R = nullptr;
        TkxNumberBox* G = nullptr;
        TkxNumberBox* B = nullptr;
        TkxNumberBox* A = nullptr;
        QLineEdit* Hex = nullptr;
    };
    QWidget* BuildColorControls(const QString& prefix, ColorControls& controls);
    QWidget* BuildSolidTab();
    QWidget* BuildGradientTab();
    QWidget* BuildBitmapTab();
    // Shows color in the boxes, the text box and the swatch; with moveSquare also in the
    // square and the hue strip.
    static void ShowColor(ColorControls& controls, TkxColor color, bool moveSquare);
    static TkxColor BoxesColor(const ColorControls& controls);
    // The colour read from a text box; false (the box shows shown again) when the text is
    // not a colour.
    static bool ReadHex(QLineEdit* box, TkxColor shown, TkxColor& color);
    void ShowGradPoint();
    void TakeGradient();
    void UpdatePreview();

    TkxBrush* FEditedBrush = nullptr;
    QTabWidget* brushTabControl = nullptr;
    ColorControls FSolid;
    ColorControls FGrad;
    TkxGradientStrip* gradEditor = nullptr;
    QComboBox* gradKind = nullptr;
    TkxAngleDial* gradAngle = nullptr;
    QPushButton* btnSelectBitmap = nullptr;
    QComboBox* tileModeList = nullptr;
    TkxDesignPicture* bitmapImage = nullptr;
    TkxDesignSwatch* brushPreview = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QString FLastFolder;
};

// Runs the brush designer on a brush of its own.
class TkxBrushDialog {
public:
    // Which tabs the form offers.
    TkxBrushKinds ShowStyles = kxKindSolid | kxKindGradient | kxKindBitmap;
    // The brush being edited.
    TkxBrush Brush{kxBrushSolid, 0xFF808080};

    // How the form is shown: QDialog::exec by default; tests pass their own.
    using RunForm = std::function<int(TkxBrushDesigner& form)>;

    // Shows the form for Brush; true when the user confirmed.
    bool Execute(QWidget* parent, const RunForm& run = {});
};

// ShowBrushDialog with the form run by run (see TkxBrushDialog::Execute).
bool ShowBrushDialog(QWidget* parent, TkxBrush& brush, TkxBrushKinds kinds,
                     const TkxBrushDialog::RunForm& run);
