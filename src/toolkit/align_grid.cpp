/*
 * Builds a 3 × 3 grid of checkable tool buttons, one per anchor index, and keeps at most one of
 * them checked and carrying a dot. A click goes through SetAlign and then emits AlignClicked, so
 * listeners see the grid already updated. The dot is drawn once, with the palette and pixel ratio
 * of the first SetAlign, and reused after that.
 */
#include "align_grid.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace {
// The buttons' tooltips, translated where they are shown.
const char* const kAnchorNames[9] = {QT_TRANSLATE_NOOP("TkxAlignGrid", "Top left"),
                                     QT_TRANSLATE_NOOP("TkxAlignGrid", "Top centre"),
                                     QT_TRANSLATE_NOOP("TkxAlignGrid", "Top right"),
                                     QT_TRANSLATE_NOOP("TkxAlignGrid", "Middle left"),
                                     QT_TRANSLATE_NOOP("TkxAlignGrid", "Centre"),
                                     QT_TRANSLATE_NOOP("TkxAlignGrid", "Middle right"),
                                     QT_TRANSLATE_NOOP("TkxAlignGrid", "Bottom left"),
                                     QT_TRANSLATE_NOOP("TkxAlignGrid", "Bottom centre"),
                                     QT_TRANSLATE_NOOP("TkxAlignGrid", "Bottom right")};
} // namespace

TkxAlignGrid::TkxAlignGrid(QWidget* parent)
    : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(1);
    for (int i = 0; i < 9; ++i) {
        auto* button = new QToolButton(this);
        button->setFixedSize(19, 19);
        button->setIconSize(QSize(9, 9));
        button->setCheckable(true); // read out as "checked" for the chosen anchor
        button->setFocusPolicy(Qt::TabFocus);
        button->setToolTip(QCoreApplication::translate("TkxAlignGrid", kAnchorNames[i]));
        button->setAccessibleName(button->toolTip());
        connect(button, &QToolButton::clicked, this, [this, i] {
            SetAlign(i);
            emit AlignClicked(i);
        });
        // Row i / 3 and column i % 3. For example, 5 gives row 1, column 2 (middle right).
        grid->addWidget(button, i / 3, i % 3);
        FButtons[std::size_t(i)] = button;
    }
    // This must run after the loop, because SetAlign touches all nine buttons. It also builds the
    // dot.
    SetAlign(0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TkxAlignGrid::SetAlign(int index)
{
    FAlign = index;
    // The chosen cell carries a filled dot in the highlight colour.
    if (FMarker.isNull()) {
        const qreal dpr = devicePixelRatioF();
        // The pixmap is sized in device pixels so the dot stays sharp. At a ratio of 2 it is 18 ×
        // 18.
        QPixmap dot(QSize(9, 9) * dpr);
        dot.setDevicePixelRatio(dpr);
        dot.fill(Qt::transparent);
        QPainter p(&dot);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(palette().color(QPalette::Highlight));
        // The half-pixel inset keeps the antialiased edge inside the pixmap.
        p.drawEllipse(QRectF(0.5, 0.5, 8, 8));
        p.end();
        FMarker = QIcon(dot);
    }
    // An index outside 0 … 8 leaves every button unchecked and blank.
    for (int i = 0; i < 9; ++i) {
        QToolButton* button = FButtons[std::size_t(i)];
        button->setIcon(i == index ? FMarker : QIcon());
        button->setChecked(i == index);
    }
}
