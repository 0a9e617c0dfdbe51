// The settings panels of the eight styles.
#include "bitmap.h"
#include "canvas.h"
#include "color_button.h"
#include "item_panel.h"
#include "link_toggle.h"
#include "number_box.h"
#include "style_items.h"
#include "track_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Context of this file's texts in the translations.
struct StyleText {
    // tr() here looks up texts under the translation context "StylePanel", not under the struct's
    // own name, so translation files must use that context.
    Q_DECLARE_TR_FUNCTIONS(StylePanel)
};

// Solid, gradient and bitmap together (1 | 2 | 4 = 7). Only the Background panel offers all three;
// the Mask, Shape, Shadow and Glow colour buttons offer kxKindSolid alone.
constexpr TkxBrushKinds kAllKinds = kxKindSolid | kxKindGradient | kxKindBitmap;

// A one-row list of pictures that scrolls sideways. The wheel is left to the panel around it,
// so that scrolling the chain does not stop on every list.
class HorizontalList : public QListWidget {
public:
    // Icon mode flowing left to right without wrapping keeps every entry in a single row. Static
    // movement stops entries from being dragged about, and Adjust lays them out again when the
    // list is resized.
    explicit HorizontalList(QWidget* parent)
        : QListWidget(parent)
    {
        setViewMode(QListView::IconMode);
        setFlow(QListView::LeftToRight);
        setWrapping(false);
        setMovement(QListView::Static);
        setResizeMode(QListView::Adjust);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        setUniformItemSizes(true);
        setSpacing(2);
    }

protected:
    // Qt passes an ignored wheel event on to the parent widget, so the list scrolls sideways only
    // through its scroll bar or keyboard.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};

// Background: one row with a colour button. Its setter returns nothing, because MakeColor tells
// the item whether or not the brush changed.
class BackgroundPanel : public TkxItemPanel {
public:
    BackgroundPanel(TkxBackgroundItem& item, const TkxPanelContext& context, QWidget* parent)
        : TkxItemPanel(item, context, parent)
    {
        AddColorRow(
            StyleText::tr("Color:"), QStringLiteral("btnColor"), kAllKinds,
            [&item] { return item.Color(); }, [&item](const TkxBrush& b) { item.SetColor(b); });
    }
};

// Resize: the mode drop-down decides which of the width, height, percent, link, Auto Fit and limit
// controls are visible. Width and height edits pass the size of the picture shown to the item. A
// label under the controls shows the source size and the size it becomes, recomputed after every
// edit.
class ResizePanel : public TkxItemPanel {
public:
    ResizePanel(TkxResizeItem& item, const TkxPanelContext& context, QWidget* parent)
        : TkxItemPanel(item, context, parent)
        , FResize(item)
    {
        // One caption column, as wide as its longest caption needs (in any language).
        const QString widthCaption = StyleText::tr("Width:");
        const QString heightCaption = StyleText::tr("Height:");
        const QString percentCaption = StyleText::tr("Percent:");
        const QString modeCaption = StyleText::tr("Mode:");
        // Five captions are measured, including "Edge:", because ShowMode renames the width
        // caption to "Edge:" in the edge modes and the column must fit both texts.
        const int captions =
            CaptionColumnWidth(*this, {modeCaption, widthCaption, StyleText::tr("Edge:"),
                                       heightCaption, percentCaption});
        // The mode first: it decides which of the controls below apply.
        QHBoxLayout* modeRow = AddRow(modeCaption, captions);
        // The caption at index i stands for TkxResizeMode(i), so this list must follow the enum's
        // order.
        QComboBox* mode = MakeChoice(
            QStringLiteral("comboMode"),
            {StyleText::tr("Canvas W × H"), StyleText::tr("Fit within W × H"),
             StyleText::tr("Cover W × H"), StyleText::tr("Width"), StyleText::tr("Height"),
             StyleText::tr("Long edge"), StyleText::tr("Short edge"), StyleText::tr("Percentage")},
            [&item] { return int(item.Mode()); },
            [&item](int m) { return item.SetMode(TkxResizeMode(m)); });
        modeRow->addWidget(mode, 1);

        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(6);
        grid->setVerticalSpacing(4);
        Layout()->addLayout(grid);
        // Width and height take 1 … 5000 with two decimals. Their setters go through
        // EditWidth/EditHeight with SourceSize(), not through a plain setter.
        FWidth = MakeNumber(
            QStringLiteral("boxWidth"), 1, 5000, 2, [&item] { return item.Width(); },
            [this](float v) { return FResize.EditWidth(v, SourceSize()); });
        FHeight = MakeNumber(
            QStringLiteral("boxHeight"), 1, 5000, 2, [&item] { return item.Height(); },
            [this](float v) { return FResize.EditHeight(v, SourceSize()); });
        FPercent = MakeNumber(
            QStringLiteral("boxPercent"), 1, 1000, 1, [&item] { return item.Percent(); },
            [&item](float v) { return item.SetPercent(v); });
        // The link sets the other box from code: both show the item again after every edit.
        connect(FWidth, &TkxNumberBox::ValueEdited, this, [this] { ShowSize(); });
        connect(FHeight, &TkxNumberBox::ValueEdited, this, [this] { ShowSize(); });
        FWidthCaption = MakeCaption(widthCaption, this, captions);
        FHeightCaption = MakeCaption(heightCaption, this, captions);
        FPercentCaption = MakeCaption(percentCaption, this, captions);
        // Column 0 holds the captions and column 1 the boxes. The link goes in column 2, and
        // column 3 stretches so the boxes keep their natural width.
        grid->addWidget(FWidthCaption, 0, 0);
        grid->addWidget(FWidth, 0, 1);
        grid->addWidget(FHeightCaption, 1, 0);
        grid->addWidget(FHeight, 1, 1);
        grid->addWidget(FPercentCaption, 2, 0);
        grid->addWidget(FPercent, 2, 1);

        // The link toggle is not made by a Make helper, so its first state, its edit and its
        // refresh are wired here by hand.
        FLink = new TkxLinkToggle(this);
        FLink->setObjectName(QStringLiteral("checkLink"));
        FLink->setChecked(item.Linked());
        connect(FLink, &TkxLinkToggle::clicked, this, [this](bool on) {
            // Edit tells the item only when SetLinked reports a change. Both boxes are shown again
            // either way, since linking may change the other dimension.
            Edit([&] { return FResize.SetLinked(on, SourceSize()); });
            ShowSize();
        });
        OnRefresh([this] { FLink->setChecked(FResize.Linked()); });
        // Spans rows 0 and 1, so it sits beside width and height but not beside percent.
        grid->addWidget(FLink, 0, 2, 2, 1);
        grid->setColumnStretch(3, 1);

        QHBoxLayout* row = AddRow(QString());
        // The row has no caption, so this spacing (the caption width plus the row's own spacing)
        // lines Auto Fit up under the boxes.
        row->addSpacing(captions + row->spacing());
        FSmart = MakeCheck(
            QStringLiteral("checkSmart"), StyleText::tr("Auto Fit"),
            [&item] { return item.Smart(); }, [&item](bool on) { return item.SetSmart(on); });
        row->addWidget(FSmart);
        // Index i is TkxResizeLimit(i), in caption order: 0 shrink or enlarge, 1 only shrink, 2
        // only enlarge.
        FLimit = MakeChoice(
            QStringLiteral("comboLimit"),
            {StyleText::tr("Shrink or enlarge"), StyleText::tr("Only shrink"),
             StyleText::tr("Only enlarge")},
            [&item] { return int(item.Limit()); },
            [&item](int l) { return item.SetLimit(TkxResizeLimit(l)); });
        FLimit->setToolTip(
            StyleText::tr("Pictures that would change the other way keep their size"));
        row->addWidget(FLimit);
        row->addStretch(1);

        // What the picture shown becomes.
        FResult = new QLabel(this);
        FResult->setObjectName(QStringLiteral("labelResult"));
        QHBoxLayout* resultRow = AddRow(QString());
        resultRow->addSpacing(captions + resultRow->spacing());
        resultRow->addWidget(FResult, 1);

        // Sets the first visibility at construction. Afterwards ShowMode runs on the user's choice
        // and on every Refresh, and reads the mode from the item rather than from the drop-down.
        ShowMode();
        connect(mode, &QComboBox::activated, this, [this] { ShowMode(); });
        OnRefresh([this] { ShowMode(); });
        // Each edit that can change the result size updates the label: the three boxes and the
        // limit. Mode changes reach it through ShowMode.
        for (TkxNumberBox* box : {FWidth, FHeight, FPercent})
            connect(box, &TkxNumberBox::ValueEdited, this, [this] { ShowResult(); });
        connect(FLimit, &QComboBox::activated, this, [this] { ShowResult(); });
    }

protected:
    // Without a ResetZoom in the context, only the item's Changed runs.
    void UserChanged() override
    {
        // A new size shows at 100 %: the preview's zoom goes back before the new render.
        if (FContext.ResetZoom)
            FContext.ResetZoom();
        FItem.Changed();
    }

private:
    TkxPoint SourceSize() const
    {
        // Gives (1, 1) when the window supplies no SourceSize. That is the same value the context
        // gives before any picture, and ShowResult treats it as "no picture".
        return FContext.SourceSize ? FContext.SourceSize() : TkxPoint{1, 1};
    }
    void ShowSize()
    {
        // Reads both values back from the item, because an edit of one, or a link change, may have
        // changed the other.
        FWidth->ShowValue(FResize.Width());
        FHeight->ShowValue(FResize.Height());
    }
    // Only the controls the mode uses; W names the edge of the edge modes.
    void ShowMode()
    {
        // Example: LongEdge makes edge and width true and height false. That gives one box
        // captioned "Edge:", no link, limit shown and Auto Fit hidden. Canvas shows both boxes,
        // the link and Auto Fit, and hides the limit.
        const TkxResizeMode m = FResize.Mode();
        const bool box =
            m == TkxResizeMode::Canvas || m == TkxResizeMode::Fit || m == TkxResizeMode::Cover;
        const bool edge = m == TkxResizeMode::LongEdge || m == TkxResizeMode::ShortEdge;
        const bool width = box || edge || m == TkxResizeMode::Width;
        const bool height = box || m == TkxResizeMode::Height;
        FWidthCaption->setText(edge ? StyleText::tr("Edge:") : StyleText::tr("Width:"));
        FWidthCaption->setVisible(width);
        FWidth->setVisible(width);
        FHeightCaption->setVisible(height);
        FHeight->setVisible(height);
        FLink->setVisible(box);
        FPercentCaption->setVisible(m == TkxResizeMode::Percent);
        FPercent->setVisible(m == TkxResizeMode::Percent);
        FSmart->setVisible(m == TkxResizeMode::Canvas);
        FLimit->setVisible(m != TkxResizeMode::Canvas);
        // Last, because the mode alone changes the result size.
        ShowResult();
    }
    void ShowResult()
    {
        const TkxPoint source = SourceSize();
        // A real 1 × 1 picture also lands here and shows no result.
        if (source.X <= 1 && source.Y <= 1) {
            FResult->clear(); // no picture shown yet
            return;
        }
        const TkxPoint result = FResize.ResultSize(source);
        // Example: a 4000 × 3000 source halved reads "4000 × 3000 → 2000 × 1500". int() truncates
        // fractional sizes.
        FResult->setText(QStringLiteral("%1 \u00D7 %2 \u2192 %3 \u00D7 %4")
                             .arg(int(source.X))
                             .arg(int(source.Y))
                             .arg(int(result.X))
                             .arg(int(result.Y)));
    }

    // The same object as FItem, typed as the resize item so that its own members can be reached.
    // It must outlive the panel, as FItem must.
    TkxResizeItem& FResize;
    // Each pointer below is set in the constructor before anything reads it, and is owned through
    // Qt parenting.
    TkxNumberBox* FWidth = nullptr;
    TkxNumberBox* FHeight = nullptr;
    TkxNumberBox* FPercent = nullptr;
    QLabel* FWidthCaption = nullptr;
    QLabel* FHeightCaption = nullptr;
    QLabel* FPercentCaption = nullptr;
    TkxLinkToggle* FLink = nullptr;
    QCheckBox* FSmart = nullptr;
    QComboBox* FLimit = nullptr;
    QLabel* FResult = nullptr;
};

// A mask file as a thumbnail of at most size, read reduced where the format allows.
QIcon MaskThumbnail(const QString& file, QSize size)
{
    QImageReader reader(file);
    // size() is valid only when the format reports it without decoding. Then the decoder can read
    // a reduced image; otherwise the whole picture is read.
    const QSize full = reader.size();
    if (full.isValid())
        reader.setScaledSize(full.scaled(size, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    // An unreadable file gives an empty icon. Its list entry is still added, with its tooltip and
    // path.
    if (image.isNull())
        return {};
    QPixmap canvas(size);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    // Scaling again covers readers that ignored the scaled size. The result is centred: a 200 ×
    // 100 mask in 64 × 64 becomes 64 × 32, drawn at y = 16.
    const QImage fitted = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    p.drawImage((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2, fitted);
    return QIcon(canvas);
}

// Mask: a solid colour and a list of mask thumbnails. Row i is MaskFiles()[i], whose path is also
// stored in the entry's UserRole, and the selection is bound to the item's Index.
class MaskPanel : public TkxItemPanel {
public:
    MaskPanel(TkxMaskItem& item, const TkxPanelContext& context, QWidget* parent)
        : TkxItemPanel(item, context, parent)
    {
        AddColorRow(
            StyleText::tr("Color:"), QStringLiteral("btnColor"), kxKindSolid,
            [&item] { return item.Color(); }, [&item](const TkxBrush& b) { item.SetColor(b); });
        auto* list = new HorizontalList(this);
        list->setObjectName(QStringLiteral("listMask"));
        const QSize thumb(64, 64);
        list->setIconSize(thumb);
        list->setGridSize(QSize(thumb.width() + 8, thumb.height() + 8));
        for (const QString& file : item.MaskFiles()) {
            auto* entry = new QListWidgetItem(MaskThumbnail(file, thumb), QString(), list);
            entry->setToolTip(QFileInfo(file).completeBaseName());
            entry->setData(Qt::UserRole, file);
        }
        // Room for one grid cell, the frame on both sides and the horizontal scroll bar. The bar's
        // height is reserved even when it is hidden, so the list's height never changes.
        list->setFixedHeight(thumb.height() + 8 + list->frameWidth() * 2 +
                             list->horizontalScrollBar()->sizeHint().height());
        Layout()->addWidget(list);
        BindIndex(
            list, [&item] { return item.Index(); }, [&item](int i) { return item.SetIndex(i); });
    }
};

// A shape of the catalogue as an icon: its outline filled with the text colour. The six
// rectangles differ only in their corners (rounded, cut or notched, by 2.5 % or 5 % of a side),
// which at icon size are a pixel or two: their icons show the top-left corner enlarged, so that
// they can be told apart.
QIcon ShapeIcon(int index, QSize size, QColor color)
{
    constexpr int kRectangles = 6;
    // Example with a 60 × 60 icon: a rectangle is drawn from 4 to 4 + 55 × 6 = 334, and the
    // 60-pixel bitmap keeps only its top-left corner. Other shapes fill 4 … 59.
    const float zoom = index < kRectangles ? 6.0f : 1.0f;
    TkxBitmap bitmap(size.width(), size.height());
    TkxCanvas& canvas = bitmap.Canvas();
    canvas.Fill = TkxBrush(kxBrushSolid, color.rgba());
    canvas.Fill.Color = color.rgba();
    canvas.FillPath(
        ShapeOutline(index),
        TkxRect{4, 4, 4 + float(size.width() - 5) * zoom, 4 + float(size.height() - 5) * zoom}, 1);
    return QIcon(QPixmap::fromImage(bitmap.Image().copy()));
}

// Shape: stroke width and stroke colour (both with 80-pixel captions) and a list of the
// kShapeCount shape icons.
class ShapePanel : public TkxItemPanel {
public:
    ShapePanel(TkxShapeItem& item, const TkxPanelContext& context, QWidget* parent)
        : TkxItemPanel(item, context, parent)
    {
        QHBoxLayout* row = AddRow(StyleText::tr("Stroke Width:"), 80);
        TkxTrackBar* width = MakeTrack(
            QStringLiteral("trackStrokeWidth"), 0, 12, 4, [&item] { return item.Width(); },
            [&item](float v) { return item.SetWidth(v); });
        width->SetFrequency(1);
        width->SetValue(item.Width());
        row->addWidget(width, 1);
        AddColorRow(
            StyleText::tr("Stroke Color:"), QStringLiteral("btnColor"), kxKindSolid,
            [&item] { return item.Color(); }, [&item](const TkxBrush& b) { item.SetColor(b); }, 80);

        auto* list = new HorizontalList(this);
        list->setObjectName(QStringLiteral("listShape"));
        const QSize icon(60, 60);
        list->setIconSize(icon);
        list->setGridSize(QSize(80, icon.height() + 12));
        // Icons are drawn once in the palette's text colour at construction; a later palette
        // change does not redraw them.
        const QColor ink = palette().color(QPalette::Text);
        // Row i is shape i, so BindIndex maps the selected row straight onto the item's Index.
        for (int i = 0; i < kShapeCount; ++i)
            new QListWidgetItem(ShapeIcon(i, icon, ink), QString(), list);
        list->setFixedHeight(icon.height() + 12 + list->frameWidth() * 2 +
                             list->horizontalScrollBar()->sizeHint().height());
        Layout()->addWidget(list);
        BindIndex(
            list, [&item] { return item.Index(); }, [&item](int i) { return item.SetIndex(i); });
    }
};

// Bevel: the light's direction in 0 … 360 and the size as a length with its unit.
class BevelPanel : public TkxItemPanel {
public:
    BevelPanel(TkxBevelItem& item, const TkxPanelContext& context, QWidget* parent)
        : TkxItemPanel(item, context, parent)
    {
        AddTrackRow(
            StyleText::tr("Direction:"), QStringLiteral("trackDirection"), 0, 360, 80,
            [&item] { return item.Direction(); },
            [&item](float v) { return item.SetDirection(v); });
        AddLengthTrackRow(
            StyleText::tr("Size:"), QStringLiteral("trackSize"), 1, 20, 5,
            [&item]() -> const TkxLengthValue& { return item.SizeLength(); },
            [&item](float v) { return item.SetSize(v); },
            [&item](TkxLengthUnit u) { return item.SetSizeUnit(u); });
    }
};

// Shadow: direction, distance and softness as lengths with units, opacity in 0 … 1, and a solid
// colour.
class ShadowPanel : public TkxItemPanel {
public:
    ShadowPanel(TkxShadowItem& item, const TkxPanelContext& context, QWidget* parent)
        : TkxItemPanel(item, context, parent)
    {
        AddTrackRow(
            StyleText::tr("Direction:"), QStringLiteral("trackDirection"), 0, 360, 80,
            [&item] { return item.Direction(); },
            [&item](float v) { return item.SetDirection(v); });
        AddLengthTrackRow(
            StyleText::tr("Distance:"), QStringLiteral("trackDistance"), 0, 20, 5,
            [&item]() -> const TkxLengthValue& { return item.DistanceLength(); },
            [&item](float v) { return item.SetDistance(v); },
            [&item](TkxLengthUnit u) { return item.SetDistanceUnit(u); });
        AddTrackRow(
            StyleText::tr("Opacity:"), QStringLiteral("trackOpacity"), 0, 1, 0.1f,
            [&item] { return item.Opacity(); }, [&item](float v) { return item.SetOpacity(v); });
        AddLengthTrackRow(
            StyleText::tr("Softness:"), QStringLiteral("trackSoftness"), 0, 1, 0.1f,
            [&item]() -> const TkxLengthValue& { return item.SoftnessLength(); },
            [&item](float v) { return item.SetSoftness(v); },
            [&item](TkxLengthUnit u) { return item.SetSoftnessUnit(u); });
        AddColorRow(
            StyleText::tr("Color:"), QStringLiteral("btnColor"), kxKindSolid,
            [&item] { return item.Color(); }, [&item](const TkxBrush& b) { item.SetColor(b); });
    }
};

// Glow: opacity in 0 … 1, softness as a length with its unit, and a solid colour.
class GlowPanel : public TkxItemPanel {
public:
    GlowPanel(TkxGlowItem& item, const TkxPanelContext& context, QWidget* parent)
        : TkxItemPanel(item, context, parent)
    {
        AddTrackRow(
            StyleText::tr("Opacity:"), QStringLiteral("trackOpacity"), 0, 1, 0.1f,
            [&item] { return item.Opacity(); }, [&item](float v) { return item.SetOpacity(v); });
        AddLengthTrackRow(
            StyleText::tr("Softness:"), QStringLiteral("trackSoftness"), 0, 1, 0.1f,
            [&item]() -> const TkxLengthValue& { return item.SoftnessLength(); },
            [&item](float v) { return item.SetSoftness(v); },
            [&item](TkxLengthUnit u) { return item.SetSoftnessUnit(u); });
        AddColorRow(
            StyleText::tr("Color:"), QStringLiteral("btnColor"), kxKindSolid,
            [&item] { return item.Color(); }, [&item](const TkxBrush& b) { item.SetColor(b); });
    }
};

// Reflection: an offset length in −180 … 180 with its unit, and opacity in 0 … 1.
class ReflectionPanel : public TkxItemPanel {
public:
    ReflectionPanel(TkxReflectionItem& item, const TkxPanelContext& context, QWidget* parent)
        : TkxItemPanel(item, context, parent)
    {
        AddLengthTrackRow(
            StyleText::tr("Offset:"), QStringLiteral("trackOffset"), -180, 180, 0,
            [&item]() -> const TkxLengthValue& { return item.OffsetLength(); },
            [&item](float v) { return item.SetOffset(v); },
            [&item](TkxLengthUnit u) { return item.SetOffsetUnit(u); });
        AddTrackRow(
            StyleText::tr("Opacity:"), QStringLiteral("trackOpacity"), 0, 1, 0.1f,
            [&item] { return item.Opacity(); }, [&item](float v) { return item.SetOpacity(v); });
    }
};

template <class Panel, class Item>
TkxSettingsPanel* Make(TkxLookItem& item, const TkxPanelContext& context, QWidget* parent)
{
    // The cast checks the class name's claim. A mismatching type gives null, and
    // CreateSettingsPanel then moves on to the watermark panels and, after them, the empty panel.
    if (auto* kind = dynamic_cast<Item*>(&item))
        return new Panel(*kind, context, parent);
    return nullptr;
}

} // namespace

TkxSettingsPanel* CreateStylePanel(TkxLookItem& item, const TkxPanelContext& context,
                                   QWidget* parent)
{
    // Chooses the panel by ClassName. Any name other than the eight styles gives null, which sends
    // CreateSettingsPanel on to the watermark panels.
    const QString name = item.ClassName();
    if (name == QLatin1String("TkxBackgroundItem"))
        return Make<BackgroundPanel, TkxBackgroundItem>(item, context, parent);
    if (name == QLatin1String("TkxResizeItem"))
        return Make<ResizePanel, TkxResizeItem>(item, context, parent);
    if (name == QLatin1String("TkxMaskItem"))
        return Make<MaskPanel, TkxMaskItem>(item, context, parent);
    if (name == QLatin1String("TkxShapeItem"))
        return Make<ShapePanel, TkxShapeItem>(item, context, parent);
    if (name == QLatin1String("TkxBevelItem"))
        return Make<BevelPanel, TkxBevelItem>(item, context, parent);
    if (name == QLatin1String("TkxShadowItem"))
        return Make<ShadowPanel, TkxShadowItem>(item, context, parent);
    if (name == QLatin1String("TkxGlowItem"))
        return Make<GlowPanel, TkxGlowItem>(item, context, parent);
    if (name == QLatin1String("TkxReflectionItem"))
        return Make<ReflectionPanel, TkxReflectionItem>(item, context, parent);
    return nullptr;
}
