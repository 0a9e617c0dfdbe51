// The layers the main window lays over its parts: the drop target shown while the picture list
// is empty, the progress overlay of a generation run and the About box. Each one covers its
// area of the window and is placed by the window when it is resized.
//
// Thread affinity: main thread.
#pragma once

#include <QPixmap>
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QVariantAnimation;
class QMimeData;

// The square "Drop Images Here" target. It takes drops itself (the window decides what is
// accepted and what a drop adds) and lets its arrow bounce while something is dragged over it.
class TkxDropTarget : public QWidget {
    Q_OBJECT
public:
    explicit TkxDropTarget(QWidget* parent = nullptr);

    // Whether a drag may be dropped; set by the window.
    std::function<bool(const QMimeData*)> CanAccept;
    // A drop that CanAccept allowed; set by the window.
    std::function<void(const QMimeData*)> Dropped;

    void SetAnimated(bool animated) { FAnimated = animated; }
    // The arrow bounces while a drag is over the target (or the window around it).
    void SetDragActive(bool active);
    bool DragActive() const { return FDragActive; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QVariantAnimation* FBounce;
    qreal FLift = 0;
    bool FAnimated = true;
    bool FDragActive = false;
};

// A translucent layer over the whole window that fades in and out in 0.2 seconds (at once when
// animations are off). While it fades, its box is drawn as a picture of itself at the fading
// opacity: a graphics effect over the whole layer would be painted over the preview's own
// half-transparent buttons, and an effect painted within another one fails with a QPainter
// warning for every frame.
class TkxFadingLayer : public QWidget {
    Q_OBJECT
public:
    TkxFadingLayer(QColor veil, QWidget* parent);

    void SetAnimated(bool animated) { FAnimated = animated; }
    void FadeIn();
    void FadeOut();
    // Shown and not fading out.
    bool IsShown() const { return FShown; }

protected:
    // The box the layer shows over its veil (set once by the layer).
    void SetContent(QWidget* content) { FContent = content; }
    void paintEvent(QPaintEvent* event) override;

private:
    // Draws the box as a picture from now on, and hides the box itself.
    void TakeSnapshot();
    void EndFade();

    QColor FVeil;
    QVariantAnimation* FFade;
    qreal FLevel = 1; // how far faded in: 0 … 1
    QWidget* FContent = nullptr;
    QPixmap FSnapshot;
    QPoint FSnapshotAt;
    bool FAnimated = true;
    bool FShown = false;
};

// The About box: the program's picture, its name, "Version …", what it is, its licence, the
// libraries it is made with (and their versions), and "OK".
class TkxAboutOverlay : public TkxFadingLayer {
    Q_OBJECT
public:
    explicit TkxAboutOverlay(const QString& version, QWidget* parent);

signals:
    void OkClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The overlay of a generation run: a running indicator, the file being generated, how far the
// run is, and "Cancel".
class TkxProgressOverlay : public TkxFadingLayer {
    Q_OBJECT
public:
    explicit TkxProgressOverlay(QWidget* parent);

    void SetText(const QString& text);
    QString Text() const;
    // total 0: a running indicator without a known end.
    void SetProgress(int done, int total);
    // Cancel pressed: the button stays disabled until the next run.
    void ResetCancel();

signals:
    void CancelRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* FText;
    QProgressBar* FBar;
    QPushButton* FCancel;
};
