#include "number_box.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Typed numbers take a point or a comma as the decimal separator.
bool ParseNumber(QString text, double& value)
{
    text = text.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    if (text.isEmpty())
        return false;
    bool ok = false;
    value = text.toDouble(&ok);
    return ok && std::isfinite(value);
}

} // namespace

TkxNumberBox::TkxNumberBox(QWidget* parent)
    : QAbstractSpinBox(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    connect(this, &QAbstractSpinBox::editingFinished, this, &TkxNumberBox::Commit);
    // textEdited comes from the user only, never from the text the box sets itself.
    connect(lineEdit(), &QLineEdit::textEdited, this, &TkxNumberBox::OnTextEdited);
    FTypingTimer.setSingleShot(true);
    FTypingTimer.setInterval(TypingPauseMs);
    connect(&FTypingTimer, &QTimer::timeout, this, &TkxNumberBox::TakeTyped);
    ShowText();
}

void TkxNumberBox::SetRange(double min, double max)
{
    FMin = min;
    FMax = std::max(min, max);
    updateGeometry();
}

void TkxNumberBox::SetDecimals(int decimals)
{
    FDecimals = std::clamp(decimals, 0, 6);
    ShowText();
    updateGeometry();
}

double TkxNumberBox::Clamp(double value) const
{
    return std::clamp(value, FMin, FMax);
}

double TkxNumberBox::RoundToDecimals(double value) const
{
    const double scale = std::pow(10.0, FDecimals);
    return std::round(value * scale) / scale;
}

QString TkxNumberBox::TextFor(double value) const
{
    QString text = QString::number(value, 'f', FDecimals);
    if (FDecimals > 0) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

void TkxNumberBox::ShowText()
{
    FTyping = false;
    FTypingTimer.stop();
    lineEdit()->setText(TextFor(FValue));
}

double TkxNumberBox::SetValue(double value)
{
    if (!std::isfinite(value))
        value = FValue;
    value = Clamp(value);
    // The owner showing again what was just taken from the typing must not rewrite it.
    const bool same = value == FValue;
    FValue = value;
    if (!(same && FTyping))
        ShowText();
    return FValue;
}

void TkxNumberBox::ShowValue(double value)
{
    if (value == FValue)
        return; // the text may be what the user is typing over it
    FValue = value;
    // The owner's own rule may have changed what was typed: the text follows once the user
    // confirms or leaves, not under the caret.
    if (!FTyping)
        ShowText();
}

void TkxNumberBox::Take(double value)
{
    value = Clamp(RoundToDecimals(value));
    // The owner may hold the value as a single: what differs only beyond the decimals shown is
    // no change.
    const bool changed = value != RoundToDecimals(FValue);
    FValue = value;
    ShowText();
    if (changed)
        emit ValueEdited(FValue);
}

void TkxNumberBox::OnTextEdited()
{
    FTyping = true;
    FTypingTimer.start();
}

void TkxNumberBox::TakeTyped()
{
    double value = 0;
    if (!FTyping || !ParseNumber(lineEdit()->text(), value))
        return;
    value = RoundToDecimals(value);
    // A value outside the range may be one still being typed (a first digit below the
    // smallest value): it waits for Enter or leaving the box, which clamp it.
    if (value < FMin || value > FMax || value == RoundToDecimals(FValue))
        return;
    FValue = value;
    emit ValueEdited(FValue);
}

void TkxNumberBox::Commit()
{
    FTypingTimer.stop();
    double value = 0;
    if (ParseNumber(lineEdit()->text(), value))
        Take(value);
    else
        ShowText(); // nothing usable was typed: the value stays
}

void TkxNumberBox::stepBy(int steps)
{
    // A typed value that was not confirmed yet is the base of the step.
    double base = FValue;
    double typed = 0;
    if (ParseNumber(lineEdit()->text(), typed))
        base = typed;
    Take(base + steps * FStep);
    selectAll();
}

QAbstractSpinBox::StepEnabled TkxNumberBox::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    StepEnabled enabled = StepNone;
    if (FValue < FMax)
        enabled |= StepUpEnabled;
    if (FValue > FMin)
        enabled |= StepDownEnabled;
    return enabled;
}

QValidator::State TkxNumberBox::validate(QString& input, int&) const
{
    static const QRegularExpression shape(QStringLiteral("^\\s*[-+]?\\d*([.,]\\d*)?\\s*$"));
    if (!shape.match(input).hasMatch())
        return QValidator::Invalid;
    double value = 0;
    return ParseNumber(input, value) ? QValidator::Acceptable : QValidator::Intermediate;
}

void TkxNumberBox::fixup(QString& input) const
{
    input = TextFor(FValue);
}

void TkxNumberBox::wheelEvent(QWheelEvent* event)
{
    if (!hasFocus()) {
        event->ignore(); // let the panel around scroll
        return;
    }
    QAbstractSpinBox::wheelEvent(event);
}

QSize TkxNumberBox::sizeHint() const
{
    ensurePolished();
    const QFontMetrics fm(font());
    int w = 0;
    for (double v : {FMin, FMax})
        w = std::max(w, fm.horizontalAdvance(TextFor(v)));
    w = std::max(w, fm.horizontalAdvance(QStringLiteral("0000"))) + 6;
    QStyleOptionSpinBox opt;
    initStyleOption(&opt);
    const QSize content(w, lineEdit()->sizeHint().height());
    return style()->sizeFromContents(QStyle::CT_SpinBox, &opt, content, this);
}

QSize TkxNumberBox::minimumSizeHint() const
{
    return sizeHint();
}
