#include "chain_panel.h"

#include "watermarks.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// One item of the chain: a header (the eye of a style, or the title and close button of a
// watermark) above the item's settings panel, on a rounded card.
class ItemRow : public QWidget {
public:
    ItemRow(TkxLookItem& item, const TkxPanelContext& context, QWidget* parent)
        : QWidget(parent)
        , FItem(item)
    {
        setObjectName(QStringLiteral("row") + item.ClassName());
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(4, 3, 4, 3);
        layout->setSpacing(0);
        auto* header = new QHBoxLayout;
        header->setContentsMargins(2, 0, 0, 0);
        header->setSpacing(4);
        if (item.HasEye()) {
            FEye = new QCheckBox(item.Caption(), this);
            FEye->setObjectName(QStringLiteral("eyeCheck"));
            QFont bold = FEye->font();
            bold.setBold(true);
            FEye->setFont(bold);
            FEye->setChecked(item.Active());
            // clicked is the user's; a refresh's setChecked does not raise it.
            // Switching Resize on or off changes the picture's size: the preview shows the new
            // size at 100 %, as an edit of the Resize panel does.
            const bool resizes = item.ClassName() == QLatin1String("TkxResizeItem");
            std::function<void()> resetZoom = resizes ? context.ResetZoom : nullptr;
            connect(FEye, &QCheckBox::clicked, this, [this, resetZoom](bool on) {
                if (resetZoom)
                    resetZoom();
                FItem.SetActive(on);
                RefreshEye();
            });
            header->addWidget(FEye);
            header->addStretch(1);
        } else {
            auto* title = new QLabel(item.Caption(), this);
            title->setObjectName(QStringLiteral("labelTitle"));
            QFont bold = title->font();
            bold.setBold(true);
            title->setFont(bold);
            header->addWidget(title);
            header->addStretch(1);
            FClose = new QToolButton(this);
            FClose->setObjectName(QStringLiteral("btnClose"));
            FClose->setText(QString(QChar(0x00D7)));
            FClose->setToolTip(QCoreApplication::translate("TkxChainPanel", "Remove"));
            FClose->setAccessibleName(FClose->toolTip());
            FClose->setAutoRaise(true);
            FClose->setFixedSize(18, 18);
            header->addWidget(FClose);
        }
        layout->addLayout(header);
        FPanel = CreateSettingsPanel(item, context, this);
        layout->addWidget(FPanel);
        RefreshEye();
    }

    TkxLookItem& Item() const { return FItem; }
    TkxSettingsPanel* Panel() const { return FPanel; }
    QToolButton* CloseButton() const { return FClose; }

    // A style's panel can be used only while its eye is checked.
    void RefreshEye()
    {
        if (!FEye)
            return;
        FEye->setChecked(FItem.Active());
        FPanel->setEnabled(FItem.Active());
    }
    void Refresh()
    {
        RefreshEye();
        FPanel->Refresh();
    }
    // The item is gone (or going): nothing of this row may reach it any more, not even an
    // edit that a lost focus would commit while the row is hidden.
    void Detach()
    {
        for (QObject* child : findChildren<QObject*>())
            child->blockSignals(true);
        blockSignals(true);
    }

    void SetSelected(bool selected)
    {
        if (FSelected == selected)
            return;
        FSelected = selected;
        update();
    }
    std::function<void()> OnPressed;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPalette& pal = palette();
        p.setBrush(pal.color(QPalette::Base));
        p.setPen(QPen(FSelected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Mid),
                      FSelected ? 1.5 : 1));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (OnPressed)
            OnPressed();
        QWidget::mousePressEvent(event);
    }

private:
    TkxLookItem& FItem;
    QCheckBox* FEye = nullptr;
    QToolButton* FClose = nullptr;
    TkxSettingsPanel* FPanel = nullptr;
    bool FSelected = false;
};

// Keeps a row list at least as wide as its rows need: it never scrolls sideways, so a row
// wider than the list (longer captions in another language, a wide watermark panel) would be
// cut at its right edge. The list's minimum reaches the splitter, which makes room.
class RowWidthKeeper : public QObject {
public:
    explicit RowWidthKeeper(QScrollArea* area)
        : QObject(area)
        , FArea(area)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest && watched == FArea->widget()) {
            const int need = FArea->widget()->minimumSizeHint().width() +
                             FArea->verticalScrollBar()->sizeHint().width() +
                             2 * FArea->frameWidth();
            if (FArea->minimumWidth() != need)
                FArea->setMinimumWidth(need);
        }
        return false;
    }

private:
    QScrollArea* FArea;
};

// A vertical list of rows that scrolls; the rows take its width.
QScrollArea* MakeRowList(const QString& name, QWidget* parent, QVBoxLayout*& rows)
{
    auto* area = new QScrollArea(parent);
    area->setObjectName(name);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(area);
    rows = new QVBoxLayout(content);
    rows->setContentsMargins(2, 2, 2, 2);
    rows->setSpacing(4);
    rows->addStretch(1);
    area->setWidget(content);
    content->installEventFilter(new RowWidthKeeper(area));
    return area;
}

} // namespace

struct TkxChainPanel::Private {
    TkxChainPanel* Self = nullptr;
    TkxProcessor& Processor;
    TkxPanelContext Context;
    QTabWidget* Tabs = nullptr;
    QScrollArea* StyleArea = nullptr;
    QScrollArea* WatermarkArea = nullptr;
    QVBoxLayout* StyleRows = nullptr;
    QVBoxLayout* WatermarkRows = nullptr;
    std::vector<ItemRow*> Styles;
    std::vector<ItemRow*> Watermarks;
    ItemRow* Selected = nullptr;

    Private(TkxProcessor& processor, TkxPanelContext context)
        : Processor(processor)
        , Context(std::move(context))
    {
    }

    ItemRow* Find(const TkxLookItem* item) const
    {
        for (const auto* list : {&Styles, &Watermarks}) {
            for (ItemRow* row : *list) {
                if (&row->Item() == item)
                    return row;
            }
        }
        return nullptr;
    }

    // Brings rows in line with items: rows of items that are gone go, new items get a row,
    // and the rows take the items' order.
    void SyncList(const TkxItemList& items, std::vector<ItemRow*>& rows, QVBoxLayout* layout)
    {
        std::vector<ItemRow*> ordered;
        ordered.reserve(items.size());
        for (const auto& item : items) {
            const auto it = std::find_if(rows.begin(), rows.end(),
                                         [&](ItemRow* r) { return &r->Item() == item.get(); });
            if (it != rows.end()) {
                ordered.push_back(*it);
                rows.erase(it);
            } else {
                ordered.push_back(MakeRow(*item));
            }
        }
        for (ItemRow* gone : rows) {
            if (gone == Selected)
                Selected = nullptr;
            gone->Detach();
            layout->removeWidget(gone);
            gone->hide();
            gone->deleteLater(); // it may be the sender of the click that removed it
        }
        for (ItemRow* row : ordered)
            layout->removeWidget(row);
        for (std::size_t i = 0; i < ordered.size(); ++i) {
            layout->insertWidget(int(i), ordered[i]);
            ordered[i]->show();
        }
        rows = std::move(ordered);
    }

    ItemRow* MakeRow(TkxLookItem& item)
    {
        auto* row = new ItemRow(item, Context, nullptr);
        if (QToolButton* close = row->CloseButton()) {
            TkxLookItem* target = &item;
            QObject::connect(close, &QToolButton::clicked, Self,
                             [this, target] { Processor.Look().RemoveWatermark(target); });
        }
        if (!item.HasEye())
            row->OnPressed = [this, row] {
                Select(row);
            };
        return row;
    }

    void Sync()
    {
        SyncList(Processor.Look().Styles(), Styles, StyleRows);
        SyncList(Processor.Look().Watermarks(), Watermarks, WatermarkRows);
        // "Clear" and a loaded look switch styles without the eyes being clicked.
        for (ItemRow* row : Styles)
            row->RefreshEye();
    }

    void Select(ItemRow* row)
    {
        if (Selected)
            Selected->SetSelected(false);
        Selected = row;
        if (row)
            row->SetSelected(true);
    }

    void AddWatermark(std::unique_ptr<TkxLookItem> item)
    {
        TkxLookItem* added = Processor.Look().AddWatermark(std::move(item));
        Sync(); // the processor reported it already; this keeps the row certain
        Tabs->setCurrentIndex(1);
        ItemRow* row = Find(added);
        Select(row);
        if (row) {
            // Scrolled to once the list has laid the new row out.
            QPointer<ItemRow> target(row);
            QPointer<QScrollArea> area(WatermarkArea);
            QMetaObject::invokeMethod(
                Self,
                [target, area] {
                    if (target && area)
                        area->ensureWidgetVisible(target, 0, 8);
                },
                Qt::QueuedConnection);
        }
    }
};

QSize TkxChainPanel::minimumSizeHint() const
{
    constexpr int kMinimumWidth = 300;
    const QSize content = QWidget::minimumSizeHint();
    return {std::max(kMinimumWidth, content.width()), content.height()};
}

TkxChainPanel::TkxChainPanel(TkxProcessor& processor, TkxPanelContext context, QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>(processor, std::move(context)))
{
    d->Self = this;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    d->Tabs = new QTabWidget(this);
    d->Tabs->setObjectName(QStringLiteral("editTabs"));
    layout->addWidget(d->Tabs);

    d->StyleArea = MakeRowList(QStringLiteral("actionList"), d->Tabs, d->StyleRows);
    d->Tabs->addTab(d->StyleArea, tr("Styles"));

    auto* watermarkPage = new QWidget(d->Tabs);
    auto* page = new QVBoxLayout(watermarkPage);
    page->setContentsMargins(0, 4, 0, 0);
    page->setSpacing(4);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 0, 4, 0);
    auto* addText = new QPushButton(tr("Add Text"), watermarkPage);
    addText->setObjectName(QStringLiteral("btnAddText"));
    auto* addImage = new QPushButton(tr("Add Image"), watermarkPage);
    addImage->setObjectName(QStringLiteral("btnAddImage"));
    buttons->addWidget(addText);
    buttons->addWidget(addImage);
    page->addLayout(buttons);
    d->WatermarkArea =
        MakeRowList(QStringLiteral("watermarksList"), watermarkPage, d->WatermarkRows);
    page->addWidget(d->WatermarkArea, 1);
    d->Tabs->addTab(watermarkPage, tr("Watermarks"));

    auto* clear = new QPushButton(tr("Clear"), d->Tabs);
    clear->setObjectName(QStringLiteral("btnClearStyle"));
    clear->setToolTip(tr("Switch every style off and remove every watermark"));
    clear->setFlat(true);
    d->Tabs->setCornerWidget(clear, Qt::TopRightCorner);

    connect(addText, &QPushButton::clicked, this,
            [this] { d->AddWatermark(std::make_unique<TkxTextWatermark>()); });
    connect(addImage, &QPushButton::clicked, this,
            [this] { d->AddWatermark(std::make_unique<TkxImageWatermark>()); });
    connect(clear, &QPushButton::clicked, this, [this] { d->Processor.Look().Clear(); });
    connect(&processor.Look(), &TkxLook::ItemsChanged, this, [this] { d->Sync(); });
    // A finished render has given the watermarks new offset limits, and the Resize panel a
    // picture whose result it shows. The other styles' panels learn nothing from a render and
    // are left alone (a refresh would scroll their lists back to the chosen entry).
    connect(&processor, &TkxProcessor::PreviewReady, this, [this] {
        for (ItemRow* row : d->Styles) {
            if (row->Item().ClassName() == QLatin1String("TkxResizeItem"))
                row->Panel()->Refresh();
        }
        for (ItemRow* row : d->Watermarks)
            row->Panel()->Refresh();
    });

    d->Sync();
    d->Tabs->setCurrentIndex(0);
}

TkxChainPanel::~TkxChainPanel()
{
    // The rows go with this widget; none of them may reach an item on the way out.
    for (const auto* list : {&d->Styles, &d->Watermarks}) {
        for (ItemRow* row : *list)
            row->Detach();
    }
}

void TkxChainPanel::RefreshAll()
{
    d->Sync();
    for (const auto* list : {&d->Styles, &d->Watermarks}) {
        for (ItemRow* row : *list)
            row->Refresh();
    }
}

int TkxChainPanel::CurrentTab() const
{
    return d->Tabs->currentIndex();
}

void TkxChainPanel::SelectTab(int index)
{
    d->Tabs->setCurrentIndex(index);
}

QWidget* TkxChainPanel::RowOf(const TkxLookItem* item) const
{
    return d->Find(item);
}

TkxSettingsPanel* TkxChainPanel::PanelOf(const TkxLookItem* item) const
{
    ItemRow* row = d->Find(item);
    return row ? row->Panel() : nullptr;
}

TkxLookItem* TkxChainPanel::SelectedWatermark() const
{
    return d->Selected ? &d->Selected->Item() : nullptr;
}
