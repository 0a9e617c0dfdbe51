// TkxAlignGrid: the nine anchors of a watermark as a 3 × 3 grid of small buttons, index
// row × 3 + column (0 top left … 8 bottom right). The button of the current anchor shows "o",
// the others nothing. A click makes the clicked button current and reports its index; setting
// the anchor from code reports nothing. An index outside 0 … 8 marks no button.
//
// Thread affinity: main thread.
#pragma once

#include <QIcon>
#include <QWidget>

#include <array>

class QToolButton;

class TkxAlignGrid : public QWidget {
    Q_OBJECT
public:
    explicit TkxAlignGrid(QWidget* parent = nullptr);

    int Align() const { return FAlign; }
    // From code: marks the button, not reported.
    void SetAlign(int index);
    QToolButton* Button(int index) const { return FButtons[std::size_t(index)]; }

signals:
    void AlignClicked(int index);

private:
    std::array<QToolButton*, 9> FButtons{};
    int FAlign = 0;
    QIcon FMarker; // the chosen cell's dot
};
