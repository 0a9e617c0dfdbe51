// TkxNumberBox: a spin box for a single that clamps to Min … Max and reports only what the user
// does. A typed value is taken as the user types, once the typing pauses for TypingPauseMs, as
// long as it lies within the range; it is also taken, clamped, when the user presses Enter or
// leaves the box. The arrows, the arrow keys and the wheel (only while the box has the focus)
// step it by Step. Each is reported once, and only when it differs from the value held.
//
// While the user types, the text is the user's: a value taken during a pause, or shown by the
// owner meanwhile, leaves the text and the caret alone. The text shows the value held again when
// the user presses Enter or leaves the box.
//
// The range may change under a value (a watermark's offset limits follow each render): the
// box then keeps the value it holds and clamps only the next value it is given. Values set by
// the program (SetValue, ShowValue) are never reported.
//
// Thread affinity: main thread.
#pragma once

#include <QAbstractSpinBox>
#include <QTimer>

class TkxNumberBox : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit TkxNumberBox(QWidget* parent = nullptr);

    // The pause in typing after which a typed value within the range is taken.
    static constexpr int TypingPauseMs = 330;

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
    // From code: clamped to Min … Max, shown, not reported. Returns the value held. The value
    // held again leaves the text the user is typing alone.
    double SetValue(double value);
    // Shows a value that its owner has already checked, exactly as given (not clamped, not
    // reported). A value equal to the one held, or any value while the user is typing, leaves
    // the text alone, so that what the user is typing survives a refresh.
    void ShowValue(double value);
    // Whether the text holds typing that Enter or leaving the box has not confirmed yet.
    bool Typing() const { return FTyping; }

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
    void OnTextEdited();
    void TakeTyped();
    void Take(double value);
    double Clamp(double value) const;
    double RoundToDecimals(double value) const;
    void ShowText();

    double FMin = 0;
    double FMax = 100;
    double FValue = 0;
    double FStep = 1;
    int FDecimals = 2;
    bool FTyping = false;
    QTimer FTypingTimer;
};
