#include "crop_window.h"

#include "geometry.h"
#include "preview_view.h"
#include "resample.h"
#include "selection_rect.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSizeGrip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// The picture, stretched to the box.
class TkxCropWindow::PictureFrame : public QWidget {
public:
    explicit PictureFrame(QWidget* parent)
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
        p.setOpacity(0.9);
        if (FPicture.isNull()) {
            p.fillRect(rect(), QColor(0x60, 0x60, 0x60));
            return;
        }
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(rect()), FPicture, QRectF(FPicture.rect()));
    }

private:
    QImage FPicture;
};

TkxCropWindow::TkxCropWindow(TkxProcessor& processor, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
    , FProcessor(processor)
{
    setObjectName(QStringLiteral("frmCrop"));
    setWindowTitle(QStringLiteral("frmCrop"));
    setAttribute(Qt::WA_TranslucentBackground);
    setMaximumSize(800, 600);

    FBox = new PictureFrame(this);
    FBox->hide();
    FSelection = new TkxSelectionRect(FBox);
    FSelection->setObjectName(QStringLiteral("cropRect"));
    FSelection->SetGripSize(3);
    auto* grip = new QSizeGrip(this);
    grip->resize(grip->sizeHint());

    // Below the picture: how to use the window, and its two buttons.
    FControls = new QWidget(this);
    FControls->setObjectName(QStringLiteral("cropControls"));
    //: The crop window's hint; the keys are those of its "Apply" and "Reset" buttons.
    auto* hint = new QLabel(tr("Drag the frame's edges or corners: the preview follows. "
                               "Enter applies, Backspace resets."),
                            FControls);
    hint->setObjectName(QStringLiteral("labelCropHint"));
    hint->setWordWrap(true);
    QPalette light = hint->palette();
    light.setColor(QPalette::WindowText, QColor(0xD8, 0xD8, 0xD8));
    hint->setPalette(light);
    auto* reset = new QPushButton(tr("Reset"), FControls);
    reset->setObjectName(QStringLiteral("btnCropReset"));
    reset->setToolTip(tr("Selects the whole picture again (Backspace)"));
    auto* apply = new QPushButton(tr("Apply"), FControls);
    apply->setObjectName(QStringLiteral("btnCropApply"));
    apply->setToolTip(tr("Keeps this crop and closes the window (Enter)"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(reset);
    buttons->addStretch(1);
    buttons->addWidget(apply);
    auto* controls = new QVBoxLayout(FControls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(6);
    controls->addWidget(hint);
    controls->addLayout(buttons);
    connect(reset, &QPushButton::clicked, this, &TkxCropWindow::ResetClick);
    connect(apply, &QPushButton::clicked, this, &TkxCropWindow::ApplyClick);
    // The crop is applied as it is dragged: Escape keeps it too, as closing the window does.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter),
                                    QKeySequence(Qt::Key_Escape)}) {
        auto* shortcut = new QShortcut(key, this, this, &TkxCropWindow::ApplyClick);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    }
    auto* resetKey =
        new QShortcut(QKeySequence(Qt::Key_Backspace), this, this, &TkxCropWindow::ResetClick);
    resetKey->setContext(Qt::WidgetWithChildrenShortcut);
    setFocusPolicy(Qt::StrongFocus);
    // Room for the buttons side by side (in a longer language too) and a little of the picture.
    const int minimumWidth =
        std::max(150, FControls->minimumSizeHint().width() + MarginLeft + MarginRight);
    setMinimumSize(minimumWidth, MarginTop +
                                     FControls->layout()->totalHeightForWidth(
                                         minimumWidth - MarginLeft - MarginRight) +
                                     24 + 60);
    // The picture has the room it had before the hint and the buttons came below it.
    resize(430, 363 - 30 +
                    FControls->layout()->totalHeightForWidth(430 - MarginLeft - MarginRight) + 24);

    connect(FSelection, &TkxSelectionRect::SelectionChanged, this,
            &TkxCropWindow::OnSelectionChanged);
    connect(&FProcessor, &TkxProcessor::PreviewReady, this, [this] { Refresh(true); });
    connect(&FProcessor, &TkxProcessor::PreviewFailed, this, [this] { Refresh(true); });
}

TkxCropWindow::~TkxCropWindow() = default;

// ---- Mapping ---------------------------------------------------------------------------------

QRect TkxCropWindow::PictureBox(QSizeF picture, const QRect& inner)
{
    if (picture.width() <= 0 || picture.height() <= 0 || inner.width() <= 0 || inner.height() <= 0)
        return {};
    TkxRect r{0, 0, float(picture.width()), float(picture.height())};
    FitRect(r, TkxRect{float(inner.left()), float(inner.top()), float(inner.left() + inner.width()),
                       float(inner.top() + inner.height())});
    // FitRect leaves whole sizes and whole offsets.
    return QRect(int(std::lround(r.Left)), int(std::lround(r.Top)),
                 std::max(1, int(std::lround(r.Width()))),
                 std::max(1, int(std::lround(r.Height()))));
}

QRectF TkxCropWindow::CropToSelection(const TkxRect& crop, QSizeF picture, QSizeF box)
{
    if (picture.isEmpty() || box.isEmpty())
        return {};
    const qreal kx = box.width() / picture.width();
    const qreal ky = box.height() / picture.height();
    return QRectF(crop.Left * kx, crop.Top * ky, crop.Width() * kx, crop.Height() * ky);
}

TkxRect TkxCropWindow::SelectionToCrop(const QRectF& selection, QSizeF picture, QSizeF box)
{
    if (picture.isEmpty() || box.isEmpty())
        return {};
    const qreal kx = picture.width() / box.width();
    const qreal ky = picture.height() / box.height();
    return TkxRect{float(selection.left() * kx), float(selection.top() * ky),
                   float(selection.right() * kx), float(selection.bottom() * ky)};
}

// ---- Layout ----------------------------------------------------------------------------------

int TkxCropWindow::MarginBottom() const
{
    const int width = std::max(1, this->width() - MarginLeft - MarginRight);
    return FControls->layout()->totalHeightForWidth(width) + 24;
}

QRect TkxCropWindow::Inner() const
{
    return rect().adjusted(MarginLeft, MarginTop, -MarginRight, -MarginBottom());
}

namespace {

// The roomiest place for a window beside the area (right of, left of, below or above it, in
// that order when they are alike), as large as the strip there lets it be up to size; none when
// no strip holds the minimum.
std::optional<QRect> Beside(QSize size, QSize minimum, const QRect& avoid, const QRect& screen)
{
    constexpr int gap = 8;
    const int rightOf = avoid.right() + 1 + gap;
    const int below = avoid.bottom() + 1 + gap;
    // The strips of the screen beside the area, each with where a window sits in it: next to
    // the area, level with its top or left edge as far as the strip allows.
    enum Side { Right, Left, Below, Above };
    const struct {
        Side Where;
        QRect Strip;
    } strips[] = {
        {Right, QRect(QPoint(rightOf, screen.top()), screen.bottomRight())},
        {Left, QRect(screen.topLeft(), QPoint(avoid.left() - 1 - gap, screen.bottom()))},
        {Below, QRect(QPoint(screen.left(), below), screen.bottomRight())},
        {Above, QRect(screen.topLeft(), QPoint(screen.right(), avoid.top() - 1 - gap))},
    };
    QRect best;
    for (const auto& [where, strip] : strips) {
        if (strip.width() < minimum.width() || strip.height() < minimum.height())
            continue;
        const QSize fitted = size.boundedTo(strip.size()).expandedTo(minimum);
        QRect placed(QPoint(), fitted);
        const auto level = [](int at, int from, int to) {
            return std::clamp(at, from, to);
        };
        switch (where) {
        case Right:
        case Left:
            placed.moveTo(where == Right ? strip.left() : strip.right() - fitted.width() + 1,
                          level(avoid.top(), strip.top(), strip.bottom() - fitted.height() + 1));
            break;
        case Below:
        case Above:
            placed.moveTo(level(avoid.left(), strip.left(), strip.right() - fitted.width() + 1),
                          where == Below ? strip.top() : strip.bottom() - fitted.height() + 1);
            break;
        }
        const auto area = [](const QRect& r) {
            return qint64(r.width()) * r.height();
        };
        if (best.isNull() || area(placed) > area(best))
            best = placed;
    }
    if (best.isNull())
        return std::nullopt;
    return best;
}

} // namespace

QRect TkxCropWindow::Placement(QSize size, QSize minimum, const QRect& avoid, const QRect& screen,
                               const QRect& rather)
{
    if (!rather.isNull()) {
        if (const auto placed = Beside(size, minimum, rather.united(avoid), screen))
            return *placed;
    }
    if (const auto placed = Beside(size, minimum, avoid, screen))
        return *placed;
    // No room beside it: the corner where the window hides the least.
    QRect least;
    qint64 leastCovered = -1;
    for (const QPoint& corner :
         {screen.topLeft(), QPoint(screen.right() - size.width() + 1, screen.top()),
          QPoint(screen.left(), screen.bottom() - size.height() + 1),
          QPoint(screen.right() - size.width() + 1, screen.bottom() - size.height() + 1)}) {
        const QRect placed(corner, size);
        const QRect covered = placed.intersected(avoid);
        const qint64 area = covered.isEmpty() ? 0 : qint64(covered.width()) * covered.height();
        if (leastCovered < 0 || area < leastCovered) {
            least = placed;
            leastCovered = area;
        }
    }
    return least;
}

void TkxCropWindow::PlaceBeside(const QRect& avoid, const QRect& rather)
{
    // Used when the window is shown next (showEvent), on the screen it is shown on.
    FAvoid = avoid;
    FRather = rather;
}

QRect TkxCropWindow::PictureBoxGeometry() const
{
    return FBox->isVisibleTo(this) ? FBox->geometry() : QRect();
}

QSizeF TkxCropWindow::TurnedSize() const
{
    if (const auto& source = FProcessor.SourceBitmap())
        return QSizeF(source->Width(), source->Height());
    const TkxPictureEntry* entry = FProcessor.Selected();
    if (!entry)
        return {};
    const bool quarter = entry->Angle == 90 || entry->Angle == 270;
    return quarter ? QSizeF(entry->ImageSize.Y, entry->ImageSize.X)
                   : QSizeF(entry->ImageSize.X, entry->ImageSize.Y);
}

void TkxCropWindow::Layout()
{
    const TkxPictureEntry* entry = FProcessor.Selected();
    const QSizeF picture = TurnedSize();
    const QRect box = entry ? PictureBox(picture, Inner()) : QRect();
    if (box.isEmpty()) {
        FBox->hide();
        return;
    }
    FBox->setGeometry(box);
    FSelection->setGeometry(FBox->rect());
    FBox->show();
    // A crop that is on but not set yet (the render sets it) is the whole picture.
    const bool cropped = entry->CropEnabled && entry->CropRect.Width() > 0;
    FSelection->SetSelection(cropped ? CropToSelection(entry->CropRect, picture, box.size())
                                     : QRectF(FBox->rect()));
}

void TkxCropWindow::Refresh(bool reload)
{
    Layout();
    if (reload)
        FPictureStale = true;
    // A hidden window loads its picture when it is shown.
    if (isVisible())
        LoadPicture();
}

void TkxCropWindow::LoadPicture()
{
    const std::shared_ptr<const TkxBitmap>& source = FProcessor.SourceBitmap();
    if (!FProcessor.Selected() || !source) {
        FBox->SetPicture(QImage());
        FShownSource.reset();
        FPictureStale = false;
        return;
    }
    const qreal dpr = devicePixelRatioF();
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
    picture.setDevicePixelRatio(dpr);
    FBox->SetPicture(std::move(picture));
    FShownSource = source;
    FShownSize = target;
    FPictureStale = false;
}

void TkxCropWindow::ToggleShown()
{
    TkxPictureEntry* entry = FProcessor.Selected();
    if (!entry)
        return;
    if (isVisible()) {
        hide(); // the crop stays on
        return;
    }
    entry->CropEnabled = true;
    show();
    raise();
    FProcessor.StartPreview();
}

void TkxCropWindow::ApplyClick()
{
    hide(); // the crop stays on, as it was last dragged
}

void TkxCropWindow::ResetClick()
{
    if (!FProcessor.Selected() || FBox->isHidden())
        return;
    FSelection->SetSelection(QRectF(FBox->rect()));
    OnSelectionChanged(FSelection->Selection());
}

void TkxCropWindow::OnSelectionChanged(const QRectF& selection)
{
    TkxPictureEntry* entry = FProcessor.Selected();
    if (!entry)
        return;
    entry->CropEnabled = true;
    entry->CropRect = SelectionToCrop(selection, TurnedSize(), QSizeF(FBox->size()));
    emit CropChanged();
}

// ---- The window ------------------------------------------------------------------------------

void TkxCropWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (auto* grip = findChild<QSizeGrip*>())
        grip->move(width() - grip->width() - 6, height() - grip->height() - 6);
    const int bottom = MarginBottom();
    FControls->setGeometry(MarginLeft, height() - bottom + 12, width() - MarginLeft - MarginRight,
                           bottom - 24);
    if (!FProcessor.Selected())
        return;
    Layout();
    if (isVisible())
        LoadPicture();
}

void TkxCropWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    const QScreen* screen =
        parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    // Placed beside the preview it changes at its first showing, and again whenever it would
    // cover it (the main window moved or grew); where the user put it otherwise stays.
    if (screen && (!FPlaced || (FAvoid && geometry().intersects(*FAvoid)))) {
        FPlaced = true;
        const QRect available = screen->availableGeometry();
        if (FAvoid) {
            setGeometry(Placement(size(), minimumSize(), *FAvoid, available, FRather));
        } else {
            QRect frame = geometry();
            frame.moveCenter(available.center());
            move(frame.topLeft());
        }
    }
    // Its keys (Enter, Backspace) work at once.
    activateWindow();
    Layout();
    LoadPicture();
}

void TkxCropWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(0.9);
    const QRectF panel = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1));
    p.setBrush(QColor(0x26, 0x28, 0x2B));
    p.drawRoundedRect(panel, 8, 8);
    p.setOpacity(1.0);
    QFont title = font();
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(0xF0, 0xF0, 0xF0));
    //: Title of the crop window.
    p.drawText(QRect(0, 0, width(), MarginTop), Qt::AlignCenter, tr("Cropping"));
}

// The window has no frame of its own: it is moved by dragging its background.
void TkxCropWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    FMoving = true;
    FMoveOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TkxCropWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (FMoving && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - FMoveOffset);
}

void TkxCropWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        FMoving = false;
}

// ---- Rotation --------------------------------------------------------------------------------

void RotateSelectedPicture(TkxProcessor& processor, TkxPreviewView& view, int quarterTurns)
{
    TkxPictureEntry* entry = processor.Selected();
    if (!entry)
        return;
    // The crop belonged to the picture as it was turned; the next render sets it to the whole
    // turned picture when the crop is on.
    entry->CropRect = TkxRect{};
    entry->Angle = ((entry->Angle + 90 * quarterTurns) % 360 + 360) % 360;
    view.SetPanOffset(QPointF());
    view.FitOnNextLayout();
    processor.InvalidateSource();
    processor.StartPreview();
}
