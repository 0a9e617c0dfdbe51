// TkxLinkToggle: a padlock toggle with a bracket joining two boxes above each other (the
// width and height of a size). Checked, the padlock is shut: the two values keep their
// proportion. It is a checkable button without a caption; toggling is reported by clicked.
//
// Thread affinity: main thread.
#pragma once

#include <QAbstractButton>

class TkxLinkToggle : public QAbstractButton {
    Q_OBJECT
public:
    explicit TkxLinkToggle(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
