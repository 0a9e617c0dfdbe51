// TkxNumberBox: a spin box for a single that clamps to Min … Max and reports only what the user
// does. A typed value is taken when the user presses Enter or leaves the box; the arrows, the
// arrow keys and the wheel (only while the box has the focus) step it by Step. Each is clamped
// to the range and reported once, and only when it differs from the value held.
//
// The range may change under a value (a watermark's offset limits follow each render): the
// box then keeps the value it holds and clamps only the next value it is given. Values set by
// the program (SetValue, ShowValue) are never reported.
//
// Thread affinity: main thread.
#pragma once

#include <QAbstractSpinBox>

class TkxNumberBox : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit TkxNumberBox(QWidget* parent = nullptr);

    // Keeps the value held, even when it now lies outside.
    void SetRange(double min, double max);
    double Min() const { return FMin; }
    double Max() const { return FMax; }
    // Digits after the decimal point that the box shows and takes (0 for whole numbers).
    void SetDecimals(int decimals);
    int Decimals() const { return FDecimals; }
    void SetStep(double step) { FStep = step; }
    double Step() const { return FStep; }

    double Value() const { return FValue; }
    // From code: clamped to Min … Max, shown, not reported. Returns the value held.
    double SetValue(double value);
    // Shows a value that its owner has already checked, exactly as given (not clamped, not
    // reported). A value equal to the one held leaves the text alone, so that what the user
    // is typing survives a refresh.
    void ShowValue(double value);

    // The text for a value: its decimals, without trailing zeros.
    QString TextFor(double value) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void stepBy(int steps) override;

signals:
    // The user set a new value (typed and confirmed, or stepped).
    void ValueEdited(double value);

protected:
    StepEnabled stepEnabled() const override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void Commit();
    void Take(double value);
    double Clamp(double value) const;
    double RoundToDecimals(double value) const;
    void ShowText();

    double FMin = 0;
    double FMax = 100;
    double FValue = 0;
    double FStep = 1;
    int FDecimals = 2;
};
