#include "align_grid.h"

#include <QGridLayout>
#include <QToolButton>

namespace {
const char* const kAnchorNames[9] = {"Top left",    "Top centre",    "Top right",
                                     "Middle left", "Centre",        "Middle right",
                                     "Bottom left", "Bottom centre", "Bottom right"};
}

TkxAlignGrid::TkxAlignGrid(QWidget* parent)
    : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(1);
    for (int i = 0; i < 9; ++i) {
        auto* button = new QToolButton(this);
        button->setFixedSize(19, 19);
        button->setFocusPolicy(Qt::TabFocus);
        button->setToolTip(QString::fromLatin1(kAnchorNames[i]));
        button->setAccessibleName(button->toolTip());
        connect(button, &QToolButton::clicked, this, [this, i] {
            SetAlign(i);
            emit AlignClicked(i);
        });
        grid->addWidget(button, i / 3, i % 3);
        FButtons[std::size_t(i)] = button;
    }
    SetAlign(0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TkxAlignGrid::SetAlign(int index)
{
    FAlign = index;
    for (int i = 0; i < 9; ++i)
        FButtons[std::size_t(i)]->setText(i == index ? QStringLiteral("o") : QString());
}
