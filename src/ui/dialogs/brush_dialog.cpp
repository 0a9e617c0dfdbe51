/*
 * Builds a brush designer dialog with Solid, Gradient and Texture tabs that edits a TkxBrush
 * through a pointer, along with helpers that turn a gradient angle into start and stop points and
 * back. SetEditedBrush loads the brush into every control while FEditedBrush is null, so the
 * handlers those loads fire do nothing, and then sets the pointer and applies the current tab's
 * style. After that, each handler writes one change into the brush: the solid colour, the selected
 * gradient point, the gradient kind, the angle, the texture or the wrap mode. It shows the change
 * in the square, hue strip, channel boxes and hex box through ShowColor, and repaints the preview
 * swatch. ShowBrushDialog runs the form on a copy and assigns the result back to the caller's
 * brush only when the form is accepted.
 */
#include "brush_dialog.h"

#include "angle_dial.h"
#include "checkerboard.h"
#include "color.h"
#include "color_button.h"
#include "color_square.h"
#include "dialogs.h"
#include "filter.h"
#include "gradient_strip.h"
#include "hue_strip.h"
#include "number_box.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

// A swatch of a brush over a checkerboard: the colour of a square, or the whole brush.
class TkxDesignSwatch : public QWidget {
public:
    explicit TkxDesignSwatch(QWidget* parent = nullptr)
        : QWidget(parent)
    {
    }
    void SetBrush(const TkxBrush& brush)
    {
        FBrush = brush;
        update();
    }
    // Turns the swatch into a solid brush of one colour, for showing the colour being edited on
    // its own.
    void SetColor(TkxColor color)
    {
        FBrush.Style = kxBrushSolid;
        FBrush.Color = color;
        update();
    }
    const TkxBrush& Brush() const { return FBrush; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        PaintBrushSwatch(p, QRectF(rect()).adjusted(1, 1, -1, -1), FBrush, 3);
    }

private:
    TkxBrush FBrush;
};

// The texture picture, fitted into the box (never enlarged) over a checkerboard, with its size.
class TkxDesignPicture : public QWidget {
public:
    explicit TkxDesignPicture(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        // Expanding, so the texture area takes the tab's spare room.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    void SetPicture(std::shared_ptr<const TkxBitmap> picture)
    {
        FPicture = std::move(picture);
        update();
    }
    QSize sizeHint() const override { return {200, 150}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QPalette& pal = palette();
        // A band of one text line plus 4 is kept below the box for the size caption.
        const int text = fontMetrics().height() + 4;
        const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1 - text);
        p.setPen(pal.color(QPalette::Mid));
        p.setBrush(pal.color(QPalette::Base));
        // The outline is drawn half a unit outside the area, so the 1-wide line falls on whole
        // pixels around it.
        p.drawRect(area.adjusted(-0.5, -0.5, 0.5, 0.5));
        if (!FPicture)
            return;
        const QImage& image = FPicture->Image();
        // ratio is the shrink factor and is at least 1, so the picture is never enlarged; the 8
        // leaves 4 units on each side. Example: 800 × 300 in a 208 × 158 area gives max(1, 4, 2) =
        // 4, so 200 × 75.
        const qreal ratio = std::max({1.0, image.width() / std::max(1.0, area.width() - 8),
                                      image.height() / std::max(1.0, area.height() - 8)});
        QRectF target(0, 0, image.width() / ratio, image.height() / ratio);
        target.moveCenter(area.center());
        // The checkerboard lies only under the picture and shows through its transparent pixels.
        PaintCheckerboard(p, target, 6);
        // Smoothing is used only when shrinking; at 1:1 the pixels are drawn as they are.
        p.setRenderHint(QPainter::SmoothPixmapTransform, ratio > 1);
        p.drawImage(target, image);
        p.setPen(pal.color(QPalette::WindowText));
        // The caption gives the picture's own size in pixels, not its shown size.
        p.drawText(QRectF(0, area.bottom() + 2, width(), text), Qt::AlignCenter,
                   QStringLiteral("%1 × %2").arg(image.width()).arg(image.height()));
    }

private:
    std::shared_ptr<const TkxBitmap> FPicture;
};

namespace {

// A channel box (0 … 255) whose page keys step by 5.
class TkxChannelBox : public TkxNumberBox {
public:
    explicit TkxChannelBox(QWidget* parent)
        : TkxNumberBox(parent)
    {
        SetDecimals(0);
        SetRange(0, 255);
        SetStep(1);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // The two page keys are handled and accepted here, so the number box's own handler never
        // sees them.
        if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
            stepBy(event->key() == Qt::Key_PageUp ? 5 : -5);
            event->accept();
            return;
        }
        TkxNumberBox::keyPressEvent(event);
    }
};

// These follow the order in which the constructor adds the tabs; StyleOfTab, TabOfStyle and
// SetShowStyles' shown[] all index by them.
constexpr int kTabSolid = 0;
constexpr int kTabGradient = 1;
constexpr int kTabBitmap = 2;

// Any index without a tab of its own gives a solid brush.
TkxBrushStyle StyleOfTab(int index)
{
    switch (index) {
    case kTabGradient:
        return kxBrushGradient;
    case kTabBitmap:
        return kxBrushBitmap;
    default:
        return kxBrushSolid;
    }
}

// A style without a tab gives −1, which SetEditedBrush takes as a request for the first tab
// offered.
int TabOfStyle(TkxBrushStyle style)
{
    switch (style) {
    case kxBrushSolid:
        return kTabSolid;
    case kxBrushGradient:
        return kTabGradient;
    case kxBrushBitmap:
        return kTabBitmap;
    default:
        return -1;
    }
}

double Radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

// Into (−180, 180].
float WrapAngle(double degrees)
{
    // fmod keeps the sign of degrees, so the result is in (−360, 360), and one correction is
    // enough: 270 → −90, −180 → 180, 540 → 180.
    double a = std::fmod(degrees, 360.0);
    if (a <= -180)
        a += 360;
    else if (a > 180)
        a -= 360;
    return float(a);
}

} // namespace

// The points lie in the unit square around (0.5, 0.5). y grows downward, so a positive angle
// points up. 0° gives (0, 0.5) → (1, 0.5); −90° gives (0.5, 0) → (0.5, 1).
void GradientDirection(float degrees, TkxPoint& start, TkxPoint& stop)
{
    const double a = Radians(degrees);
    const double c = std::cos(a);
    const double s = std::sin(a);
    // Stretching the half-length by 1/|cos| (or 1/|sin|) up to √2 takes a diagonal direction
    // to the corners of the rectangle instead of stopping inside it.
    const auto stretch = [](double v) {
        if (v == 0)
            return 1.0;
        const double k = std::abs(1 / v);
        // At 45° both factors are about 1.4142, which passes, so k ≈ 0.707 and the points are the
        // corners (0, 1) and (1, 0). Near 90° the cosine is tiny but not 0, its factor is huge and
        // dropped, and the sine's factor of 1 decides.
        return k >= 1 && k <= 1.42 ? k : 1.0;
    };
    const double k = 0.5 * std::max(stretch(c), stretch(s));
    start = {float(0.5 - k * c), float(0.5 + k * s)};
    stop = {float(0.5 + k * c), float(0.5 - k * s)};
}

// The inverse of GradientDirection. It returns false for a vertical gradient (dx 0) and leaves
// degrees untouched: −90° gives start and stop at the same x.
bool GradientAngle(const TkxGradient& gradient, float& degrees)
{
    const double dx = double(gradient.StopPosition.X) - gradient.StartPosition.X;
    const double dy = double(gradient.StopPosition.Y) - gradient.StartPosition.Y;
    if (dx == 0)
        return false;
    // Example: (0, 1) → (1, 0) gives dx 1, dy −1, so −atan(−1) = 45°.
    double a = -std::atan(dy / dx) * 180.0 / std::numbers::pi;
    // atan covers only (−90, 90). A gradient pointing left takes the other half: dx −1, dy 0 gives
    // −180, which WrapAngle makes 180.
    if (dx < 0)
        a -= 180;
    degrees = WrapAngle(a);
    return true;
}

TkxBrushDesigner::TkxBrushDesigner(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Brush Designer"));
    setObjectName(QStringLiteral("TkxBrushDesigner"));

    brushTabControl = new QTabWidget(this);
    brushTabControl->setObjectName(QStringLiteral("brushTabControl"));
    brushTabControl->addTab(BuildSolidTab(), tr("Solid"));
    brushTabControl->addTab(BuildGradientTab(), tr("Gradient"));
    brushTabControl->addTab(BuildBitmapTab(), tr("Texture"));

    brushPreview = new TkxDesignSwatch(this);
    brushPreview->setObjectName(QStringLiteral("brushPreview"));
    brushPreview->setFixedSize(96, 30);
    brushPreview->setToolTip(tr("The brush as it paints"));

    btnOK = new QPushButton(tr("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(tr("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Enter confirms what was typed in a box; it must not close the form under the user.
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(brushPreview);
    bottom->addStretch(1);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(brushTabControl, 1);
    layout->addLayout(bottom);

    // Connected after the tabs exist; with FEditedBrush still null, the tab changes made while
    // loading do nothing anyway.
    connect(brushTabControl, &QTabWidget::currentChanged, this, &TkxBrushDesigner::BrushTabChange);
    setMinimumSize(350, 380);
}

// Fills the pointers in controls. The prefix names the square, strip, swatch and column; the boxes
// and hex box are named "textSolid…" for the prefix "solid" and "textGrad…" for any other.
QWidget* TkxBrushDesigner::BuildColorControls(const QString& prefix, ColorControls& controls)
{
    auto* area = new QWidget;
    controls.Quad = new TkxColorSquare(area);
    controls.Quad->setObjectName(prefix + QStringLiteral("Quad"));
    controls.Picker = new TkxHueStrip(area);
    controls.Picker->setObjectName(prefix + QStringLiteral("Picker"));
    controls.ColorRect = new TkxDesignSwatch(area);
    controls.ColorRect->setObjectName(prefix + QStringLiteral("ColorRect"));
    controls.ColorRect->setFixedHeight(22);

    auto* column = new QWidget(area);
    column->setObjectName(prefix + QStringLiteral("Cont"));
    auto* boxes = new QGridLayout(column);
    boxes->setContentsMargins(0, 0, 0, 0);
    boxes->setVerticalSpacing(4);
    const QString text = prefix == QStringLiteral("solid") ? QStringLiteral("textSolid")
                                                           : QStringLiteral("textGrad");
    const struct {
        const char* Caption;
        TkxNumberBox** Box;
    } channels[] = {{"R", &controls.R}, {"G", &controls.G}, {"B", &controls.B}, {"A", &controls.A}};
    int row = 0;
    for (const auto& channel : channels) {
        auto* box = new TkxChannelBox(column);
        box->setObjectName(text + QLatin1String(channel.Caption));
        auto* label = new QLabel(QLatin1String(channel.Caption), column);
        label->setBuddy(box);
        boxes->addWidget(label, row, 0);
        boxes->addWidget(box, row, 1);
        *channel.Box = box;
        ++row;
    }
    controls.Hex = new QLineEdit(column);
    controls.Hex->setObjectName(text + QStringLiteral("Hex"));
    controls.Hex->setToolTip(tr("#AARRGGBB or a colour name"));
    const int hexWidth =
        controls.Hex->fontMetrics().horizontalAdvance(QStringLiteral("#DDDDDDDD")) + 16;
    controls.Hex->setFixedWidth(hexWidth);
    boxes->addWidget(controls.Hex, row++, 0, 1, 2);
    // The empty stretch row below keeps the boxes at the top of the column.
    boxes->setRowStretch(row, 1);

    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->addWidget(controls.Quad, 0, 0);
    grid->addWidget(controls.Picker, 0, 1);
    // The column spans both rows, beside the square and strip and beside the swatch below them.
    grid->addWidget(column, 0, 2, 2, 1);
    grid->addWidget(controls.ColorRect, 1, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(0, 1);

    // Choosing a hue sets the square's hue, and so the colour.
    connect(controls.Picker, &TkxHueStrip::HueEdited, this,
            [&controls](float hue) { controls.Quad->SetHue(hue); });
    return area;
}

QWidget* TkxBrushDesigner::BuildSolidTab()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("panelSolid"));
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(BuildColorControls(QStringLiteral("solid"), FSolid), 1);

    connect(FSolid.Picker, &TkxHueStrip::HueEdited, this, &TkxBrushDesigner::SolidQuadChange);
    connect(FSolid.Quad, &TkxColorSquare::ColorEdited, this, &TkxBrushDesigner::SolidQuadChange);
    for (TkxNumberBox* box : {FSolid.R, FSolid.G, FSolid.B, FSolid.A})
        connect(box, &TkxNumberBox::ValueEdited, this, &TkxBrushDesigner::TextSolidRChange);
    connect(FSolid.Hex, &QLineEdit::editingFinished, this, &TkxBrushDesigner::TextSolidHexChange);
    return panel;
}

QWidget* TkxBrushDesigner::BuildGradientTab()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("panelGradient"));
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(BuildColorControls(QStringLiteral("grad"), FGrad), 1);

    gradEditor = new TkxGradientStrip(panel);
    gradEditor->setObjectName(QStringLiteral("gradEditor"));
    gradEditor->setToolTip(tr("Click to add a point, drag to move it, drag it away or press "
                              "Delete to remove it"));
    layout->addWidget(gradEditor);

    gradKind = new QComboBox(panel);
    gradKind->setObjectName(QStringLiteral("gradKind"));
    gradKind->addItems({tr("Linear"), tr("Radial")});
    gradAngle = new TkxAngleDial(panel);
    gradAngle->setObjectName(QStringLiteral("gradAngle"));
    gradAngle->SetStep(5);
    // This is the angle shown until a brush is loaded; it stays when the loaded gradient is
    // vertical.
    gradAngle->SetValue(-90);
    // Hidden for a radial gradient without the row jumping.
    QSizePolicy keep = gradAngle->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    gradAngle->setSizePolicy(keep);
    auto* row = new QHBoxLayout;
    // Aligned to the top, so the combo box does not stretch to the dial's height.
    row->addWidget(gradKind, 0, Qt::AlignTop);
    row->addStretch(1);
    row->addWidget(gradAngle);
    layout->addLayout(row);

    connect(FGrad.Picker, &TkxHueStrip::HueEdited, this, &TkxBrushDesigner::GradientQuadChange);
    connect(FGrad.Quad, &TkxColorSquare::ColorEdited, this, &TkxBrushDesigner::GradientQuadChange);
    for (TkxNumberBox* box : {FGrad.R, FGrad.G, FGrad.B, FGrad.A})
        connect(box, &TkxNumberBox::ValueEdited, this, &TkxBrushDesigner::TextGradientRChange);
    connect(FGrad.Hex, &QLineEdit::editingFinished, this, &TkxBrushDesigner::TextGradientHexChange);
    connect(gradEditor, &TkxGradientStrip::GradientEdited, this,
            &TkxBrushDesigner::GradientEditorChange);
    connect(gradEditor, &TkxGradientStrip::SelectionChanged, this,
            &TkxBrushDesigner::ShowGradPoint);
    // activated fires only on the user's choice, not on SetEditedBrush's setCurrentIndex.
    connect(gradKind, &QComboBox::activated, this, &TkxBrushDesigner::GradientKindChange);
    connect(gradAngle, &TkxAngleDial::ValueEdited, this, &TkxBrushDesigner::GradientAngleChange);
    return panel;
}

QWidget* TkxBrushDesigner::BuildBitmapTab()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("panelBitmap"));
    btnSelectBitmap = new QPushButton(tr("Select..."), panel);
    btnSelectBitmap->setObjectName(QStringLiteral("btnSelectBitmap"));
    btnSelectBitmap->setAutoDefault(false);
    tileModeList = new QComboBox(panel);
    tileModeList->setObjectName(QStringLiteral("tileModeList"));
    // The wrap modes in the order of TkxWrapMode (the index is the mode); look files keep their
    // identifiers, the list says what each does.
    //: How a texture fills a shape: the picture repeated.
    tileModeList->addItem(tr("Tile"));
    tileModeList->setItemData(kxWrapTile, tr("The picture repeated, side by side"),
                              Qt::ToolTipRole);
    //: How a texture fills a shape: repeated, every other copy mirrored left to right.
    tileModeList->addItem(tr("Tile, mirrored"));
    tileModeList->setItemData(kxWrapTileOriginal,
                              tr("The picture repeated, every other copy mirrored left to right"),
                              Qt::ToolTipRole);
    //: How a texture fills a shape: one copy stretched over it.
    tileModeList->addItem(tr("Stretch"));
    tileModeList->setItemData(
        kxWrapTileStretch, tr("One copy of the picture stretched over the shape"), Qt::ToolTipRole);
    auto* tileLabel = new QLabel(tr("TileMode"), panel);
    tileLabel->setBuddy(tileModeList);
    bitmapImage = new TkxDesignPicture(panel);
    bitmapImage->setObjectName(QStringLiteral("bitmapImage"));

    auto* row = new QHBoxLayout;
    row->addWidget(btnSelectBitmap);
    row->addStretch(1);
    row->addWidget(tileLabel);
    row->addWidget(tileModeList);
    auto* layout = new QVBoxLayout(panel);
    layout->addLayout(row);
    layout->addWidget(bitmapImage, 1);

    connect(btnSelectBitmap, &QPushButton::clicked, this, &TkxBrushDesigner::SelectBitmapClick);
    connect(tileModeList, &QComboBox::activated, this, &TkxBrushDesigner::TileModeChange);
    return panel;
}

void TkxBrushDesigner::SetShowStyles(TkxBrushKinds kinds)
{
    // With no known kind, only the solid tab is offered, so at least one tab is always visible.
    if ((kinds & (kxKindSolid | kxKindGradient | kxKindBitmap)) == 0)
        kinds = kxKindSolid;
    const bool shown[] = {bool(kinds & kxKindSolid), bool(kinds & kxKindGradient),
                          bool(kinds & kxKindBitmap)};
    for (int tab : {kTabSolid, kTabGradient, kTabBitmap}) {
        // shown[] is indexed by tab, which works because the tab constants are 0, 1 and 2.
        brushTabControl->setTabVisible(tab, shown[tab]);
        // A page that is not offered does not size the form (the gradient page is the
        // tallest; a solid-only form needs less room).
        const auto policy = shown[tab] ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        brushTabControl->widget(tab)->setSizePolicy(policy, policy);
    }
}

void TkxBrushDesigner::SetEditedBrush(TkxBrush* brush)
{
    // The handlers do nothing while the brush is loaded into the controls.
    FEditedBrush = nullptr;
    if (!brush)
        return;

    // moveSquare is true, so the square and hue strip follow the loaded colour.
    ShowColor(FSolid, brush->Color, true);

    gradEditor->SetGradient(brush->Gradient);
    // The first point is selected so the gradient's colour controls have a point to show.
    gradEditor->SetSelected(0);
    ShowGradPoint();
    gradKind->setCurrentIndex(brush->Gradient.Style == kxRadialGradient ? 1 : 0);
    // Starting from the dial's own value means a failed GradientAngle leaves the dial unchanged.
    float angle = gradAngle->Value();
    if (GradientAngle(brush->Gradient, angle))
        gradAngle->SetValue(angle);
    gradAngle->setVisible(brush->Gradient.Style == kxLinearGradient);

    bitmapImage->SetPicture(brush->Bitmap.Bitmap);
    // A wrap mode outside the three list items shows as the nearest of them.
    tileModeList->setCurrentIndex(std::clamp(int(brush->Bitmap.WrapMode), 0, 2));

    // The tab of the brush's style; a style the caller does not offer (or one without a tab)
    // shows the first tab offered, and the brush takes that tab's style, as it would on a
    // click, so that what is confirmed is what was shown.
    int tab = TabOfStyle(brush->Style);
    // Once SetShowStyles has run, at least one tab is visible, so the loop finds one.
    if (tab < 0 || !brushTabControl->isTabVisible(tab)) {
        for (int i = 0; i < brushTabControl->count(); ++i) {
            if (brushTabControl->isTabVisible(i)) {
                tab = i;
                break;
            }
        }
    }
    // Any currentChanged this fires finds FEditedBrush null, and choosing the tab already shown
    // fires nothing, so BrushTabChange is called itself once the pointer is set.
    brushTabControl->setCurrentIndex(tab);
    FEditedBrush = brush;
    BrushTabChange(tab);
}

void TkxBrushDesigner::BrushTabChange(int index)
{
    if (!FEditedBrush || index < 0)
        return;
    FEditedBrush->Style = StyleOfTab(index);
    // Moving to the gradient tab copies the strip's gradient into the brush, so the preview
    // matches the strip.
    if (index == kTabGradient)
        TakeGradient();
    UpdatePreview();
}

void TkxBrushDesigner::ShowColor(ColorControls& controls, TkxColor color, bool moveSquare)
{
    if (moveSquare) {
        // The hue strip reads its hue back from the square after the colour is set, so the two
        // agree.
        controls.Quad->SetColor(color);
        controls.Picker->SetHue(controls.Quad->Hue());
    }
    controls.R->SetValue(RedOf(color));
    controls.G->SetValue(GreenOf(color));
    controls.B->SetValue(BlueOf(color));
    controls.A->SetValue(AlphaOf(color));
    controls.Hex->setText(ColorToString(color));
    controls.ColorRect->SetColor(color);
}

TkxColor TkxBrushDesigner::BoxesColor(const ColorControls& controls)
{
    const auto byte = [](const TkxNumberBox* box) {
        // Each box is rounded and clamped to a byte; ColorOf takes alpha first, then red, green
        // and blue.
        return std::uint32_t(std::clamp<long>(std::lround(box->Value()), 0, 255));
    };
    return ColorOf(byte(controls.A), byte(controls.R), byte(controls.G), byte(controls.B));
}

bool TkxBrushDesigner::ReadHex(QLineEdit* box, TkxColor shown, TkxColor& color)
{
    const QString text = box->text();
    color = StringToColor(text);
    if (color != 0)
        return true;
    // StringToColor gives 0 both for the forms of zero and for what it cannot read; a typing
    // slip must not turn the colour transparent behind the user's back.
    static const QRegularExpression zero(QStringLiteral(R"(^\s*(|[#$]0+|[+-]?0+)\s*$)"));
    if (zero.match(text).hasMatch())
        return true;
    // Unreadable text: the box shows the current colour again, and false tells the caller to
    // change nothing.
    box->setText(ColorToString(shown));
    return false;
}

void TkxBrushDesigner::SolidQuadChange()
{
    if (!FEditedBrush)
        return;
    // The square gives red, green and blue; the top byte, the alpha, stays the brush's own.
    const TkxColor color = (FEditedBrush->Color & 0xFF000000) | (FSolid.Quad->Color() & 0x00FFFFFF);
    FEditedBrush->Color = color;
    ShowColor(FSolid, color, false);
    UpdatePreview();
}

void TkxBrushDesigner::TextSolidRChange()
{
    if (!FEditedBrush)
        return;
    FEditedBrush->Color = BoxesColor(FSolid);
    // moveSquare is true because typed channels can change the hue.
    ShowColor(FSolid, FEditedBrush->Color, true);
    UpdatePreview();
}

void TkxBrushDesigner::TextSolidHexChange()
{
    if (!FEditedBrush)
        return;
    TkxColor color = 0;
    if (!ReadHex(FSolid.Hex, FEditedBrush->Color, color))
        return;
    // Leaving the box without a change keeps the square where the user put it.
    const bool moved = color != FEditedBrush->Color;
    FEditedBrush->Color = color;
    ShowColor(FSolid, color, moved);
    UpdatePreview();
}

void TkxBrushDesigner::TakeGradient()
{
    // This does not check FEditedBrush: every caller runs it only while a brush is set.
    FEditedBrush->Gradient = gradEditor->Gradient();
    UpdatePreview();
}

void TkxBrushDesigner::ShowGradPoint()
{
    const bool any = gradEditor->Selected() >= 0;
    // The colour controls are disabled while no gradient point is selected.
    for (QWidget* w : std::initializer_list<QWidget*>{FGrad.Quad, FGrad.Picker, FGrad.R, FGrad.G,
                                                      FGrad.B, FGrad.A, FGrad.Hex})
        w->setEnabled(any);
    if (any)
        ShowColor(FGrad, gradEditor->SelectedColor(), true);
}

void TkxBrushDesigner::GradientEditorChange()
{
    if (!FEditedBrush)
        return;
    TakeGradient();
}

void TkxBrushDesigner::GradientQuadChange()
{
    if (!FEditedBrush || gradEditor->Selected() < 0)
        return;
    // Alpha is kept from the selected point, as on the solid tab.
    const TkxColor color =
        (gradEditor->SelectedColor() & 0xFF000000) | (FGrad.Quad->Color() & 0x00FFFFFF);
    gradEditor->SetSelectedColor(color);
    TakeGradient();
    // moveSquare is false, so the square is not reset under the user's drag.
    ShowColor(FGrad, color, false);
}

void TkxBrushDesigner::TextGradientRChange()
{
    if (!FEditedBrush || gradEditor->Selected() < 0)
        return;
    const TkxColor color = BoxesColor(FGrad);
    gradEditor->SetSelectedColor(color);
    TakeGradient();
    ShowColor(FGrad, color, true);
}

void TkxBrushDesigner::TextGradientHexChange()
{
    if (!FEditedBrush || gradEditor->Selected() < 0)
        return;
    TkxColor color = 0;
    if (!ReadHex(FGrad.Hex, gradEditor->SelectedColor(), color))
        return;
    // Compared before SetSelectedColor changes the point.
    const bool moved = color != gradEditor->SelectedColor();
    gradEditor->SetSelectedColor(color);
    TakeGradient();
    ShowColor(FGrad, color, moved);
}

void TkxBrushDesigner::GradientKindChange(int index)
{
    if (!FEditedBrush || index < 0)
        return;
    TkxGradient gradient = gradEditor->Gradient();
    // Item 1 is "Radial", in the order the items were added.
    gradient.Style = index == 1 ? kxRadialGradient : kxLinearGradient;
    gradEditor->SetGradient(gradient);
    TakeGradient();
    // Hidden for radial, but it keeps its room because of the retained size policy.
    gradAngle->setVisible(gradient.Style == kxLinearGradient);
}

void TkxBrushDesigner::GradientAngleChange()
{
    if (!FEditedBrush)
        return;
    TkxGradient gradient = gradEditor->Gradient();
    // Only the start and stop points are rewritten; the points' colours and the style stay.
    GradientDirection(gradAngle->Value(), gradient.StartPosition, gradient.StopPosition);
    gradEditor->SetGradient(gradient);
    TakeGradient();
}

TkxStatus TkxBrushDesigner::LoadBitmapFile(const QString& fileName)
{
    // Loading into a fresh bitmap means a failed load leaves the brush and the shown picture as
    // they were.
    auto picture = std::make_shared<TkxBitmap>(1, 1);
    QString reason;
    bool ok = false;
    try {
        const TkxStatus loaded = picture->LoadFromFile(fileName, 0);
        ok = loaded.Ok();
        reason = loaded.Reason();
    } catch (const std::bad_alloc&) {
        reason = tr("there is not enough memory for the picture");
    }
    if (!ok) {
        if (reason.isEmpty())
            reason = tr("the picture cannot be read");
        // The native path is put in front unless the reason already names the file.
        if (!reason.contains(fileName))
            reason = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(fileName), reason);
        return TkxStatus::Failed(reason);
    }
    // Without a brush, the picture is only shown.
    if (FEditedBrush) {
        FEditedBrush->Bitmap.Bitmap = picture;
        UpdatePreview();
    }
    bitmapImage->SetPicture(std::move(picture));
    return TkxStatus::Done();
}

void TkxBrushDesigner::SelectBitmapClick()
{
    if (!FEditedBrush)
        return;
    const QString fileName =
        QFileDialog::getOpenFileName(this, tr("Select Picture"), FLastFolder, PictureFileFilter());
    if (fileName.isEmpty())
        return;
    // The folder is remembered for the next file dialog.
    FLastFolder = QFileInfo(fileName).absolutePath();
    const TkxStatus loaded = LoadBitmapFile(fileName);
    if (!loaded)
        QMessageBox::warning(this, tr("Brush Designer"),
                             tr("The picture could not be opened.\n\n%1").arg(loaded.Reason()));
}

void TkxBrushDesigner::TileModeChange(int index)
{
    if (!FEditedBrush || index < 0)
        return;
    // An index outside the three items is clamped to the nearest mode.
    FEditedBrush->Bitmap.WrapMode = TkxWrapMode(std::clamp(index, 0, 2));
    UpdatePreview();
}

void TkxBrushDesigner::UpdatePreview()
{
    if (FEditedBrush)
        brushPreview->SetBrush(*FEditedBrush);
}

bool TkxBrushDialog::Execute(QWidget* parent, const RunForm& run)
{
    // The form lives on the stack for one modal run; run lets a caller drive it in place of exec.
    TkxBrushDesigner form(parent);
    form.SetShowStyles(ShowStyles);
    form.SetEditedBrush(&Brush);
    // Sized after SetShowStyles, so pages that are not offered (Ignored) do not size the form.
    form.adjustSize();
    const int result = run ? run(form) : form.exec();
    return result == QDialog::Accepted;
}

bool ShowBrushDialog(QWidget* parent, TkxBrush& brush, TkxBrushKinds kinds,
                     const TkxBrushDialog::RunForm& run)
{
    TkxBrushDialog dialog;
    // The form edits a copy; the caller's brush takes the result in one assignment, and
    // only when the user confirms.
    dialog.Brush = brush;
    dialog.ShowStyles = kinds;
    if (!dialog.Execute(parent, run))
        return false;
    brush.Assign(dialog.Brush);
    return true;
}

bool ShowBrushDialog(QWidget* parent, TkxBrush& brush, TkxBrushKinds kinds)
{
    // An empty RunForm makes Execute use exec.
    return ShowBrushDialog(parent, brush, kinds, {});
}
