#include "picture_editor.h"

#include "data_folders.h"
#include "dialogs.h"
#include "filter.h"
#include "geometry.h"
#include "resample.h"
#include "selection_rect.h"
#include "thumbnail_strip.h"
#include "track_bar.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float MinScale = 0.1f;
constexpr float MaxScale = 4.0f;
constexpr float ScaleViewport = 1.0f; // the track's thumb length: the scale stops at 3

// The crop symbol of the "Crop" button: two interlocking corner brackets, drawn for the
// screen's density.
QIcon CropIcon()
{
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap(QSize(16, 16) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x3B, 0x42, 0x52), 1.6, Qt::SolidLine, Qt::SquareCap));
        p.drawPolyline(QPolygonF({{4.5, 1.5}, {4.5, 11.5}, {14.5, 11.5}}));
        p.drawPolyline(QPolygonF({{1.5, 4.5}, {11.5, 4.5}, {11.5, 14.5}}));
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// Squares behind the picture, so that its transparent parts read as transparent. A texture
// brush anchored at the box's origin keeps them in place while only parts are repainted.
const QBrush& CheckerBrush()
{
    static const QBrush brush = [] {
        QPixmap tile(16, 16);
        tile.fill(QColor(0xFF, 0xFF, 0xFF));
        QPainter p(&tile);
        p.fillRect(0, 0, 8, 8, QColor(0xDD, 0xDD, 0xDD));
        p.fillRect(8, 8, 8, 8, QColor(0xDD, 0xDD, 0xDD));
        p.end();
        return QBrush(tile);
    }();
    return brush;
}

int ViewLength(int pixels, float scale)
{
    return std::max(1, int(std::lround(float(pixels) * scale)));
}

} // namespace

// The paint box `Preview`: the picture drawn at the scale, smooth, over the checker squares.
class TkxPictureEditor::PreviewBox : public QWidget {
public:
    PreviewBox(TkxPictureEditor& editor, QWidget* parent)
        : QWidget(parent)
        , FEditor(editor)
    {
        setObjectName(QStringLiteral("Preview"));
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }

    // The picture changed: a reduced copy of the old one must not be shown.
    void PictureChanged() { FReduced = QImage(); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const TkxBitmap& bitmap = FEditor.FEditBitmap;
        const float s = FEditor.Scale();
        const QRectF target(0, 0, bitmap.Width() * double(s), bitmap.Height() * double(s));
        QPainter painter(this);
        painter.setClipRect(event->rect());
        painter.fillRect(target, CheckerBrush());
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // Shown much smaller than it is, the picture is filtered down once per picture and
        // scale: sampled on the fly, fine lines and lettering would break up.
        const qreal dpr = devicePixelRatioF();
        const QSize device(std::max(1, int(std::lround(target.width() * dpr))),
                           std::max(1, int(std::lround(target.height() * dpr))));
        if (device.width() < bitmap.Width() * kxFilteredReductionBelow ||
            device.height() < bitmap.Height() * kxFilteredReductionBelow) {
            if (FReduced.isNull() || FReduced.size() != device)
                FReduced = ResampleImage(bitmap.Image(), device);
            painter.drawImage(target, FReduced, QRectF(FReduced.rect()));
            return;
        }
        painter.drawImage(target, bitmap.Image(), QRectF(0, 0, bitmap.Width(), bitmap.Height()));
    }

private:
    TkxPictureEditor& FEditor;
    QImage FReduced; // the picture filtered down to the size it is shown at
};

TkxPictureEditor::TkxPictureEditor(QWidget* parent, std::optional<QString> readyMadeFolder)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("waterBitmapEditor"));
    //: The window's title; the manual calls it the picture editor.
    setWindowTitle(tr("Picture Editor"));
    resize(600, 587);
    setMinimumSize(420, 400);
    ReportError = [this](const QString& message) {
        QMessageBox::warning(this, windowTitle(), message);
    };

    QWidget* column = BuildButtonColumn();

    // Centre: the picture in a scroll box on a quiet panel.
    FScrollBox = new QScrollArea(this);
    FScrollBox->setObjectName(QStringLiteral("ScrollBox1"));
    FScrollBox->setFrameShape(QFrame::NoFrame);
    FScrollBox->setWidgetResizable(false);
    FScrollBox->setAlignment(Qt::AlignCenter);
    FScrollBox->setBackgroundRole(QPalette::Mid);
    FScrollBox->setAutoFillBackground(true);
    FPreview = new PreviewBox(*this, FScrollBox);
    FScrollBox->setWidget(FPreview);

    BuildReadyMadeStrip(readyMadeFolder ? *readyMadeFolder : DataFolder(QStringLiteral("imgs")));

    auto* top = new QHBoxLayout;
    top->setSpacing(9);
    top->addWidget(FScrollBox, 1);
    top->addWidget(column);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 9);
    layout->setSpacing(9);
    layout->addLayout(top, 1);
    layout->addWidget(FImgList);

    connect(FLoad, &QPushButton::clicked, this, &TkxPictureEditor::LoadClick);
    connect(FOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FClear, &QPushButton::clicked, this, &TkxPictureEditor::ClearClick);
    connect(FCropButton, &QPushButton::clicked, this, &TkxPictureEditor::CropClick);
    connect(FFit, &QPushButton::clicked, this, &TkxPictureEditor::FitClick);
    connect(FOriginal, &QPushButton::clicked, this, &TkxPictureEditor::OriginalClick);
    connect(FScaleTrack, &TkxTrackBar::ValueCommitted, this, &TkxPictureEditor::ScaleChanged);
    connect(FImgList, &TkxThumbnailStrip::FileChosen, this,
            [this](const QString& fileName) { ChooseReadyMade(fileName); });

    PictureChanged();
}

TkxPictureEditor::~TkxPictureEditor() = default;

// Right column: the dialog's buttons, then the editing group.
QWidget* TkxPictureEditor::BuildButtonColumn()
{
    FLoad = new QPushButton(tr("Load..."), this);
    FOk = new QPushButton(tr("OK"), this);
    FOk->setObjectName(QStringLiteral("btnOk"));
    FOk->setEnabled(false);
    FOk->setDefault(true);
    FCancel = new QPushButton(tr("Cancel"), this);

    BuildEditGroup();
    for (QPushButton* button : {FLoad, FCancel, FClear, FCropButton, FFit, FOriginal})
        button->setAutoDefault(false);

    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("Layout1"));
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(6);
    columnLayout->addWidget(FLoad);
    columnLayout->addWidget(FOk);
    columnLayout->addWidget(FCancel);
    columnLayout->addSpacing(14);
    columnLayout->addWidget(FEditControl);
    columnLayout->addStretch(1);
    // 116 pixels, or what the captions need in a longer language. A button may be narrower
    // than its usual size (the two scale buttons share the width), never narrower than its
    // caption and icon.
    for (QPushButton* button : {FLoad, FOk, FCancel, FClear, FCropButton, FFit, FOriginal}) {
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + icon +
                                16);
    }
    column->setFixedWidth(std::max(116, column->minimumSizeHint().width()));
    return column;
}

// Clear, Crop and the view's scale: enabled once there is a picture.
void TkxPictureEditor::BuildEditGroup()
{
    FEditControl = new QWidget(this);
    FEditControl->setObjectName(QStringLiteral("editControl"));
    FEditControl->setEnabled(false);
    FClear = new QPushButton(tr("Clear"), FEditControl);
    FCropButton = new QPushButton(CropIcon(), tr("Crop"), FEditControl);
    FCropButton->setObjectName(QStringLiteral("cropButton"));
    FScaleLabel = new QLabel(tr("Scale: 100%"), FEditControl);
    FScaleLabel->setObjectName(QStringLiteral("labelScale"));
    FScaleLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    FScaleTrack = new TkxTrackBar(FEditControl);
    FScaleTrack->setObjectName(QStringLiteral("trackScale"));
    FScaleTrack->SetRange(MinScale, MaxScale, ScaleViewport);
    FScaleTrack->SetValue(1);
    FScaleTrack->setTracking(true); // the view follows the thumb while it is dragged
    FScaleTrack->installEventFilter(this);
    //: Scales the view so that the whole picture fits it.
    FFit = new QPushButton(tr("Fit"), FEditControl);
    FFit->setObjectName(QStringLiteral("btnFit"));
    FOriginal = new QPushButton(QStringLiteral("1:1"), FEditControl);
    FOriginal->setObjectName(QStringLiteral("btnOriginal"));

    auto* scaleButtons = new QHBoxLayout;
    scaleButtons->setSpacing(4);
    scaleButtons->addWidget(FFit);
    scaleButtons->addWidget(FOriginal);
    auto* editLayout = new QVBoxLayout(FEditControl);
    editLayout->setContentsMargins(0, 0, 0, 0);
    editLayout->setSpacing(6);
    editLayout->addWidget(FClear);
    editLayout->addWidget(FCropButton);
    editLayout->addSpacing(6);
    editLayout->addWidget(FScaleLabel);
    editLayout->addWidget(FScaleTrack);
    editLayout->addLayout(scaleButtons);
}

// Bottom: the ready-made pictures.
void TkxPictureEditor::BuildReadyMadeStrip(const QString& folder)
{
    FImgList = new TkxThumbnailStrip(this);
    FImgList->setObjectName(QStringLiteral("ImgList"));
    FImgList->SetItemSize(QSize(110, 110));
    FImgList->setFixedHeight(149);
    {
        // The ready-made pictures are mostly light marks on transparency: a neutral ground, the
        // same as behind the picture, keeps white ones visible.
        QPalette palette = FImgList->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Mid));
        FImgList->setPalette(palette);
    }
    FImgList->LoadFolder(folder);
}

void TkxPictureEditor::LoadPicture(const TkxBitmap* picture)
{
    if (picture) {
        FEditBitmap.Assign(*picture);
    } else {
        FEditBitmap.SetSize(1, 1);
        FEditBitmap.Clear(0);
    }
    PictureChanged();
    FitPictureWhenShown();
}

void TkxPictureEditor::FitPicture()
{
    TkxRect picture{0, 0, float(FEditBitmap.Width()), float(FEditBitmap.Height())};
    const QSize box = FScrollBox->maximumViewportSize();
    const float ratio = FitRect(picture, TkxRect{0, 0, float(box.width()), float(box.height())});
    SetScale(std::min(1.0f, 1 / ratio));
}

// The view has its size only once the dialog is shown: a picture put in before is fitted then.
void TkxPictureEditor::FitPictureWhenShown()
{
    FFitPending = !isVisible();
    if (!FFitPending)
        FitPicture();
}

void TkxPictureEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (FFitPending) {
        FFitPending = false;
        FitPicture();
    }
}

void TkxPictureEditor::CopyPictureTo(TkxBitmap* picture) const
{
    if (!picture)
        return;
    if (FCrop && FCrop->Width > 0 && FCrop->Height > 0) {
        const float s = Scale();
        const TkxRect R{FCrop->X / s, FCrop->Y / s, (FCrop->X + FCrop->Width) / s,
                        (FCrop->Y + FCrop->Height) / s};
        // The picture pixels under the selection, cut to the picture: whatever the selection
        // holds, nothing outside the picture is read. Positions are truncated as singles and
        // held to a range a 64-bit integer takes before they are converted.
        const auto whole = [](float v) {
            return static_cast<long long>(std::clamp(std::isnan(v) ? 0.0f : v, -1e15f, 1e15f));
        };
        const long long left = whole(R.Left);
        const long long top = whole(R.Top);
        const long long right = left + whole(R.Width());
        const long long bottom = top + whole(R.Height());
        const int x0 = int(std::clamp<long long>(left, 0, FEditBitmap.Width()));
        const int y0 = int(std::clamp<long long>(top, 0, FEditBitmap.Height()));
        const int x1 = int(std::clamp<long long>(right, 0, FEditBitmap.Width()));
        const int y1 = int(std::clamp<long long>(bottom, 0, FEditBitmap.Height()));
        if (x1 > x0 && y1 > y0) {
            picture->SetSize(x1 - x0, y1 - y0);
            for (int i = 0; i < y1 - y0; ++i)
                std::memcpy(picture->ScanLine(i), FEditBitmap.ScanLine(y0 + i) + x0,
                            std::size_t(x1 - x0) * sizeof(TkxColor));
            return;
        }
    }
    picture->Assign(FEditBitmap);
}

std::shared_ptr<const TkxBitmap> TkxPictureEditor::Result() const
{
    if (result() != QDialog::Accepted)
        return nullptr;
    auto picture = std::make_shared<TkxBitmap>();
    CopyPictureTo(picture.get());
    return picture;
}

bool TkxPictureEditor::LoadPictureFile(const QString& fileName)
{
    const TkxStatus loaded = FEditBitmap.LoadFromFile(fileName, 0);
    if (loaded) {
        PictureChanged();
        FitPictureWhenShown();
    } else if (ReportError) {
        QString error = loaded.Reason();
        if (error.isEmpty())
            error = QFileInfo::exists(fileName) ? tr("the picture cannot be decoded")
                                                : tr("the file does not exist");
        // The codec's reasons usually name the file already; say it once either way.
        const QString name = QDir::toNativeSeparators(fileName);
        ReportError(error.contains(name) || error.contains(QFileInfo(fileName).fileName())
                        ? tr("Cannot load the picture: %1").arg(error)
                        : tr("Cannot load the picture %1: %2").arg(name, error));
    }
    EnableEditing();
    return loaded.Ok();
}

bool TkxPictureEditor::ChooseReadyMade(const QString& fileName)
{
    return LoadPictureFile(fileName);
}

void TkxPictureEditor::LoadClick()
{
    const QString fileName =
        QFileDialog::getOpenFileName(this, tr("Load..."), FLastFolder, PictureFileFilter());
    if (fileName.isEmpty())
        return;
    FLastFolder = QFileInfo(fileName).absolutePath();
    LoadPictureFile(fileName);
}

float TkxPictureEditor::Scale() const
{
    return FScaleTrack->Value();
}

void TkxPictureEditor::SetScale(float scale)
{
    FScaleTrack->SetValue(scale);
    ScaleChanged();
}

void TkxPictureEditor::ScaleChanged()
{
    const float s = Scale();
    FPreview->resize(ViewLength(FEditBitmap.Width(), s), ViewLength(FEditBitmap.Height(), s));
    FPreview->update();
    if (FCrop) {
        FCrop->X = FCrop->X / FPrevScale * s;
        FCrop->Y = FCrop->Y / FPrevScale * s;
        FCrop->Width = FCrop->Width / FPrevScale * s;
        FCrop->Height = FCrop->Height / FPrevScale * s;
        ShowCropSelection();
    }
    FPrevScale = s;
    FScaleLabel->setText(tr("Scale: %1%").arg(int(RoundHalfEven(100 * s))));
}

void TkxPictureEditor::PictureChanged()
{
    FPreview->PictureChanged();
    const float s = Scale();
    FPreview->resize(ViewLength(FEditBitmap.Width(), s), ViewLength(FEditBitmap.Height(), s));
    FPreview->update();
    if (FCrop) {
        // The selection stays where it was in the view; on a smaller picture the control moves
        // it back onto the picture, and what it shows is what will be cut.
        ShowCropSelection();
        CropWidgetChanged(FCropWidget->Selection());
    }
}

void TkxPictureEditor::EnableEditing()
{
    FEditControl->setEnabled(true);
    FOk->setEnabled(true);
}

void TkxPictureEditor::FitClick()
{
    TkxRect picture{0, 0, float(FEditBitmap.Width()), float(FEditBitmap.Height())};
    const QSize box = FScrollBox->maximumViewportSize();
    const float ratio = FitRect(picture, TkxRect{0, 0, float(box.width()), float(box.height())});
    SetScale(1 / ratio);
}

void TkxPictureEditor::CropClick()
{
    if (!FCrop) {
        FitClick();
        const float s = Scale();
        const float W = float(FEditBitmap.Width());
        const float H = float(FEditBitmap.Height());
        FCrop = TkxSelection{std::trunc(0.1f * W * s), std::trunc(0.1f * H * s), 0.8f * W * s,
                             std::trunc(0.8f * H * s)};
        //: The crop button in crop mode: back to the whole picture.
        FCropButton->setText(tr("Full"));
        ShowCropSelection();
    } else {
        FCrop.reset();
        FCropButton->setText(tr("Crop"));
        ShowCropSelection();
        FPreview->update();
    }
}

void TkxPictureEditor::ClearClick()
{
    FEditBitmap.SetSize(1, 1);
    FEditBitmap.Clear(0);
    PictureChanged();
    accept();
}

void TkxPictureEditor::SetCropSelection(const TkxSelection& selection)
{
    if (!FCrop)
        return;
    FCrop = selection;
    ShowCropSelection();
}

QWidget* TkxPictureEditor::Preview() const
{
    return FPreview;
}

// The selection control lies over the whole picture view, so that it keeps the selection on the
// picture; it exists only in crop mode.
void TkxPictureEditor::ShowCropSelection()
{
    if (!FCrop) {
        delete FCropWidget;
        FCropWidget = nullptr;
        return;
    }
    if (!FCropWidget) {
        FCropWidget = new TkxSelectionRect(FPreview);
        FCropWidget->setObjectName(QStringLiteral("CropSelection"));
        connect(FCropWidget, &TkxSelectionRect::SelectionChanged, this,
                &TkxPictureEditor::CropWidgetChanged);
        FCropWidget->show();
    }
    FCropWidget->setGeometry(FPreview->rect());
    FCropWidget->SetSelection(QRectF(FCrop->X, FCrop->Y, FCrop->Width, FCrop->Height));
}

void TkxPictureEditor::CropWidgetChanged(const QRectF& selection)
{
    if (FCrop)
        FCrop = TkxSelection{float(selection.x()), float(selection.y()), float(selection.width()),
                             float(selection.height())};
}

bool TkxPictureEditor::eventFilter(QObject* watched, QEvent* event)
{
    // A double click on the scale track goes back to 100 %.
    if (watched == FScaleTrack && event->type() == QEvent::MouseButtonDblClick) {
        SetScale(1);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

std::shared_ptr<const TkxBitmap> EditWatermarkPicture(QWidget* parent,
                                                      std::shared_ptr<const TkxBitmap> picture)
{
    // One editor per main window, kept between uses so that it remembers its scale, its crop
    // mode and that a picture was chosen before.
    static QPointer<TkxPictureEditor> editor;
    QWidget* owner = parent ? parent->window() : nullptr;
    if (editor && editor->parentWidget() != owner)
        delete editor.data();
    if (!editor)
        editor = new TkxPictureEditor(owner);
    editor->LoadPicture(picture.get());
    editor->exec();
    return editor->Result();
}
