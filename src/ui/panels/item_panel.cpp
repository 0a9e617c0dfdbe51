/*
 * Builds the rows of a style's or watermark's settings panel from getter and setter pairs. Each
 * Make or Add helper creates a control, shows the getter's value, and sends user edits through
 * Edit. Edit stores the value and reports the item changed only when the setter says something
 * changed. After any edit the control is shown from the getter again. Each helper also registers a
 * refresher that Refresh runs with FRefreshing set, so signals raised while values are being shown
 * never write back into the item.
 */
#include "item_panel.h"

#include "color_button.h"
#include "number_box.h"
#include "track_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

// A caption for the left column of a row, right-aligned on one line so that the controls of
// several rows line up beside it.
QLabel* MakeCaption(const QString& text, QWidget* parent, int width)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setWordWrap(false);
    // The nominal width, unless the font needs more (large fonts, HiDPI).
    label->setFixedWidth(CaptionColumnWidth(*label, {text}, width));
    return label;
}

// Returns the widest of the given captions in the widget's font, plus 4 pixels, but never less
// than width. For example, with width 80 and a caption measuring 95 pixels, the result is 99.
int CaptionColumnWidth(const QWidget& parent, std::initializer_list<QString> captions, int width)
{
    for (const QString& caption : captions)
        width = std::max(width, parent.fontMetrics().horizontalAdvance(caption) + 4);
    return width;
}

TkxItemPanel::TkxItemPanel(TkxLookItem& item, const TkxPanelContext& context, QWidget* parent)
    : TkxSettingsPanel(parent)
    , FItem(item)
    , FContext(context)
    , FLayout(new QVBoxLayout(this))
{
    FLayout->setContentsMargins(5, 3, 5, 5);
    FLayout->setSpacing(4);
}

void TkxItemPanel::Refresh()
{
    // Every refresher runs with FRefreshing set. A setCurrentRow or SetValue that raises a change
    // signal during this pass reaches Edit and is dropped.
    Quietly([this] {
        for (const auto& show : FRefreshers)
            show();
    });
}

void TkxItemPanel::Quietly(const std::function<void()>& show)
{
    // The previous flag is restored rather than cleared. A Quietly nested inside Refresh therefore
    // does not let the rest of the refresh pass write into the item.
    const bool was = FRefreshing;
    FRefreshing = true;
    show();
    FRefreshing = was;
}

void TkxItemPanel::UserChanged()
{
    FItem.Changed();
}

void TkxItemPanel::Edit(const std::function<bool()>& store)
{
    // Signals caused by showing values are ignored. The setter's boolean decides whether the item
    // is told it changed, so an edit that changes nothing does not trigger a new preview.
    if (FRefreshing)
        return;
    if (store())
        UserChanged();
}

QHBoxLayout* TkxItemPanel::AddRow(const QString& caption, int captionWidth)
{
    return AddRowTo(FLayout, caption, captionWidth);
}

QHBoxLayout* TkxItemPanel::AddRowTo(QVBoxLayout* layout, const QString& caption, int captionWidth)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    // An empty caption gives a row without a caption label, and its controls start at the left
    // edge.
    if (!caption.isEmpty())
        row->addWidget(MakeCaption(caption, this, captionWidth));
    layout->addLayout(row);
    return row;
}

TkxTrackBar* TkxItemPanel::MakeTrack(const QString& name, float min, float max, float thumb,
                                     std::function<float()> get, std::function<bool(float)> set)
{
    auto* track = new TkxTrackBar(this);
    track->setObjectName(name);
    track->SetRange(min, max, thumb);
    track->SetValue(get());
    connect(track, &TkxTrackBar::ValueCommitted, this, [this, track, set, get](float value) {
        // The setter runs first and the track is then shown from the getter. If the item clamps or
        // rounds the value, the thumb moves to the stored value.
        Edit([&] { return set(value); });
        track->SetValue(get()); // the item's own rule has the last word
    });
    OnRefresh([track, get] { track->SetValue(get()); });
    return track;
}

TkxNumberBox* TkxItemPanel::MakeNumber(const QString& name, double min, double max, int decimals,
                                       std::function<float()> get, std::function<bool(float)> set)
{
    auto* box = new TkxNumberBox(this);
    box->setObjectName(name);
    box->SetRange(min, max);
    box->SetDecimals(decimals);
    box->ShowValue(get());
    // The number box reports values as double, but the item stores float. The box then shows the
    // item's own value again.
    connect(box, &TkxNumberBox::ValueEdited, this, [this, box, set, get](double value) {
        Edit([&] { return set(float(value)); });
        box->ShowValue(get());
    });
    OnRefresh([box, get] { box->ShowValue(get()); });
    return box;
}

QCheckBox* TkxItemPanel::MakeCheck(const QString& name, const QString& caption,
                                   std::function<bool()> get, std::function<bool(bool)> set)
{
    auto* check = new QCheckBox(caption, this);
    check->setObjectName(name);
    check->setChecked(get());
    // clicked comes from the user only; setChecked in a refresh does not raise it.
    connect(check, &QCheckBox::clicked, this, [this, check, set, get](bool on) {
        Edit([&] { return set(on); });
        check->setChecked(get());
    });
    OnRefresh([check, get] { check->setChecked(get()); });
    return check;
}

QComboBox* TkxItemPanel::MakeChoice(const QString& name, const QStringList& captions,
                                    std::function<int()> get, std::function<bool(int)> set)
{
    auto* combo = new QComboBox(this);
    combo->setObjectName(name);
    combo->addItems(captions);
    // The item's index is shown as the current entry. The same lambda serves the initial display,
    // each user choice and every refresh.
    const auto show = [combo, get] {
        combo->setCurrentIndex(get());
    };
    show();
    // activated comes from the user only; setCurrentIndex in a refresh does not raise it.
    connect(combo, &QComboBox::activated, this, [this, show, set](int index) {
        Edit([&] { return set(index); });
        show();
    });
    OnRefresh(show);
    return combo;
}

TkxNumberBox* TkxItemPanel::AddLength(QBoxLayout* row, const QString& name,
                                      std::function<const TkxLengthValue&()> get,
                                      std::function<bool(float)> set,
                                      std::function<bool(TkxLengthUnit)> setUnit)
{
    // The initial range is the one for the unit in use when the row is built. showRange replaces
    // it whenever the unit changes or the panel refreshes.
    TkxNumberBox* box = MakeNumber(
        name, get().Box().Min, get().Box().Max, 1, [get] { return get().Value(); }, std::move(set));
    // Before the value: a new range must not clamp a value of the other unit.
    const auto showRange = [box, get] {
        const TkxNumberValue& range = get().Box();
        box->SetRange(range.Min, range.Max);
        box->ShowValue(range.Value);
    };
    QComboBox* unit = MakeUnitChoice(name + QStringLiteral("Unit"), get, std::move(setUnit));
    // This connection is made after MakeChoice connected its own activated handler. Qt calls slots
    // in connection order, so setUnit has already converted the value by the time showRange reads
    // the new range.
    connect(unit, &QComboBox::activated, this, showRange);
    OnRefresh(showRange);
    row->addWidget(box);
    row->addWidget(unit);
    return box;
}

QComboBox* TkxItemPanel::MakeUnitChoice(const QString& name,
                                        std::function<const TkxLengthValue&()> get,
                                        std::function<bool(TkxLengthUnit)> setUnit)
{
    QComboBox* unit = MakeChoice(
        name, {QStringLiteral("px"), QStringLiteral("%")}, [get] { return int(get().Unit); },
        [setUnit](int index) { return setUnit(TkxLengthUnit(index)); });
    unit->setToolTip(tr("Pixels, or percent of the picture's short edge"));
    return unit;
}

TkxTrackBar* TkxItemPanel::AddLengthTrackRow(const QString& caption, const QString& name, float min,
                                             float max, float thumb,
                                             std::function<const TkxLengthValue&()> get,
                                             std::function<bool(float)> set,
                                             std::function<bool(TkxLengthUnit)> setUnit)
{
    QHBoxLayout* row = AddRow(caption);
    TkxTrackBar* track = MakeTrack(
        name, min, max, thumb, [get] { return get().Value(); }, std::move(set));
    row->addWidget(track, 1);
    auto* value = new QLabel(this);
    value->setObjectName(name + QStringLiteral("Value"));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("-180 px")) + 4);
    // The range first: a value of the other unit must not be clamped by the old one.
    const auto show = [track, value, get, min, max, thumb] {
        const TkxLengthValue& length = get();
        // In percent mode the track takes the item's percent range. In pixel mode it takes the
        // given range. The value label shows three significant digits, so 12.345 percent reads
        // "12.3 %".
        if (length.Unit == TkxLengthUnit::Percent) {
            track->SetRange(length.Percent.Min, length.Percent.Max);
            value->setText(
                QStringLiteral("%1 %").arg(QString::number(double(length.Percent.Value), 'g', 3)));
        } else {
            track->SetRange(min, max, thumb);
            value->setText(
                QStringLiteral("%1 px").arg(QString::number(length.InPixels(0), 'g', 3)));
        }
        // The value is set after the range. Setting it first would clamp a value of the new unit
        // to the old unit's range.
        track->SetValue(length.Value());
    };
    show();
    // The label is connected after MakeTrack's own handler, so the setter has already run when
    // show reads the item. The label is used as the connection's context.
    connect(track, &TkxTrackBar::ValueCommitted, value, show);
    OnRefresh(show);
    row->addWidget(value);
    QComboBox* unit = MakeUnitChoice(name + QStringLiteral("Unit"), get, std::move(setUnit));
    connect(unit, &QComboBox::activated, this, show);
    row->addWidget(unit);
    return track;
}

TkxColorButton* TkxItemPanel::MakeColor(const QString& name, TkxBrushKinds kinds,
                                        std::function<TkxBrush()> get,
                                        std::function<void(const TkxBrush&)> set)
{
    auto* button = new TkxColorButton(this);
    button->setObjectName(name);
    button->SetBrush(get());
    connect(button, &TkxColorButton::clicked, this, [this, button, kinds, get, set] {
        // The designer edits a copy of the brush. The item receives the copy only if the designer
        // returns true, and the button is shown from the item either way.
        TkxBrush brush = get();
        if (EditBrushSetting(FContext, this, brush, kinds))
            set(brush);
        button->SetBrush(get());
        // The designer closed: the preview follows whether it was confirmed or not.
        UserChanged();
    });
    OnRefresh([button, get] { button->SetBrush(get()); });
    return button;
}

void TkxItemPanel::BindIndex(QListWidget* list, std::function<int()> get,
                             std::function<bool(int)> set)
{
    const auto show = [list, get] {
        const int index = get();
        // An index outside the list, such as -1 for no choice, leaves no row current and nothing
        // selected. Otherwise the chosen row is selected and scrolled into view.
        if (index >= 0 && index < list->count()) {
            list->setCurrentRow(index);
            list->scrollToItem(list->item(index));
        } else {
            list->setCurrentRow(-1);
            list->clearSelection();
        }
    };
    // The initial display runs quietly. This keeps it consistent with later refreshes, where the
    // currentRowChanged raised by setCurrentRow must not reach the setter.
    Quietly(show);
    connect(list, &QListWidget::currentRowChanged, this, [this, set](int row) {
        // Row -1 comes from a cleared selection, not from a user choice, so it is never stored.
        if (row >= 0)
            Edit([&] { return set(row); });
    });
    OnRefresh(show);
}

TkxTrackBar* TkxItemPanel::AddTrackRow(const QString& caption, const QString& name, float min,
                                       float max, float thumb, std::function<float()> get,
                                       std::function<bool(float)> set)
{
    QHBoxLayout* row = AddRow(caption);
    TkxTrackBar* track = MakeTrack(name, min, max, thumb, get, std::move(set));
    row->addWidget(track, 1);
    // The value beside its slider: a share in percent, anything else as a number.
    auto* value = new QLabel(this);
    value->setObjectName(name + QStringLiteral("Value"));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("100 %")) + 4);
    const auto show = [value, get, max] {
        const float v = get();
        // A maximum of 1 or less marks a share, shown as a rounded percent: 0.354 reads "35 %".
        // Larger ranges show the number with four significant digits, so 12.5 reads "12.5".
        value->setText(max <= 1.0f ? QStringLiteral("%1 %").arg(qRound(v * 100))
                                   : QString::number(double(v), 'g', 4));
    };
    show();
    connect(track, &TkxTrackBar::ValueCommitted, value, show);
    OnRefresh(show);
    row->addWidget(value);
    return track;
}

TkxColorButton* TkxItemPanel::AddColorRow(const QString& caption, const QString& name,
                                          TkxBrushKinds kinds, std::function<TkxBrush()> get,
                                          std::function<void(const TkxBrush&)> set,
                                          int captionWidth)
{
    QHBoxLayout* row = AddRow(caption, captionWidth);
    TkxColorButton* button = MakeColor(name, kinds, std::move(get), std::move(set));
    row->addWidget(button);
    // The stretch keeps the color button at its own size, at the left after the caption.
    row->addStretch(1);
    return button;
}
