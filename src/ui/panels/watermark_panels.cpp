// The settings panels of the two watermark kinds: their own settings above the placement tabs
// ("Position", "Tile", "Fit") and the "Opacity:" track bar that both share.
#include "align_grid.h"
#include "angle_dial.h"
#include "color_button.h"
#include "item_panel.h"
#include "macros.h"
#include "number_box.h"
#include "resample.h"
#include "track_bar.h"
#include "watermarks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Context of this file's texts in the translations.
struct WatermarkText {
    Q_DECLARE_TR_FUNCTIONS(WatermarkPanel)
};

constexpr TkxBrushKinds kAllKinds = kxKindSolid | kxKindGradient | kxKindBitmap;

// The placement tabs. The wheel over the tab bar is left to the panel around it: scrolling
// the chain must not switch a watermark's mode on the way.
class ModeTabs : public QTabWidget {
    class TabBar : public QTabBar {
    public:
        using QTabBar::QTabBar;

    protected:
        void wheelEvent(QWheelEvent* event) override { event->ignore(); }
    };

public:
    explicit ModeTabs(QWidget* parent)
        : QTabWidget(parent)
    {
        setTabBar(new TabBar(this));
    }
};

// What both watermark panels share: the placement tabs and the opacity.
class WatermarkPanel : public TkxItemPanel {
public:
    WatermarkPanel(TkxWatermarkBase& item, const TkxPanelContext& context, QWidget* parent)
        : TkxItemPanel(item, context, parent)
        , FMark(item)
    {
    }

protected:
    // A number box for a length with its unit beside it, in a row of their own.
    QHBoxLayout* LengthRow(const QString& name, std::function<const TkxLengthValue&()> get,
                           std::function<bool(float)> set,
                           std::function<bool(TkxLengthUnit)> setUnit)
    {
        auto* row = new QHBoxLayout;
        row->setSpacing(2);
        AddLength(row, name, std::move(get), std::move(set), std::move(setUnit));
        return row;
    }

    void AddPlacementTabs()
    {
        auto* tabs = new ModeTabs(this);
        tabs->setObjectName(QStringLiteral("tabsPlacement"));
        tabs->setDocumentMode(false);
        tabs->addTab(PositionPage(tabs), WatermarkText::tr("Position"));
        //: Placement tab: the watermark is repeated over the whole picture.
        tabs->addTab(TilePage(tabs), WatermarkText::tr("Tile"));
        //: Placement tab: the watermark is scaled to fit an area of the picture.
        tabs->addTab(FitPage(tabs), WatermarkText::tr("Fit"));

        const auto showMode = [this, tabs] {
            const int mode = FMark.Mode();
            if (mode >= 0 && mode < tabs->count())
                tabs->setCurrentIndex(mode);
        };
        Quietly(showMode);
        connect(tabs, &QTabWidget::currentChanged, this,
                [this](int index) { Edit([&] { return FMark.SetMode(index); }); });
        OnRefresh(showMode);
        Layout()->addWidget(tabs);
    }

    // Position: the anchor, the offsets from it and the turn.
    QWidget* PositionPage(QWidget* tabs)
    {
        TkxWatermarkBase& item = FMark;
        auto* position = new QWidget(tabs);
        auto* pos = new QHBoxLayout(position);
        pos->setContentsMargins(6, 6, 6, 6);
        pos->setSpacing(8);
        auto* alignColumn = new QVBoxLayout;
        alignColumn->setSpacing(2);
        alignColumn->addWidget(new QLabel(WatermarkText::tr("Align:"), position));
        auto* grid = new TkxAlignGrid(position);
        grid->setObjectName(QStringLiteral("gridAlign"));
        grid->SetAlign(item.Align());
        connect(grid, &TkxAlignGrid::AlignClicked, this, [this, grid](int index) {
            Edit([&] { return FMark.SetAlign(index); });
            grid->SetAlign(FMark.Align());
        });
        OnRefresh([this, grid] { grid->SetAlign(FMark.Align()); });
        alignColumn->addWidget(grid);
        alignColumn->addStretch(1);
        pos->addLayout(alignColumn);

        auto* offsets = new QGridLayout;
        offsets->setHorizontalSpacing(4);
        offsets->setVerticalSpacing(4);
        // Each render moves the upper limits to what keeps the watermark on the picture; the
        // length boxes take them from the item on every refresh.
        QHBoxLayout* xRow = LengthRow(
            QStringLiteral("boxOffsetX"),
            [&item]() -> const TkxLengthValue& { return item.OffsetXLength(); },
            [&item](float v) { return item.SetOffsetX(v); },
            [&item](TkxLengthUnit u) { return item.SetOffsetXUnit(u); });
        QHBoxLayout* yRow = LengthRow(
            QStringLiteral("boxOffsetY"),
            [&item]() -> const TkxLengthValue& { return item.OffsetYLength(); },
            [&item](float v) { return item.SetOffsetY(v); },
            [&item](TkxLengthUnit u) { return item.SetOffsetYUnit(u); });
        offsets->addWidget(MakeCaption(WatermarkText::tr("Offset x:"), position, 52), 0, 0);
        offsets->addLayout(xRow, 0, 1);
        offsets->addWidget(MakeCaption(WatermarkText::tr("y:"), position, 52), 1, 0);
        offsets->addLayout(yRow, 1, 1);
        offsets->setRowStretch(2, 1);
        pos->addLayout(offsets);

        // Any angle in [0, 360), reported when the user lets go.
        auto* dial = new TkxAngleDial(position);
        dial->setObjectName(QStringLiteral("dialAngle"));
        dial->SetWrapRange(TkxAngleDial::Range::FullTurn);
        dial->SetTracking(false);
        dial->SetPageStep(15);
        dial->SetDiameter(35);
        dial->SetValue(item.Angle());
        connect(dial, &TkxAngleDial::ValueEdited, this,
                [this](float degrees) { Edit([&] { return FMark.SetAngle(degrees); }); });
        OnRefresh([this, dial] { dial->SetValue(FMark.Angle()); });
        pos->addWidget(dial, 0, Qt::AlignTop);
        pos->addStretch(1);
        return position;
    }

    // Tile: the spaces between the copies.
    QWidget* TilePage(QWidget* tabs)
    {
        TkxWatermarkBase& item = FMark;
        auto* tile = new QWidget(tabs);
        auto* tileLayout = new QGridLayout(tile);
        tileLayout->setContentsMargins(6, 6, 6, 6);
        tileLayout->setVerticalSpacing(4);
        tileLayout->addWidget(MakeCaption(WatermarkText::tr("Horizontal Space:"), tile, 110), 0, 0);
        QHBoxLayout* hRow = LengthRow(
            QStringLiteral("boxHSpace"),
            [&item]() -> const TkxLengthValue& { return item.HSpaceLength(); },
            [&item](float v) { return item.SetHSpace(v); },
            [&item](TkxLengthUnit u) { return item.SetHSpaceUnit(u); });
        tileLayout->addLayout(hRow, 0, 1);
        tileLayout->addWidget(MakeCaption(WatermarkText::tr("Vertical Space:"), tile, 110), 1, 0);
        QHBoxLayout* vRow = LengthRow(
            QStringLiteral("boxVSpace"),
            [&item]() -> const TkxLengthValue& { return item.VSpaceLength(); },
            [&item](float v) { return item.SetVSpace(v); },
            [&item](TkxLengthUnit u) { return item.SetVSpaceUnit(u); });
        tileLayout->addLayout(vRow, 1, 1);
        tileLayout->setColumnStretch(2, 1);
        tileLayout->setRowStretch(2, 1);
        return tile;
    }

    // Fit: how much of the picture the copy may cover.
    QWidget* FitPage(QWidget* tabs)
    {
        TkxWatermarkBase& item = FMark;
        auto* fit = new QWidget(tabs);
        auto* fitLayout = new QVBoxLayout(fit);
        fitLayout->setContentsMargins(6, 6, 6, 6);
        auto* areaRow = new QHBoxLayout;
        areaRow->addWidget(MakeCaption(WatermarkText::tr("Area Size:"), fit));
        TkxTrackBar* area = MakeTrack(
            QStringLiteral("trackArea"), 0.1f, 1.0f, 0.4f, [&item] { return item.Area(); },
            [&item](float v) { return item.SetArea(v); });
        areaRow->addWidget(area, 1);
        fitLayout->addLayout(areaRow);
        // The area is the middle of the picture between (1 − a) and a of each side: empty at
        // 0.5 and below, which stored looks rely on. The panel says what the value gives.
        auto* areaText = new QLabel(fit);
        areaText->setObjectName(QStringLiteral("labelArea"));
        areaText->setWordWrap(true);
        const auto showArea = [&item, areaText] {
            const double share = 2.0 * double(item.Area()) - 1.0;
            areaText->setText(
                share > 0.005
                    ? WatermarkText::tr("The watermark fits the middle %1 % of the picture.")
                          .arg(qRound(share * 100))
                    : WatermarkText::tr("Nothing is drawn: the area is empty at 0.5 and below."));
        };
        showArea();
        connect(area, &TkxTrackBar::ValueCommitted, areaText, showArea);
        OnRefresh(showArea);
        fitLayout->addWidget(areaText);
        fitLayout->addStretch(1);
        return fit;
    }

    void AddOpacityRow()
    {
        TkxWatermarkBase& item = FMark;
        AddTrackRow(
            WatermarkText::tr("Opacity:"), QStringLiteral("trackOpacity"), 0, 1, 0.1f,
            [&item] { return item.Opacity(); }, [&item](float v) { return item.SetOpacity(v); });
    }

    TkxWatermarkBase& FMark;
};

// The picture of an image watermark, fitted into the frame (never enlarged), over a
// translucent rounded frame; a click (the button let go over it) opens the picture editor.
class PictureFrame : public QWidget {
public:
    explicit PictureFrame(QWidget* parent)
        : QWidget(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(110);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFocusPolicy(Qt::StrongFocus);
        setToolTip(WatermarkText::tr("Select Image..."));
        setAccessibleName(toolTip());
    }

    void SetPicture(std::shared_ptr<const TkxBitmap> picture)
    {
        FPicture = std::move(picture);
        FReduced = QImage();
        update();
    }
    std::function<void()> OnClick;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QColor frame = palette().color(QPalette::Text);
        frame.setAlpha(0x30);
        p.setPen(hasFocus() ? QPen(palette().color(QPalette::Highlight), 1) : Qt::NoPen);
        p.setBrush(frame);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        if (!FPicture || FPicture->PixelCount() <= 1)
            return;
        const QRectF room = QRectF(rect()).adjusted(6, 6, -6, -6);
        QSizeF size(FPicture->Width(), FPicture->Height());
        if (size.width() > room.width() || size.height() > room.height())
            size.scale(room.size(), Qt::KeepAspectRatio);
        const QRectF target(room.center().x() - size.width() / 2,
                            room.center().y() - size.height() / 2, size.width(), size.height());
        if (!isEnabled())
            p.setOpacity(0.5);
        // A logo shown much smaller than it is gets filtered down, once per size.
        const qreal dpr = devicePixelRatioF();
        const QSize device(std::max(1, int(std::lround(size.width() * dpr))),
                           std::max(1, int(std::lround(size.height() * dpr))));
        if (device.width() < FPicture->Width() * kxFilteredReductionBelow ||
            device.height() < FPicture->Height() * kxFilteredReductionBelow) {
            if (FReduced.size() != device)
                FReduced = ResampleImage(FPicture->Image(), device);
            p.drawImage(target, FReduced);
            return;
        }
        p.drawImage(target, FPicture->Image());
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
            OnClick)
            OnClick();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) && OnClick)
            OnClick();
        else
            QWidget::keyPressEvent(event);
    }

private:
    std::shared_ptr<const TkxBitmap> FPicture;
    QImage FReduced; // the picture filtered down to the size it is shown at
};

class ImageWatermarkPanel : public WatermarkPanel {
public:
    ImageWatermarkPanel(TkxImageWatermark& item, const TkxPanelContext& context, QWidget* parent)
        : WatermarkPanel(item, context, parent)
        , FImage(item)
    {
        auto* box = new PictureFrame(this);
        box->setObjectName(QStringLiteral("boxPicture"));
        auto* inside = new QVBoxLayout(box);
        auto* hint = new QLabel(WatermarkText::tr("Select Image..."), box);
        hint->setObjectName(QStringLiteral("labelSelectImage"));
        hint->setWordWrap(false);
        hint->setAlignment(Qt::AlignCenter);
        hint->setAttribute(Qt::WA_TransparentForMouseEvents);
        inside->addWidget(hint);
        const auto show = [this, box, hint] {
            box->SetPicture(FImage.Picture());
            // The hint stays until there is a picture to show.
            const auto& picture = FImage.Picture();
            hint->setVisible(!picture || picture->PixelCount() <= 1);
        };
        show();
        OnRefresh(show);
        box->OnClick = [this, show] {
            if (!FContext.EditPicture)
                return;
            if (auto edited = FContext.EditPicture(this, FImage.Picture()))
                FImage.SetPicture(std::move(edited));
            show();
            UserChanged(); // the editor closed: the preview follows either way
        };
        Layout()->addWidget(box);

        AddPlacementTabs();
        // The size: a scale of the picture's own, or its long side in pixels or in percent of
        // the short edge of the picture it goes on.
        QHBoxLayout* sizeRow = AddRow(QString());
        QLabel* sizeCaption = MakeCaption(WatermarkText::tr("Scale:"), this);
        sizeRow->addWidget(sizeCaption);
        TkxTrackBar* scale = MakeTrack(
            QStringLiteral("trackScale"), 0.1f, 1.0f, 0.1f, [&item] { return item.Scale(); },
            [&item](float v) { return item.SetScale(v); });
        sizeRow->addWidget(scale, 1);
        TkxNumberBox* longSide = MakeNumber(
            QStringLiteral("boxLongSide"), item.LongSide().Box().Min, item.LongSide().Box().Max, 1,
            [&item] { return item.LongSide().Value(); },
            [&item](float v) { return item.SetLongSide(v); });
        sizeRow->addWidget(longSide);
        QComboBox* unit = MakeChoice(
            QStringLiteral("boxLongSideUnit"),
            {WatermarkText::tr("× own size"), QStringLiteral("px"), QStringLiteral("%")},
            [&item] { return int(item.SizeUnit()); },
            [&item](int u) { return item.SetSizeUnit(TkxPictureSizeUnit(u)); });
        unit->setToolTip(WatermarkText::tr("A scale of the picture's own size, or its long side "
                                           "in pixels or in percent of the picture's short edge"));
        sizeRow->addWidget(unit);
        const auto showUnit = [&item, sizeCaption, scale, longSide] {
            const bool byScale = item.SizeUnit() == TkxPictureSizeUnit::Scale;
            sizeCaption->setText(byScale ? WatermarkText::tr("Scale:")
                                         : WatermarkText::tr("Long side:"));
            scale->setVisible(byScale);
            longSide->setVisible(!byScale);
            longSide->SetRange(item.LongSide().Box().Min, item.LongSide().Box().Max);
            longSide->ShowValue(item.LongSide().Value());
        };
        showUnit();
        connect(unit, &QComboBox::activated, this, showUnit);
        OnRefresh(showUnit);
        AddOpacityRow();
    }

private:
    TkxImageWatermark& FImage;
};

// The memo of a text watermark: no scroll bars, a few lines high.
class TextBox : public QPlainTextEdit {
public:
    explicit TextBox(QWidget* parent)
        : QPlainTextEdit(parent)
    {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setTabChangesFocus(true);
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        const int lines = 3;
        setFixedHeight(fontMetrics().lineSpacing() * lines + int(document()->documentMargin() * 2) +
                       frameWidth() * 2 + 2);
    }
};

class TextWatermarkPanel : public WatermarkPanel {
public:
    TextWatermarkPanel(TkxTextWatermark& item, const TkxPanelContext& context, QWidget* parent)
        : WatermarkPanel(item, context, parent)
        , FText(item)
    {
        AddTextRows();
        // One caption column for the rows below, as wide as its longest caption needs.
        const QString fontCaption = WatermarkText::tr("Font:");
        const QString backCaption = WatermarkText::tr("Background:");
        const QString marginsCaption = WatermarkText::tr("Margins:");
        const int captions = CaptionColumnWidth(*this, {fontCaption, backCaption, marginsCaption});
        AddFontRows(fontCaption, captions);
        AddBoxRows(backCaption, marginsCaption, captions);
        AddPlacementTabs();
        AddOpacityRow();
    }

private:
    // The text and the macro picker under it.
    void AddTextRows()
    {
        auto* label = new QLabel(WatermarkText::tr("Text:"), this);
        Layout()->addWidget(label);
        FMemo = new TextBox(this);
        FMemo->setObjectName(QStringLiteral("memoText"));
        label->setBuddy(FMemo);
        Layout()->addWidget(FMemo);
        const auto showText = [this] {
            // Only a different text is put back: the caret stays where the user is typing.
            if (FMemo->toPlainText() != FText.Text())
                FMemo->setPlainText(FText.Text());
        };
        Quietly(showText);
        OnRefresh(showText);
        connect(FMemo, &QPlainTextEdit::textChanged, this,
                [this] { Edit([&] { return FText.SetText(FMemo->toPlainText()); }); });

        // The macro picker.
        QHBoxLayout* macroRow = AddRow(QString());
        macroRow->addWidget(new QLabel(WatermarkText::tr("Macro:"), this));
        FMacros = new QComboBox(this);
        FMacros->setToolTip(WatermarkText::tr("A symbol or a value of the picture, put into the "
                                              "text at the caret by \"Insert\""));
        // Narrow panels shorten the list's face rather than pushing "Insert" out of sight.
        FMacros->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        FMacros->setMinimumContentsLength(4);
        FMacros->setObjectName(QStringLiteral("listMacro"));
        // Each entry shows in the user's language and keeps its English name (what
        // MacroForPickerEntry knows) as its data.
        for (const QString& entry : MacroPickerEntries())
            FMacros->addItem(MacroPickerCaption(entry), entry);
        FMacros->setCurrentIndex(0);
        auto* insert = new QPushButton(WatermarkText::tr("Insert"), this);
        insert->setObjectName(QStringLiteral("btnInsert"));
        connect(insert, &QPushButton::clicked, this, [this] { InsertMacro(); });
        macroRow->addWidget(FMacros, 1);
        macroRow->addWidget(insert);
    }

    // The font: family (the button), size, style and colour.
    void AddFontRows(const QString& fontCaption, int captions)
    {
        TkxTextWatermark& item = FText;
        QHBoxLayout* fontRow = AddRow(fontCaption, captions);
        auto* font = new QPushButton(this);
        font->setObjectName(QStringLiteral("btnFont"));
        // The family the text is drawn in: the one asked for, or the system's stand-in for it
        // when it is not installed (the tooltip names both).
        const auto showFont = [font, &item] {
            const QString asked = item.Font();
            const QString drawn = QFontInfo(QFont(asked)).family();
            const bool standIn = drawn.compare(asked, Qt::CaseInsensitive) != 0;
            font->setText(standIn ? drawn : asked);
            font->setToolTip(standIn
                                 ? WatermarkText::tr("%1 is not installed: the text is drawn in %2")
                                       .arg(asked, drawn)
                                 : QString());
        };
        showFont();
        OnRefresh(showFont);
        connect(font, &QPushButton::clicked, this, [this] { ChooseFont(); });
        fontRow->addWidget(font, 1);
        AddLength(
            fontRow, QStringLiteral("boxSize"),
            [&item]() -> const TkxLengthValue& { return item.SizeLength(); },
            [&item](float v) { return item.SetSize(v); },
            [&item](TkxLengthUnit u) { return item.SetSizeUnit(u); });

        QHBoxLayout* styleRow = AddRow(QString());
        styleRow->addSpacing(captions + styleRow->spacing());
        styleRow->addWidget(MakeCheck(
            QStringLiteral("checkBold"), WatermarkText::tr("Bold"), [&item] { return item.Bold(); },
            [&item](bool on) { return item.SetBold(on); }));
        styleRow->addWidget(MakeCheck(
            QStringLiteral("checkItalic"), WatermarkText::tr("Italic"),
            [&item] { return item.Italic(); }, [&item](bool on) { return item.SetItalic(on); }));
        styleRow->addStretch(1);
        TkxColorButton* fill = MakeColor(
            QStringLiteral("btnFill"), kxKindSolid, [&item] { return item.Fill(); },
            [&item](const TkxBrush& b) { item.SetFill(b); });
        fill->setToolTip(WatermarkText::tr("Text Color"));
        fill->setAccessibleName(fill->toolTip());
        // Narrower than the other colour buttons: the row also holds Bold and Italic.
        fill->setFixedWidth(44);
        styleRow->addWidget(new QLabel(WatermarkText::tr("Color:"), this));
        styleRow->addWidget(fill);
    }

    // The box behind the text.
    void AddBoxRows(const QString& backCaption, const QString& marginsCaption, int captions)
    {
        TkxTextWatermark& item = FText;
        QHBoxLayout* backRow = AddRow(backCaption, captions);
        backRow->addWidget(MakeColor(
            QStringLiteral("btnBack"), kAllKinds, [&item] { return item.Back(); },
            [&item](const TkxBrush& b) { item.SetBack(b); }));
        backRow->addWidget(MakeCheck(
            QStringLiteral("checkVisible"), WatermarkText::tr("Visible"),
            [&item] { return item.BackVisible(); },
            [&item](bool on) { return item.SetBackVisible(on); }));
        backRow->addStretch(1);

        QHBoxLayout* boxRow = AddRow(marginsCaption, captions);
        boxRow->addWidget(MakeNumber(
            QStringLiteral("boxMargin"), 0, 100, 1, [&item] { return item.Margin(); },
            [&item](float v) { return item.SetMargin(v); }));
        boxRow->addWidget(MakeCaption(WatermarkText::tr("Radius:"), this, 50));
        boxRow->addWidget(MakeNumber(
            QStringLiteral("boxRadius"), 0, 100, 1, [&item] { return item.Radius(); },
            [&item](float v) { return item.SetRadius(v); }));
        boxRow->addStretch(1);
    }

    // "Insert": the chosen macro goes into the text just after the caret, and the caret after
    // it; the memo's change then tells the item.
    void InsertMacro()
    {
        const QString entry = FMacros->currentData().toString();
        QString text;
        if (entry == QLatin1String("EXIF or IPTC Tag")) {
            if (FContext.PickTag) {
                const QString tag = FContext.PickTag(this);
                if (!tag.isEmpty())
                    text = QStringLiteral("%EXIF_") + tag + QStringLiteral("%");
            }
        } else {
            text = MacroForPickerEntry(entry);
        }
        if (text.isEmpty())
            return;
        QTextCursor cursor = FMemo->textCursor();
        // A selection is kept: the macro goes after the caret, never over what was typed.
        cursor.clearSelection();
        cursor.insertText(text);
        FMemo->setTextCursor(cursor);
        FMemo->setFocus();
    }

    void ChooseFont()
    {
        QFont initial(FText.Font());
        // In percent the dialog shows the size the last render drew.
        const bool percent = FText.SizeLength().Unit == TkxLengthUnit::Percent;
        const double shortEdge = FText.ShortEdge();
        const double drawn = percent && shortEdge > 0 ? FText.SizeLength().InPixels(shortEdge)
                                                      : FText.SizeLength().Pixels.Value;
        initial.setPointSize(std::max(1, int(std::trunc(percent ? drawn : FText.Size()))));
        initial.setBold(FText.Bold());
        initial.setItalic(FText.Italic());
        std::optional<QFont> chosen;
        if (FContext.PickFont) {
            chosen = FContext.PickFont(this, initial);
        } else {
            bool ok = false;
            const QFont font = QFontDialog::getFont(&ok, initial, this);
            if (ok)
                chosen = font;
        }
        if (!chosen)
            return;
        // The four settings change as one: one restart of the preview.
        FText.ChangeLock = true;
        FText.SetFont(chosen->family());
        const int size = chosen->pointSize() > 0 ? chosen->pointSize() : chosen->pixelSize();
        if (size > 0 && !percent)
            FText.SetSize(float(size));
        else if (size > 0 && size != initial.pointSize() && shortEdge > 0)
            FText.SetSize(float(size * 100.0 / shortEdge)); // stays in percent
        FText.SetBold(chosen->bold());
        FText.SetItalic(chosen->italic());
        FText.ChangeLock = false;
        Refresh();
        UserChanged();
    }

    TkxTextWatermark& FText;
    TextBox* FMemo = nullptr;
    QComboBox* FMacros = nullptr;
};

} // namespace

TkxSettingsPanel* CreateWatermarkPanel(TkxLookItem& item, const TkxPanelContext& context,
                                       QWidget* parent)
{
    if (auto* image = dynamic_cast<TkxImageWatermark*>(&item))
        return new ImageWatermarkPanel(*image, context, parent);
    if (auto* text = dynamic_cast<TkxTextWatermark*>(&item))
        return new TextWatermarkPanel(*text, context, parent);
    return nullptr;
}
