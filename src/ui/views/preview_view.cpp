#include "preview_view.h"

#include "geometry.h"
#include "resample.h"

#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

enum class Symbol { Crop, RotateLeft, RotateRight };

// The button symbols are drawn here rather than shipped as pictures, at twice the size for
// sharp edges on HiDPI screens.
QIcon MakeSymbol(Symbol symbol)
{
    QPixmap pixmap(40, 40);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(0x30, 0x30, 0x30), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    switch (symbol) {
    case Symbol::Crop:
        // Two interlocked corners, the usual picture of a crop.
        p.drawPolyline(QPolygonF({QPointF(6, 2), QPointF(6, 14), QPointF(18, 14)}));
        p.drawPolyline(QPolygonF({QPointF(2, 6), QPointF(14, 6), QPointF(14, 18)}));
        break;
    case Symbol::RotateLeft:
    case Symbol::RotateRight: {
        const bool left = symbol == Symbol::RotateLeft;
        QPainterPath arc;
        // Three quarters of a circle, open at the top, with the arrow head at its end.
        arc.arcMoveTo(QRectF(4, 4, 12, 12), left ? 60 : 120);
        arc.arcTo(QRectF(4, 4, 12, 12), left ? 60 : 120, left ? 270 : -270);
        p.drawPath(arc);
        const QPointF tip = arc.pointAtPercent(1.0);
        const QPointF dir = left ? QPointF(1, 0) : QPointF(-1, 0);
        p.setBrush(pen.color());
        p.drawPolygon(QPolygonF({tip + QPointF(0, -3.2), tip + QPointF(0, 3.2), tip + dir * 3.5}));
        break;
    }
    }
    return QIcon(pixmap);
}

// Light grey and white squares, 8 units each, behind a picture to show its transparency.
QBrush MakeCheckerBrush()
{
    QPixmap tile(16, 16);
    tile.fill(Qt::white);
    QPainter p(&tile);
    const QColor grey(0xD8, 0xD8, 0xD8);
    p.fillRect(0, 0, 8, 8, grey);
    p.fillRect(8, 8, 8, 8, grey);
    return QBrush(tile);
}

QToolButton* MakeButton(QWidget* parent, const char* name, const QString& text,
                        const QString& tip = {})
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(tip.isEmpty() ? text : tip);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::ArrowCursor);
    auto* opacity = new QGraphicsOpacityEffect(button);
    opacity->setOpacity(0.7);
    button->setGraphicsEffect(opacity);
    return button;
}

// Above this many device pixels a smooth copy is not kept; drawing then samples bilinearly.
constexpr qint64 MaxSmoothCachePixels = 4096LL * 4096LL;

} // namespace

// The area below the bar that the picture is drawn in. Being a widget of its own, it is clipped
// to its rectangle by the window system: a picture of any shape or zoom stays inside it.
class PreviewLayer : public QWidget {
public:
    explicit PreviewLayer(TkxPreviewView& view)
        : QWidget(&view)
        , FView(view)
    {
        setObjectName(QStringLiteral("imageLayer"));
        setMinimumSize(120, 80);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent* event) override { FView.PaintLayer(event); }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        FView.LayerResized();
    }
    void mousePressEvent(QMouseEvent* event) override { FView.LayerMousePress(event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { FView.LayerMouseDoubleClick(event); }
    void mouseMoveEvent(QMouseEvent* event) override { FView.LayerMouseMove(event); }
    void mouseReleaseEvent(QMouseEvent* event) override { FView.LayerMouseRelease(event); }

private:
    TkxPreviewView& FView;
};

TkxPreviewView::TkxPreviewView(TkxProcessor& processor, QWidget* parent)
    : QWidget(parent)
    , FProcessor(processor)
    , FCheckerBrush(MakeCheckerBrush())
{
    setObjectName(QStringLiteral("previewBox"));

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("previewBar"));
    auto* crop = MakeButton(bar, "btnCrop", tr("Crop"));
    crop->setIcon(MakeSymbol(Symbol::Crop));
    crop->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto* left = MakeButton(bar, "btnRotateLeft", {}, tr("Rotate Left"));
    left->setIcon(MakeSymbol(Symbol::RotateLeft));
    auto* right = MakeButton(bar, "btnRotateRight", {}, tr("Rotate Right"));
    right->setIcon(MakeSymbol(Symbol::RotateRight));
    //: Zoom: the picture fits into the preview.
    auto* fit = MakeButton(bar, "btnFit", tr("Fit"));
    //: Zoom: one picture pixel on one screen pixel.
    auto* origin = MakeButton(bar, "btnOrigin", tr("1:1"));
    //: Moves the picture back to the middle of the preview.
    auto* center = MakeButton(bar, "btnCenter", tr("Center"));
    for (QToolButton* b : {crop, left, right})
        b->setIconSize(QSize(20, 20));

    FScaleLabel = new QLabel(bar);
    FScaleLabel->setObjectName(QStringLiteral("btnScale"));
    QFont bold = FScaleLabel->font();
    bold.setBold(true);
    bold.setPointSize(10);
    FScaleLabel->setFont(bold);
    FScaleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    FScaleLabel->setText(ScaleText());

    auto* top = new QHBoxLayout(bar);
    top->setContentsMargins(4, 4, 8, 0);
    top->setSpacing(2);
    for (QToolButton* b : {crop, left, right, fit, origin, center})
        top->addWidget(b);
    top->addStretch(1);
    top->addWidget(FScaleLabel);
    FLayer = new PreviewLayer(*this);
    // The bar takes the height its buttons need, the layer the rest: nothing drawn in the layer
    // reaches the buttons.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addWidget(FLayer, 1);

    connect(crop, &QToolButton::clicked, this, &TkxPreviewView::CropClicked);
    connect(left, &QToolButton::clicked, this, &TkxPreviewView::RotateLeftClicked);
    connect(right, &QToolButton::clicked, this, &TkxPreviewView::RotateRightClicked);
    connect(fit, &QToolButton::clicked, this, &TkxPreviewView::Fit);
    connect(origin, &QToolButton::clicked, this, &TkxPreviewView::OriginalSize);
    connect(center, &QToolButton::clicked, this, &TkxPreviewView::Center);

    FSmoothTimer.setSingleShot(true);
    FSmoothTimer.setInterval(SmoothDelayMs);
    connect(&FSmoothTimer, &QTimer::timeout, this, &TkxPreviewView::OnSmoothTimer);

    connect(&FProcessor, &TkxProcessor::PreviewStarted, this, &TkxPreviewView::OnPreviewStarted);
    connect(&FProcessor, &TkxProcessor::PreviewReady, this, &TkxPreviewView::OnPreviewReady);
    connect(&FProcessor, &TkxProcessor::PreviewFailed, this, &TkxPreviewView::OnPreviewFailed);
}

TkxPreviewView::~TkxPreviewView() = default;

QWidget* TkxPreviewView::Layer() const
{
    return FLayer;
}

QString TkxPreviewView::ScaleText() const
{
    return QString::number(qint64(RoundHalfEven(100.0f * FZoom))) + QLatin1Char('%');
}

void TkxPreviewView::SetZoom(float zoom)
{
    if (!(zoom > 0.0f) || !std::isfinite(zoom))
        return;
    FZoom = zoom;
    LayoutPreview();
}

void TkxPreviewView::SetPanOffset(QPointF offset)
{
    FPanOffset = offset;
    LayoutPreview();
}

float TkxPreviewView::FitZoom() const
{
    const TkxBitmap& work = FProcessor.WorkBitmap();
    TkxRect picture{0, 0, float(work.Width()), float(work.Height())};
    const TkxRect layer{0, 0, float(FLayer->width()), float(FLayer->height())};
    // The ratio is above 1 for a picture that does not fit; a smaller one shows at 100 %.
    const float ratio = FitRect(picture, layer);
    return ratio > 1.0f ? 1.0f / ratio : 1.0f;
}

void TkxPreviewView::LayoutPreview()
{
    const TkxBitmap& work = FProcessor.WorkBitmap();
    const float w = float(work.Width());
    const float h = float(work.Height());
    if (w * h == 0.0f)
        return;
    // A fit waits for the picture it is meant for: while a job runs, WorkBitmap is still the
    // previous picture. The zoom of the picture before does not carry over: a small picture
    // after a large one would show as a stamp.
    if (FFitPending && !FProcessor.JobRunning() && FProcessor.PreviewError().isEmpty()) {
        FZoom = FitZoom();
        FFitPending = false;
    }
    TkxRect r{0, 0, w * FZoom, h * FZoom};
    RectCenter(r, TkxRect{0, 0, float(FLayer->width()), float(FLayer->height())});
    FPictureRect = QRectF(r.Left + FPanOffset.x(), r.Top + FPanOffset.y(), r.Width(), r.Height());
    FLayer->update();
    FScaleLabel->setText(ScaleText());
}

void TkxPreviewView::Fit()
{
    if (!HasPicture())
        return;
    FPanOffset = QPointF();
    FZoom = FitZoom();
    FHighQuality = false;
    LayoutPreview();
}

void TkxPreviewView::OriginalSize()
{
    if (!HasPicture())
        return;
    FZoom = 1.0f;
    LayoutPreview();
}

void TkxPreviewView::Center()
{
    FPanOffset = QPointF();
    LayoutPreview();
}

// ---- Mouse -----------------------------------------------------------------------------------

void TkxPreviewView::BeginDrag(QPointF viewPos, bool doubleClick)
{
    FDragging = true;
    FDragStart = viewPos - FPictureRect.topLeft();
    if (doubleClick) {
        FPanOffset = QPointF();
        LayoutPreview();
    }
}

void TkxPreviewView::LayerMousePress(QMouseEvent* event)
{
    if (HasPicture() && event->button() == Qt::LeftButton &&
        FPictureRect.contains(event->position())) {
        BeginDrag(event->position(), false);
        event->accept();
        return;
    }
    event->ignore();
}

void TkxPreviewView::LayerMouseDoubleClick(QMouseEvent* event)
{
    if (HasPicture() && event->button() == Qt::LeftButton &&
        FPictureRect.contains(event->position())) {
        BeginDrag(event->position(), true);
        event->accept();
        return;
    }
    event->ignore();
}

void TkxPreviewView::LayerMouseMove(QMouseEvent* event)
{
    if (!HasPicture() || !FDragging || !(event->buttons() & Qt::LeftButton))
        return;
    // The grabbed point stays under the mouse: the picture moves by how far the mouse moved
    // away from it.
    const QPointF inPicture = event->position() - FPictureRect.topLeft();
    FPanOffset += inPicture - FDragStart;
    FHighQuality = false;
    LayoutPreview();
}

void TkxPreviewView::LayerMouseRelease(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        FDragging = false;
    event->ignore();
}

void TkxPreviewView::wheelEvent(QWheelEvent* event)
{
    // Taken in every case, so that the wheel never scrolls something behind the preview.
    event->accept();
    if (!HasPicture())
        return;
    const int delta =
        event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if (delta == 0)
        return;
    // Each notch of 120 scales by 1.1 forward or 0.9 backward; the mouse position does not
    // matter, the picture stays centred (plus the pan).
    FZoom += float(delta) / 120.0f * 0.1f * FZoom;
    FZoom = std::clamp(FZoom, MinZoom, MaxZoom);
    FHighQuality = false;
    LayoutPreview();
}

void TkxPreviewView::LayerResized()
{
    if (!HasPicture())
        return;
    FHighQuality = false;
    LayoutPreview();
}

// ---- The processor ---------------------------------------------------------------------------

void TkxPreviewView::OnPreviewStarted()
{
    FLayer->update(); // only the checkerboard while the job runs
}

void TkxPreviewView::OnPreviewReady(bool reloaded)
{
    ++FGeneration;
    FSmoothCache = QImage();
    if (reloaded)
        FFitPending = true;
    FHighQuality = false;
    LayoutPreview();
}

void TkxPreviewView::OnPreviewFailed()
{
    ++FGeneration;
    FSmoothCache = QImage();
    FLayer->update();
}

void TkxPreviewView::OnSmoothTimer()
{
    if (FDragging)
        return; // the next fast paint starts the timer again
    FHighQuality = true;
    FLayer->update();
}

// ---- Painting --------------------------------------------------------------------------------

void TkxPreviewView::PaintLayer(QPaintEvent* event)
{
    QPainter painter(FLayer);
    if (!HasPicture()) {
        DrawPlaceholder(painter);
        return;
    }
    if (!FProcessor.JobRunning() && !FProcessor.PreviewError().isEmpty()) {
        DrawFailure(painter);
        return;
    }
    const QRectF target = FPictureRect.adjusted(5, 5, -5, -5);
    if (target.width() <= 0 || target.height() <= 0)
        return;
    const QRectF visible = target.intersected(QRectF(event->rect()));
    if (visible.isEmpty())
        return;
    painter.setBrushOrigin(target.topLeft());
    painter.fillRect(visible, FCheckerBrush);
    // The job's result replaces WorkBitmap when it ends; until then there is nothing of this
    // render to show.
    if (FProcessor.JobRunning())
        return;
    if (!FHighQuality)
        FSmoothTimer.start();
    DrawPicture(painter, target, visible);
}

void TkxPreviewView::SetPlaceholder(const QString& text)
{
    if (FPlaceholder == text)
        return;
    FPlaceholder = text;
    update();
}

void TkxPreviewView::DrawPlaceholder(QPainter& painter)
{
    if (FPlaceholder.isEmpty())
        return;
    // Under the middle, clear of the drop target the window centres there (264 units high).
    const int lines = painter.fontMetrics().height() * 3;
    const int height = FLayer->height();
    const int top = std::min(height / 2 + 150, height - lines);
    painter.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
    painter.drawText(QRect(8, top, FLayer->width() - 16, height - top),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, FPlaceholder);
}

void TkxPreviewView::DrawPicture(QPainter& painter, const QRectF& target, const QRectF& visible)
{
    const QImage& image = FProcessor.WorkBitmap().Image();
    if (image.isNull())
        return;
    // Only the visible part is drawn: the raster engine walks the clipped spans, so the cost
    // follows the screen area, not the picture's size.
    painter.setClipRect(visible);
    if (!FHighQuality) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(target, image, QRectF(image.rect()));
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const qreal dpr = FLayer->devicePixelRatioF();
    const QSize device(int(std::lround(target.width() * dpr)),
                       int(std::lround(target.height() * dpr)));
    const double scale = double(device.width()) / image.width();
    // Below this scale bilinear sampling skips picture pixels: fine detail shimmers and
    // lettering breaks up. The picture is filtered down instead, once per picture and size.
    if (scale < kxFilteredReductionBelow && device.width() > 0 && device.height() > 0 &&
        qint64(device.width()) * device.height() <= MaxSmoothCachePixels) {
        if (FCacheGeneration != FGeneration || FCacheBits != image.constBits() ||
            FSmoothCache.size() != device) {
            FSmoothCache = ResampleImage(image, device);
            FCacheGeneration = FGeneration;
            FCacheBits = image.constBits();
        }
        painter.drawImage(target, FSmoothCache, QRectF(FSmoothCache.rect()));
        return;
    }
    painter.drawImage(target, image, QRectF(image.rect()));
}

void TkxPreviewView::DrawFailure(QPainter& painter)
{
    const TkxPictureEntry* entry = FProcessor.Selected();
    const QString name = entry ? QFileInfo(entry->FileName).fileName() : QString();
    QRect box = FLayer->rect().adjusted(24, 24, -24, -24);
    QFont titleFont = font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    painter.setPen(QColor(0x40, 0x40, 0x40));
    painter.setFont(titleFont);
    const QString title = tr("Cannot show %1").arg(name);
    QRect used;
    painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, title, &used);
    box.setTop(used.bottom() + 8);
    painter.setFont(font());
    painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     FProcessor.PreviewError());
}
