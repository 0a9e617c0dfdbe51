/*
 * Builds and paints the window's overlay widgets: a drop square whose arrow bounces while an
 * accepted drag hovers, and a veiled layer base that fades a content box in and out, with the
 * About box and the run progress box built on it. The drop target asks the window's CanAccept
 * function on enter, move and drop, and hands accepted drops to Dropped. While a fade runs, a
 * layer hides its real box and paints a grabbed pixmap of it at the current level, then shows the
 * box again when the fade ends. Each subclass calls SetContent in its constructor so the fade
 * knows which box to grab. The progress box reports Cancel through a signal and keeps the button
 * disabled until ResetCancel.
 */
#include "overlays.h"

#include "icons.h"
#include "library_versions.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

// ---- Drop target -------------------------------------------------------------------------------

TkxDropTarget::TkxDropTarget(QWidget* parent)
    : QWidget(parent)
    , FBounce(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("dragTarget"));
    setAcceptDrops(true);
    // The frame drawn in paintEvent is inset 30 from this square, so at 264 it spans 30 to 234, a
    // box 204 wide.
    setFixedSize(264, 264);
    // The arrow lifts by 20 and comes back down in 0.6 seconds, for as long as the drag lasts.
    FBounce->setDuration(600);
    FBounce->setStartValue(0.0);
    FBounce->setKeyValueAt(0.5, -20.0);
    FBounce->setEndValue(0.0);
    FBounce->setEasingCurve(QEasingCurve::InOutSine);
    // A loop count of -1 repeats until stopped, which only SetDragActive(false) does.
    FBounce->setLoopCount(-1);
    connect(FBounce, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        FLift = value.toReal();
        update();
    });
}

void TkxDropTarget::SetDragActive(bool active)
{
    // Repeated calls with the same state return here, so a bounce already running is not restarted
    // from its start.
    if (FDragActive == active)
        return;
    FDragActive = active;
    // With animations off the drawing stays at rest even while a drag is active; stop leaves the
    // last animated value, so FLift is reset to 0 by hand.
    if (active && FAnimated) {
        FBounce->start();
    } else {
        FBounce->stop();
        FLift = 0;
    }
    update();
}

void TkxDropTarget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(0.6);
    // The translation moves the whole drawing, frame and caption included; FLift runs from 0 to
    // -20, so everything rises up to 20 pixels.
    p.translate(0, FLift);
    const QRectF square(0, 0, width(), height());

    // The frame: dashed, round-capped, inset 30 from the square.
    QPen frame(QColor(0x40, 0x44, 0x4C), 4, Qt::CustomDashLine, Qt::RoundCap, Qt::RoundJoin);
    frame.setDashPattern({3, 3});
    p.setPen(frame);
    p.setBrush(QColor(255, 255, 255, 110));
    p.drawRoundedRect(square.adjusted(30, 30, -30, -30), 11, 11);

    // The arrow, pointing down into the frame.
    const QPointF c = square.center() - QPointF(0, 22);
    QPainterPath arrow;
    arrow.moveTo(c + QPointF(-9, -32));
    arrow.lineTo(c + QPointF(9, -32));
    arrow.lineTo(c + QPointF(9, 0));
    arrow.lineTo(c + QPointF(24, 0));
    arrow.lineTo(c + QPointF(0, 26));
    arrow.lineTo(c + QPointF(-24, 0));
    arrow.lineTo(c + QPointF(-9, 0));
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPath(arrow);

    QFont font = p.font();
    font.setBold(true);
    font.setPointSizeF(18);
    p.setFont(font);
    p.setPen(Qt::black);
    // The caption box starts 20 below the centre (y 152 at 264), stays inside the frame's width
    // and is 50 tall, so the wrapped caption fits on two lines.
    const QRectF text(square.left() + 30, square.center().y() + 20, square.width() - 60, 50);
    p.drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, tr("Drop Images Here"));
}

void TkxDropTarget::dragEnterEvent(QDragEnterEvent* event)
{
    // With CanAccept unset every drag is refused; ignoring the enter event means Qt sends this
    // drag no move or drop events.
    if (CanAccept && CanAccept(event->mimeData())) {
        event->acceptProposedAction();
        SetDragActive(true);
    } else {
        event->ignore();
    }
}

void TkxDropTarget::dragMoveEvent(QDragMoveEvent* event)
{
    if (CanAccept && CanAccept(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TkxDropTarget::dragLeaveEvent(QDragLeaveEvent*)
{
    SetDragActive(false);
}

void TkxDropTarget::dropEvent(QDropEvent* event)
{
    // The bounce stops before the check, so a refused drop also leaves the drawing at rest.
    SetDragActive(false);
    if (!CanAccept || !CanAccept(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (Dropped)
        Dropped(event->mimeData());
}

// ---- Fading layer ------------------------------------------------------------------------------

TkxFadingLayer::TkxFadingLayer(QColor veil, QWidget* parent)
    : QWidget(parent)
    , FVeil(veil)
    , FFade(new QVariantAnimation(this))
{
    // Both directions take 200 ms, whatever the start level.
    FFade->setDuration(200);
    connect(FFade, &QVariantAnimation::valueChanged, this, [this](const QVariant& level) {
        FLevel = level.toReal();
        update();
    });
    // The end of an animation lands in EndFade, which puts the real box back in place of its
    // picture.
    connect(FFade, &QVariantAnimation::finished, this, &TkxFadingLayer::EndFade);
    // Strong focus lets FadeIn's setFocus take keyboard focus, so subclasses get Escape and Enter.
    setFocusPolicy(Qt::StrongFocus);
    hide();
}

void TkxFadingLayer::TakeSnapshot()
{
    // With a picture already taken (a fade reversed midway) the old picture stays, since the box
    // it came from is hidden now.
    if (!FContent || !FSnapshot.isNull())
        return;
    if (layout())
        layout()->activate(); // a layer just shown has not placed its box yet
    FSnapshotAt = FContent->pos();
    FSnapshot = FContent->grab();
    FContent->hide();
}

void TkxFadingLayer::EndFade()
{
    FFade->stop();
    // The level snaps to its end value, whether the fade finished or was skipped.
    FLevel = FShown ? 1 : 0;
    FSnapshot = QPixmap();
    if (FContent)
        FContent->show();
    // Only a fade out hides the layer; after a fade in it stays visible with its real box.
    if (!FShown)
        hide();
    update();
}

void TkxFadingLayer::FadeIn()
{
    // Read before show: a fade in interrupting a fade out resumes from the current level, e.g. 0.4
    // to 1, instead of dropping to 0 first.
    const bool wasVisible = isVisible();
    FShown = true;
    FFade->stop();
    raise();
    show();
    setFocus(Qt::OtherFocusReason);
    // Without animations EndFade sets the level to 1 and shows the box at once.
    if (!FAnimated) {
        EndFade();
        return;
    }
    TakeSnapshot();
    FFade->setStartValue(wasVisible ? FLevel : 0.0);
    FFade->setEndValue(1.0);
    FFade->start();
}

void TkxFadingLayer::FadeOut()
{
    FShown = false;
    FFade->stop();
    // A layer already hidden skips the animation; EndFade only sets the level to 0 and keeps it
    // hidden.
    if (!FAnimated || !isVisible()) {
        EndFade();
        return;
    }
    TakeSnapshot();
    // Starting from the current level, a fade in stopped at 0.7 fades out from 0.7 to 0.
    FFade->setStartValue(FLevel);
    FFade->setEndValue(0.0);
    FFade->start();
}

void TkxFadingLayer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QColor veil = FVeil;
    // The veil's own alpha scales with the level: the About veil's 0x60 (96) at level 0.5 paints
    // with alpha 48.
    veil.setAlphaF(FVeil.alphaF() * FLevel);
    p.fillRect(rect(), veil);
    if (!FSnapshot.isNull()) {
        // Only the picture fades; without one the real box is visible and paints itself at full
        // opacity.
        p.setOpacity(FLevel);
        p.drawPixmap(FSnapshotAt, FSnapshot);
    }
}

// ---- About -------------------------------------------------------------------------------------

namespace {

// The About box's title with a soft shadow of its own. A graphics effect cannot do it: the
// layer fades with an opacity effect, and an effect inside another one is painted while the
// outer one holds the painter, which Qt refuses with a warning for every frame.
class ShadowTitle : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(font());
        const QRectF area = contentsRect();
        const Qt::Alignment align = alignment();
        // A few faint copies around the offset make the blur; then the text itself.
        for (const QPointF offset :
             {QPointF(1.5, 1.5), QPointF(2.5, 2), QPointF(1, 2.5), QPointF(2.5, 3)}) {
            p.setPen(QColor(0, 0, 0, 45));
            p.drawText(area.translated(offset), int(align), text());
        }
        // The palette's foreground colour lets a style sheet colour the title itself.
        p.setPen(palette().color(foregroundRole()));
        p.drawText(area, int(align), text());
    }
};

} // namespace

TkxAboutOverlay::TkxAboutOverlay(const QString& version, QWidget* parent)
    : TkxFadingLayer(QColor(0x02, 0x02, 0x02, 0x60), parent)
{
    setObjectName(QStringLiteral("layoutAbout"));
    auto* outer = new QVBoxLayout(this);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("aboutPanel"));
    panel->setMinimumSize(353, 207);
    panel->setMaximumWidth(560);
    // Centred at its size hint, the panel sits in the middle of a layer that covers the window.
    outer->addWidget(panel, 0, Qt::AlignCenter);
    // Fades grab this panel, not the whole layer with its veil.
    SetContent(panel);

    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(22, 18, 22, 18);
    layout->setSpacing(18);
    auto* picture = new QLabel(panel);
    picture->setPixmap(
        StamporaIcon(QStringLiteral("app")).pixmap(QSize(96, 96), devicePixelRatioF()));
    layout->addWidget(picture, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    auto* title = new ShadowTitle(QStringLiteral("Stampora"), panel);
    title->setObjectName(QStringLiteral("aboutTitle"));
    auto* labelVersion = new QLabel(tr("Version %1").arg(version), panel);
    labelVersion->setObjectName(QStringLiteral("labelVersion"));
    auto* what = new QLabel(tr("Batch image processing: styles and watermarks for many pictures "
                               "at once, their metadata kept."),
                            panel);
    what->setObjectName(QStringLiteral("labelAboutWhat"));
    what->setWordWrap(true);
    auto* licence = new QLabel(tr("Free software under the GNU General Public License, "
                                  "version 3 or later."),
                               panel);
    licence->setObjectName(QStringLiteral("labelLicence"));
    licence->setWordWrap(true);
    QStringList libraries;
    // A library without a version shows its name alone; otherwise name and version are joined by a
    // space, and entries by ", ".
    for (const TkxLibraryVersion& library : LibraryVersions())
        libraries << (library.Version.isEmpty()
                          ? library.Name
                          : QStringLiteral("%1 %2").arg(library.Name, library.Version));
    //: %1: the libraries and their versions, "Qt 6.4.2, libjpeg-turbo 2.1.5, …".
    auto* builtWith =
        new QLabel(tr("Made with %1.").arg(libraries.join(QStringLiteral(", "))), panel);
    builtWith->setObjectName(QStringLiteral("labelLibraries"));
    builtWith->setWordWrap(true);
    QFont small = builtWith->font();
    // The library line is set at nine tenths of the label's font size, e.g. 10 points become 9.
    small.setPointSizeF(small.pointSizeF() * 0.9);
    builtWith->setFont(small);
    auto* ok = new QPushButton(tr("OK"), panel);
    ok->setObjectName(QStringLiteral("btnOkAbout"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TkxAboutOverlay::OkClicked);
    // The stretches above and below centre the column vertically beside the picture.
    column->addStretch();
    column->addWidget(title);
    column->addWidget(labelVersion);
    column->addSpacing(6);
    column->addWidget(what);
    column->addWidget(licence);
    column->addWidget(builtWith);
    column->addSpacing(12);
    column->addWidget(ok, 0, Qt::AlignLeft);
    column->addStretch();
    layout->addLayout(column, 1);
}

void TkxAboutOverlay::keyPressEvent(QKeyEvent* event)
{
    // Escape, Return and Enter close the box as the OK button does; other keys go to the base
    // class.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        emit OkClicked();
        return;
    }
    TkxFadingLayer::keyPressEvent(event);
}

// ---- Progress ----------------------------------------------------------------------------------

TkxProgressOverlay::TkxProgressOverlay(QWidget* parent)
    : TkxFadingLayer(QColor(0x00, 0x00, 0x03, 0x82), parent)
    , FText(nullptr)
    , FBar(nullptr)
    , FCancel(nullptr)
{
    setObjectName(QStringLiteral("layoutIndicator"));
    auto* outer = new QVBoxLayout(this);
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("loadingIndicator"));
    box->setMinimumWidth(380);
    box->setMaximumWidth(560);
    outer->addWidget(box, 0, Qt::AlignCenter);
    SetContent(box);

    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(10);
    FText = new QLabel(box);
    FText->setObjectName(QStringLiteral("loadingText"));
    FText->setWordWrap(true);
    FText->setTextInteractionFlags(Qt::NoTextInteraction);
    FBar = new QProgressBar(box);
    FBar->setObjectName(QStringLiteral("loadingAni"));
    // A range of 0 to 0 shows a running indicator until SetProgress gives a total.
    FBar->setRange(0, 0);
    FBar->setTextVisible(true);
    FCancel = new QPushButton(tr("Cancel"), box);
    FCancel->setObjectName(QStringLiteral("btnCancelRun"));
    connect(FCancel, &QPushButton::clicked, this, [this] {
        // Disabling the button before emitting stops a second click or Escape from asking again.
        FCancel->setEnabled(false);
        FText->setText(tr("Cancelling..."));
        emit CancelRequested();
    });
    layout->addWidget(FText);
    layout->addWidget(FBar);
    layout->addWidget(FCancel, 0, Qt::AlignRight);
}

void TkxProgressOverlay::SetText(const QString& text)
{
    FText->setText(text);
}

QString TkxProgressOverlay::Text() const
{
    return FText->text();
}

void TkxProgressOverlay::SetProgress(int done, int total)
{
    // A total of 0 or less goes back to the running indicator and ignores done.
    if (total <= 0) {
        FBar->setRange(0, 0);
        return;
    }
    FBar->setRange(0, total);
    FBar->setValue(done);
    // QProgressBar replaces %v and %m with value and maximum, so done 3 of total 12 reads "3 of
    // 12".
    FBar->setFormat(tr("%v of %m"));
}

void TkxProgressOverlay::ResetCancel()
{
    // Only the button is re-enabled; "Cancelling..." stays until SetText replaces it.
    FCancel->setEnabled(true);
}

void TkxProgressOverlay::keyPressEvent(QKeyEvent* event)
{
    // Escape cancels only while the button is enabled; after a cancel it falls through to the base
    // class.
    if (event->key() == Qt::Key_Escape && FCancel->isEnabled()) {
        FCancel->click();
        return;
    }
    TkxFadingLayer::keyPressEvent(event);
}
