/*
 * Shows the selected watermark entry's picture in a frameless tool window and ties a
 * TkxSelectionRect over it to the entry's CropRect. Layout fits the turned picture size into the
 * inner area to place the picture box, then sets the selection from the crop by scaling picture
 * pixels to box units. OnSelectionChanged scales the other way, switches the crop on and emits
 * CropChanged. Refresh, resizeEvent and showEvent call Layout before LoadPicture, which resamples
 * the processor's source to the box's device pixels and skips the work when the same source at the
 * same size is already shown.
 */
#include "crop_window.h"

#include "kx_geometry.h"
#include "kx_resample.h"
#include "preview_view.h"
#include "selection_rect.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSizeGrip>

#include <algorithm>
#include <cmath>

// The picture, stretched to the box.
class TfrmCrop::TPictureBox : public QWidget {
public:
    explicit TPictureBox(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("imageOriginal"));
    }
    void SetPicture(QImage picture)
    {
        FPicture = std::move(picture);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Painted at 0.9 opacity like the window's panel, over the window's translucent
        // background.
        p.setOpacity(0.9);
        if (FPicture.isNull()) {
            // A grey plate stands in while there is no picture.
            p.fillRect(rect(), QColor(0x60, 0x60, 0x60));
            return;
        }
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The image was resampled to the box's size in device pixels, so stretching it to the box
        // is close to one to one.
        p.drawImage(QRectF(rect()), FPicture, QRectF(FPicture.rect()));
    }

private:
    QImage FPicture;
};

TfrmCrop::TfrmCrop(TkxProcessor& processor, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
    , FProcessor(processor)
{
    setObjectName(QStringLiteral("frmCrop"));
    setWindowTitle(QStringLiteral("frmCrop"));
    // With no frame, the translucent background lets paintEvent's rounded corners show the desktop
    // through them.
    setAttribute(Qt::WA_TranslucentBackground);
    resize(430, 363);
    setMinimumSize(150, 150);
    setMaximumSize(800, 600);

    FBox = new TPictureBox(this);
    FBox->hide();
    FSelection = new TkxSelectionRect(FBox);
    FSelection->setObjectName(QStringLiteral("cropRect"));
    FSelection->SetGripSize(3);
    // The grip lets the user resize a window without a frame; resizeEvent keeps it at the bottom
    // right corner.
    auto* grip = new QSizeGrip(this);
    grip->resize(grip->sizeHint());

    connect(FSelection, &TkxSelectionRect::SelectionChanged, this, &TfrmCrop::OnSelectionChanged);
    // Success and failure both refresh with reload, so the picture is marked stale either way.
    connect(&FProcessor, &TkxProcessor::PreviewReady, this, [this] { Refresh(true); });
    connect(&FProcessor, &TkxProcessor::PreviewFailed, this, [this] { Refresh(true); });
}

TfrmCrop::~TfrmCrop() = default;

// ---- Mapping ---------------------------------------------------------------------------------

QRect TfrmCrop::PictureBox(QSizeF picture, const QRect& inner)
{
    // Any empty side gives an empty rectangle, which Layout takes as the signal to hide the box.
    if (picture.width() <= 0 || picture.height() <= 0 || inner.width() <= 0 || inner.height() <= 0)
        return {};
    TkxRect r{0, 0, float(picture.width()), float(picture.height())};
    // TkxRect is built from left, top, right and bottom, so the right edge is left + width and not
    // QRect::right(), which is one less.
    FitRect(r, TkxRect{float(inner.left()), float(inner.top()), float(inner.left() + inner.width()),
                       float(inner.top() + inner.height())});
    // FitRect leaves whole sizes and whole offsets.
    return QRect(int(std::lround(r.Left)), int(std::lround(r.Top)),
                 std::max(1, int(std::lround(r.Width()))),
                 std::max(1, int(std::lround(r.Height()))));
}

QRectF TfrmCrop::CropToSelection(const TkxRect& crop, QSizeF picture, QSizeF box)
{
    if (picture.isEmpty() || box.isEmpty())
        return {};
    // Example: a 1000 × 500 picture in a 400 × 200 box gives kx = 0.4, so crop Left 250 becomes x
    // 100.
    const qreal kx = box.width() / picture.width();
    const qreal ky = box.height() / picture.height();
    return QRectF(crop.Left * kx, crop.Top * ky, crop.Width() * kx, crop.Height() * ky);
}

TkxRect TfrmCrop::SelectionToCrop(const QRectF& selection, QSizeF picture, QSizeF box)
{
    if (picture.isEmpty() || box.isEmpty())
        return {};
    // The inverse scale. QRectF's right() is left + width, which matches TkxRect's right edge.
    const qreal kx = picture.width() / box.width();
    const qreal ky = picture.height() / box.height();
    return TkxRect{float(selection.left() * kx), float(selection.top() * ky),
                   float(selection.right() * kx), float(selection.bottom() * ky)};
}

// ---- Layout ----------------------------------------------------------------------------------

QRect TfrmCrop::Inner() const
{
    return rect().adjusted(MarginLeft, MarginTop, -MarginRight, -MarginBottom);
}

QRect TfrmCrop::PictureBoxGeometry() const
{
    // A hidden box reports an empty geometry rather than its last one.
    return FBox->isVisibleTo(this) ? FBox->geometry() : QRect();
}

QSizeF TfrmCrop::TurnedSize() const
{
    // A loaded source bitmap's size is used as it is; only without one does the entry's own image
    // size decide, with its sides swapped for a quarter turn.
    if (const auto& source = FProcessor.SourceBitmap())
        return QSizeF(source->Width(), source->Height());
    const TkxWatermarkItem* entry = FProcessor.Selected();
    if (!entry)
        return {};
    const bool quarter = entry->Angle == 90 || entry->Angle == 270;
    // Example: an 800 × 600 image at 90 gives 600 × 800.
    return quarter ? QSizeF(entry->ImageSize.Y, entry->ImageSize.X)
                   : QSizeF(entry->ImageSize.X, entry->ImageSize.Y);
}

void TfrmCrop::Layout()
{
    const TkxWatermarkItem* entry = FProcessor.Selected();
    const QSizeF picture = TurnedSize();
    // With no entry the box is empty and gets hidden.
    const QRect box = entry ? PictureBox(picture, Inner()) : QRect();
    if (box.isEmpty()) {
        FBox->hide();
        return;
    }
    FBox->setGeometry(box);
    // The selection covers the whole box, so its bounds are the box.
    FSelection->setGeometry(FBox->rect());
    FBox->show();
    // A crop that is on but not set yet (the render sets it) is the whole picture.
    const bool cropped = entry->CropEnabled && entry->CropRect.Width() > 0;
    // SetSelection raises nothing, so laying out never writes back into the entry.
    FSelection->SetSelection(cropped ? CropToSelection(entry->CropRect, picture, box.size())
                                     : QRectF(FBox->rect()));
}

void TfrmCrop::Refresh(bool reload)
{
    Layout();
    // LoadPicture clears the flag when it runs.
    if (reload)
        FPictureStale = true;
    // A hidden window loads its picture when it is shown.
    if (isVisible())
        LoadPicture();
}

void TfrmCrop::LoadPicture()
{
    const std::shared_ptr<const TkxBitmap>& source = FProcessor.SourceBitmap();
    if (!FProcessor.Selected() || !source) {
        // The shown source is forgotten as well, so the next load with a source always makes a
        // picture.
        FBox->SetPicture(QImage());
        FShownSource.reset();
        FPictureStale = false;
        return;
    }
    const qreal dpr = devicePixelRatioF();
    // The target is in device pixels: a 300 × 200 box at a ratio of 1.5 gives 450 × 300.
    const QSize target(std::max(1, int(std::lround(FBox->width() * dpr))),
                       std::max(1, int(std::lround(FBox->height() * dpr))));
    // The same source at the same size needs no new picture: most renders only change settings.
    if (FShownSource.lock() == source && FShownSize == target) {
        FPictureStale = false;
        return;
    }
    // The window shows the picture as it is rendered: the processor's source, mirrored and
    // turned, filtered down to the box (a copy: the source is not ours to keep).
    QImage picture = ResampleImage(source->Image(), target);
    // The picture is marked with the screen's ratio, so the box paints it at its logical size.
    picture.setDevicePixelRatio(dpr);
    FBox->SetPicture(std::move(picture));
    FShownSource = source;
    FShownSize = target;
    FPictureStale = false;
}

void TfrmCrop::ToggleShown()
{
    TkxWatermarkItem* entry = FProcessor.Selected();
    if (!entry)
        return;
    if (isVisible()) {
        hide(); // the crop stays on
        return;
    }
    // Showing the window switches the crop on and starts a preview; that preview's PreviewReady
    // then reaches Refresh(true).
    entry->CropEnabled = true;
    show();
    raise();
    FProcessor.StartPreview();
}

void TfrmCrop::OnSelectionChanged(const QRectF& selection)
{
    TkxWatermarkItem* entry = FProcessor.Selected();
    if (!entry)
        return;
    entry->CropEnabled = true;
    // The same turned size and box size that Layout scaled with are used here in reverse, so an
    // untouched selection maps back to about the same crop.
    entry->CropRect = SelectionToCrop(selection, TurnedSize(), QSizeF(FBox->size()));
    emit CropChanged();
}

// ---- The window ------------------------------------------------------------------------------

void TfrmCrop::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (auto* grip = findChild<QSizeGrip*>())
        grip->move(width() - grip->width() - 6, height() - grip->height() - 6);
    // With no entry the box keeps its last layout.
    if (!FProcessor.Selected())
        return;
    Layout();
    if (isVisible())
        LoadPicture();
}

void TfrmCrop::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window is centred only on its first show; later shows keep the place the user moved it
    // to.
    if (!FPlaced) {
        FPlaced = true;
        // The parent's screen is used so the window opens beside its owner; otherwise the primary
        // screen is used.
        const QScreen* screen =
            parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            QRect frame = geometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    // Runs without the visibility check that Refresh applies, so whatever changed while the window
    // was hidden is shown now.
    Layout();
    LoadPicture();
}

void TfrmCrop::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(0.9);
    // The half-unit inset puts the 1-wide antialiased border on pixel centres inside the widget.
    const QRectF panel = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1));
    p.setBrush(QColor(0x26, 0x28, 0x2B));
    p.drawRoundedRect(panel, 8, 8);
    // The title is drawn at full opacity over the translucent panel.
    p.setOpacity(1.0);
    QFont title = font();
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(0xF0, 0xF0, 0xF0));
    //: Title of the crop window.
    p.drawText(QRect(0, 0, width(), MarginTop), Qt::AlignCenter, tr("Cropping"));
}

// The window has no frame of its own: it is moved by dragging its background.
void TfrmCrop::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    FMoving = true;
    // The offset from the frame's corner to the pointer stays fixed during the drag, so the window
    // follows without jumping.
    FMoveOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TfrmCrop::mouseMoveEvent(QMouseEvent* event)
{
    // The button check ends the move if the release happened where this widget did not see it.
    if (FMoving && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - FMoveOffset);
}

void TfrmCrop::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        FMoving = false;
}

// ---- Rotation --------------------------------------------------------------------------------

void RotateSelectedPicture(TkxProcessor& processor, TPreviewView& view, int quarterTurns)
{
    TkxWatermarkItem* entry = processor.Selected();
    if (!entry)
        return;
    // The crop belonged to the picture as it was turned; the next render sets it to the whole
    // turned picture when the crop is on.
    entry->CropRect = TkxRect{};
    // The double modulo keeps the result in 0 … 359 for left turns: (0 − 90) % 360 + 360 = 270.
    entry->Angle = ((entry->Angle + 90 * quarterTurns) % 360 + 360) % 360;
    // The view is reset and the fit scheduled before the source is read again and the preview
    // restarted, so the new render lays out the turned picture.
    view.SetPanOffset(QPointF());
    view.FitOnNextLayout();
    processor.InvalidateSource();
    processor.StartPreview();
}
