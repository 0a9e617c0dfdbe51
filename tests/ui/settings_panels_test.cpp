// The settings panels: a user's edit reaches the item's setter and tells the item once, values
// the program sets are shown without telling anyone, and the colour, font, picture and macro
// buttons go through the window's routines as the settings require.
#include "align_grid.h"
#include "angle_dial.h"
#include "color_button.h"
#include "number_box.h"
#include "processor.h"
#include "settings_panels.h"
#include "style_items.h"
#include "test_support.h"
#include "track_bar.h"
#include "watermarks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// Positions of the items in the chain that BuildDefaultChain builds, in the order Look.Styles()
// holds them. StyleAs uses dynamic_cast on a reference, so a position that names the wrong kind of
// item throws std::bad_cast instead of handing back a wrong item.
enum StyleIndex { kBackground, kResize, kMask, kShape, kBevel, kShadow, kGlow, kReflection };

// Each test gets one look and a processor built over it. Processor is declared after Look, so it
// is constructed after it. Context is where a test installs the window routines a panel calls.
// Host is the parent passed to every panel. Changes and Log record what the panels tell the items.
class Panels : public ::testing::Test {
public:
    // Runs before every test, so Style(i) can index any StyleIndex position and the items start at
    // their default values.
    void SetUp() override { Look.BuildDefaultChain(); }

    // Dereferences the pointer stored at position i with no range check of its own, so i must be a
    // StyleIndex value.
    TkxLookItem& Style(int i) { return *Look.Styles()[std::size_t(i)]; }
    template <class T> T& StyleAs(int i) { return dynamic_cast<T&>(Style(i)); }
    // Hands a new T to the look and casts the returned item back to T, so tests can call the
    // concrete type's setters and getters.
    template <class T> T& AddWatermark()
    {
        return dynamic_cast<T&>(*Look.AddWatermark(std::make_unique<T>()));
    }

    // The panel of item; every Changed of the item is logged (and still restarts the preview
    // as the processor wired it).
    TkxSettingsPanel* PanelFor(TkxLookItem& item)
    {
        // insert reports true only the first time an item is seen. Several rows of a test reuse
        // the same style item, and wrapping it twice would count every change twice, e.g. two
        // shadow rows would each see Changes == 2.
        if (Watched.insert(&item).second) {
            // Copies whatever OnChange the processor installed before replacing it. The wrapper
            // captures that copy by value, so a change is still passed on after it is counted.
            auto restart = item.OnChange;
            item.OnChange = [this, restart](TkxLookItem* changed) {
                ++Changes;
                Log.push_back("changed");
                // OnChange may be empty if nothing was wired, and calling an empty std::function
                // throws std::bad_function_call.
                if (restart)
                    restart(changed);
            };
        }
        // Every call builds a new panel under Host, even for an item that already has one. A test
        // that wants a routine from Context therefore sets it before calling PanelFor.
        auto* panel = CreateSettingsPanel(item, Context, &Host);
        // Fixes the width at 320 and the height at the panel's own hint, so the child widgets are
        // laid out before QTest clicks at their centres.
        panel->resize(320, panel->sizeHint().height());
        return panel;
    }

    // findChild searches all descendants by object name. EXPECT_NE records the missing name but
    // lets the test go on with nullptr, so callers that loop over rows ASSERT on the result before
    // using it.
    template <class T> static T* Find(QWidget* panel, const char* name)
    {
        T* child = panel->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    // Selecting all makes the typed text replace the old value rather than add to it. Return on
    // the box then confirms the entry at once, without waiting for the typing pause.
    static void Type(TkxNumberBox* box, const QString& text)
    {
        auto* edit = box->findChild<QLineEdit*>();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    TkxLook Look;
    TkxProcessor Processor{Look};
    TkxPanelContext Context;
    QWidget Host;
    // Counts every call of a wrapped OnChange. Tests reset it to 0 before the action they measure.
    int Changes = 0;
    // Holds "changed" from the wrapper and "zoom" from a test's ResetZoom, in call order, so the
    // order of the two can be checked.
    std::vector<std::string> Log;
    // The items whose OnChange is already wrapped; it is the guard used in PanelFor.
    std::set<TkxLookItem*> Watched;
};

// Every track bar of the style panels, moved to an end by the keyboard: the item holds the
// clamped end value and is told once.
TEST_F(Panels, TrackBarEditsReachTheStyleAndTellItOnce)
{
    // One track bar per row. Key is Home or End, which drives the bar to its minimum or maximum.
    // Expected is that clamped end, e.g. End on the bevel direction gives 280 and Home on the
    // reflection offset gives -180.
    struct Row {
        const char* Name;
        int Style;
        const char* Track;
        Qt::Key Key;
        std::function<float(Panels&)> Get;
        float Expected;
    };
    const std::vector<Row> rows = {
        {"ShapeStrokeWidth", kShape, "trackStrokeWidth", Qt::Key_End,
         [](Panels& t) { return t.StyleAs<TkxShapeItem>(kShape).Width(); }, 8},
        {"BevelDirection", kBevel, "trackDirection", Qt::Key_End,
         [](Panels& t) { return t.StyleAs<TkxBevelItem>(kBevel).Direction(); }, 280},
        {"BevelSize", kBevel, "trackSize", Qt::Key_Home,
         [](Panels& t) { return t.StyleAs<TkxBevelItem>(kBevel).Size(); }, 1},
        {"ShadowDirection", kShadow, "trackDirection", Qt::Key_End,
         [](Panels& t) { return t.StyleAs<TkxShadowItem>(kShadow).Direction(); }, 280},
        {"ShadowDistance", kShadow, "trackDistance", Qt::Key_End,
         [](Panels& t) { return t.StyleAs<TkxShadowItem>(kShadow).Distance(); }, 15},
        {"ShadowOpacity", kShadow, "trackOpacity", Qt::Key_End,
         [](Panels& t) { return t.StyleAs<TkxShadowItem>(kShadow).Opacity(); }, 0.9f},
        {"ShadowSoftness", kShadow, "trackSoftness", Qt::Key_Home,
         [](Panels& t) { return t.StyleAs<TkxShadowItem>(kShadow).Softness(); }, 0},
        {"GlowOpacity", kGlow, "trackOpacity", Qt::Key_End,
         [](Panels& t) { return t.StyleAs<TkxGlowItem>(kGlow).Opacity(); }, 0.9f},
        {"GlowSoftness", kGlow, "trackSoftness", Qt::Key_End,
         [](Panels& t) { return t.StyleAs<TkxGlowItem>(kGlow).Softness(); }, 0.9f},
        {"ReflectionOffset", kReflection, "trackOffset", Qt::Key_Home,
         [](Panels& t) { return t.StyleAs<TkxReflectionItem>(kReflection).Offset(); }, -180},
        {"ReflectionOpacity", kReflection, "trackOpacity", Qt::Key_Home,
         [](Panels& t) { return t.StyleAs<TkxReflectionItem>(kReflection).Opacity(); }, 0},
    };
    // Changes is reset per row, because rows for the same item share the one wrapped OnChange and
    // the counts would otherwise add up.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        Changes = 0;
        TkxSettingsPanel* panel = PanelFor(Style(row.Style));
        auto* track = Find<TkxTrackBar>(panel, row.Track);
        ASSERT_NE(track, nullptr);
        // A single key press must produce a single edit, even when it moves the bar across its
        // whole range.
        QTest::keyClick(track, row.Key);
        EXPECT_FLOAT_EQ(row.Get(*this), row.Expected);
        EXPECT_EQ(Changes, 1);
    }
}

// Values the program sets (a loaded look, another panel) show after Refresh, and showing them
// tells no one: no preview restarts in a loop.
TEST_F(Panels, RefreshShowsTheItemsValuesWithoutTellingIt)
{
    auto& shadow = StyleAs<TkxShadowItem>(kShadow);
    TkxSettingsPanel* shadowPanel = PanelFor(shadow);
    auto& text = AddWatermark<TkxTextWatermark>();
    TkxSettingsPanel* textPanel = PanelFor(text);

    // The colour is set straight on the brush, so the button must show exactly this value after
    // Refresh.
    TkxBrush red;
    red.Color = 0xFFFF0000;
    // The setters are called after both panels exist, so the panels show the old values until
    // Refresh is called.
    shadow.SetDirection(100);
    shadow.SetColor(red);
    text.SetText(QStringLiteral("Hello\nthere"));
    text.SetAlign(8);
    text.SetMode(kxPlaceTile);
    text.SetAngle(30);
    text.SetSize(40);
    text.SetBold(true);
    text.SetFont(QStringLiteral("Serif"));
    shadowPanel->Refresh();
    textPanel->Refresh();

    EXPECT_FLOAT_EQ(Find<TkxTrackBar>(shadowPanel, "trackDirection")->Value(), 100);
    EXPECT_EQ(Find<TkxColorButton>(shadowPanel, "btnColor")->Brush().Color, 0xFFFF0000u);
    EXPECT_EQ(Find<QPlainTextEdit>(textPanel, "memoText")->toPlainText(),
              QStringLiteral("Hello\nthere"));
    EXPECT_EQ(Find<TkxAlignGrid>(textPanel, "gridAlign")->Align(), 8);
    EXPECT_EQ(Find<QTabWidget>(textPanel, "tabsPlacement")->currentIndex(), 1);
    EXPECT_FLOAT_EQ(Find<TkxAngleDial>(textPanel, "dialAngle")->Value(), 30);
    EXPECT_EQ(Find<TkxNumberBox>(textPanel, "boxSize")->Value(), 40);
    EXPECT_TRUE(Find<QCheckBox>(textPanel, "checkBold")->isChecked());
    // Compared with the family QFontInfo resolves, which is the one actually drawn. It can differ
    // from "Serif" when the system substitutes another font.
    EXPECT_EQ(Find<QPushButton>(textPanel, "btnFont")->text(),
              QFontInfo(QFont(QStringLiteral("Serif"))).family());
    // Zero here means that neither the direct setters nor Refresh called OnChange.
    EXPECT_EQ(Changes, 0);
}

TEST_F(Panels, ResizeEditsResetTheZoomFirstAndFollowTheLink)
{
    auto& resize = StyleAs<TkxResizeItem>(kResize);
    Context.ResetZoom = [this] {
        Log.push_back("zoom");
    };
    // A fixed 4000 × 3000 source gives the aspect the link uses: height = width × 3000 / 4000.
    Context.SourceSize = [] {
        return TkxPoint{4000, 3000};
    };
    TkxSettingsPanel* panel = PanelFor(resize);
    auto* width = Find<TkxNumberBox>(panel, "boxWidth");
    auto* height = Find<TkxNumberBox>(panel, "boxHeight");
    auto* link = Find<QAbstractButton>(panel, "checkLink");

    // The default height of 256 is kept because the link starts off.
    Type(width, QStringLiteral("800"));
    EXPECT_EQ(resize.Width(), 800);
    EXPECT_EQ(resize.Height(), 256) << "the link is off";
    EXPECT_EQ(Log, (std::vector<std::string>{"zoom", "changed"}));

    // Checking the link derives the height from the current width: 800 × 3000 / 4000 = 600.
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_TRUE(resize.Linked());
    EXPECT_EQ(resize.Height(), 600) << "checking the link sets the height from the width";
    EXPECT_EQ(height->Value(), 600);
    EXPECT_EQ(Changes, 2);

    // With the link on, the width follows the typed height: 300 × 4000 / 3000 = 400.
    Type(height, QStringLiteral("300"));
    EXPECT_EQ(resize.Width(), 400);
    EXPECT_EQ(width->Value(), 400) << "the linked box shows the value the link set";
    EXPECT_EQ(Changes, 3);

    QTest::mouseClick(link, Qt::LeftButton); // unchecking changes nothing else
    EXPECT_FALSE(resize.Linked());
    EXPECT_EQ(Changes, 3);

    // Smart starts checked, so one click turns it off.
    QTest::mouseClick(Find<QCheckBox>(panel, "checkSmart"), Qt::LeftButton);
    EXPECT_FALSE(resize.Smart());
    EXPECT_EQ(Changes, 4);
    EXPECT_EQ(Log.front(), "zoom");
    // Four zooms for four changes: the typed width, the checked link, the typed height and smart.
    // Unchecking the link brought neither a zoom nor a change.
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "zoom"), 4);
}

// Typed numbers took effect only on Enter, Tab or leaving the box.
TEST_F(Panels, ATypedNumberAppliesAfterAPauseAndLeavesTheTypingAlone)
{
    // LongEdge mode lets the result label show the scaled size of the 4000 × 3000 source.
    auto& resize = StyleAs<TkxResizeItem>(kResize);
    Context.SourceSize = [] {
        return TkxPoint{4000, 3000};
    };
    resize.SetMode(TkxResizeMode::LongEdge);
    TkxSettingsPanel* panel = PanelFor(resize);
    auto* width = Find<TkxNumberBox>(panel, "boxWidth");
    auto* edit = width->findChild<QLineEdit*>();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("1024"));
    // WaitFor polls until the condition holds or it times out. Here it waits for the value to
    // apply after the typing pause, with no Enter pressed.
    ASSERT_TRUE(WaitFor([&] { return resize.Width() == 1024; }));
    EXPECT_EQ(Changes, 1);
    // In long-edge mode the 4000 edge becomes 1024, and the other edge scales to 3000 × 1024 /
    // 4000 = 768.
    EXPECT_EQ(Find<QLabel>(panel, "labelResult")->text(),
              QString::fromUtf8("4000 × 3000 → 1024 × 768"));
    // Return confirms 1024 again; it is the value already applied, so it is not counted as a new
    // edit.
    QTest::keyClick(width, Qt::Key_Return);
    EXPECT_EQ(Changes, 1) << "Enter after the pause is no second edit";

    // A point typed inside the number: the value is taken (to the box's two decimals), the
    // text and the caret stay as the user left them.
    edit->setCursorPosition(1);
    // A point at position 1 turns "1024" into "1.024". The box keeps two decimals, so the item
    // gets 1.02, while the text keeps all four digits and the caret sits just after the point.
    QTest::keyClicks(edit, QStringLiteral("."));
    ASSERT_TRUE(WaitFor([&] { return resize.Width() == 1.02f; }));
    EXPECT_EQ(edit->text(), QStringLiteral("1.024"));
    EXPECT_EQ(edit->cursorPosition(), 2);
    QTest::keyClick(width, Qt::Key_Return);
    // Only the confirmation rewrites the text to the two-decimal value that was applied.
    EXPECT_EQ(edit->text(), QStringLiteral("1.02"));
    EXPECT_EQ(Changes, 2);

    // Beyond the range: nothing while the user types; clamped when the typing is confirmed.
    edit->selectAll();
    // 9000 is beyond the width range. Waiting three typing pauses shows that an out-of-range entry
    // is never applied while the user is still typing.
    QTest::keyClicks(edit, QStringLiteral("9000"));
    EXPECT_FALSE(WaitFor([&] { return Changes != 2; }, 3 * TkxNumberBox::TypingPauseMs));
    EXPECT_EQ(edit->text(), QStringLiteral("9000"));
    QTest::keyClick(width, Qt::Key_Return);
    // On confirmation 9000 is clamped to the box's maximum of 5000.
    EXPECT_EQ(resize.Width(), 5000);
    EXPECT_EQ(Changes, 3);
}

TEST_F(Panels, TheLinkBeforeAnyPictureMakesBothBoxesEqual)
{
    auto& resize = StyleAs<TkxResizeItem>(kResize);
    resize.SetWidth(800);
    // The link scales the height by 1 / 1 here, so it becomes 800 × 1 / 1 = 800.
    TkxSettingsPanel* panel = PanelFor(resize); // no SourceSize: the 1 × 1 picture
    QTest::mouseClick(Find<QAbstractButton>(panel, "checkLink"), Qt::LeftButton);
    EXPECT_EQ(resize.Height(), 800);
    EXPECT_EQ(Changes, 1);
}

// Every colour button asks the designer for the kinds its setting offers; a cancelled designer
// leaves the brush exactly as it was, a confirmed one stores its brush; the item is told once
// either way.
TEST_F(Panels, ColourButtonsOfferTheirKindsAndChangeOnlyWhenConfirmed)
{
    // Only the background colour and the text background offer all three kinds; every other button
    // offers solid colours only.
    constexpr TkxBrushKinds all = kxKindSolid | kxKindGradient | kxKindBitmap;
    auto& text = AddWatermark<TkxTextWatermark>();
    struct Row {
        const char* Name;
        TkxLookItem* Item;
        const char* Button;
        TkxBrushKinds Kinds;
        std::function<TkxBrush()> Get;
    };
    const std::vector<Row> rows = {
        {"Background", &Style(kBackground), "btnColor", all,
         [&] {
             return StyleAs<TkxBackgroundItem>(kBackground).Color();
         }},
        {"Mask", &Style(kMask), "btnColor", kxKindSolid,
         [&] {
             return StyleAs<TkxMaskItem>(kMask).Color();
         }},
        {"ShapeStroke", &Style(kShape), "btnColor", kxKindSolid,
         [&] {
             return StyleAs<TkxShapeItem>(kShape).Color();
         }},
        {"Shadow", &Style(kShadow), "btnColor", kxKindSolid,
         [&] {
             return StyleAs<TkxShadowItem>(kShadow).Color();
         }},
        {"Glow", &Style(kGlow), "btnColor", kxKindSolid,
         [&] {
             return StyleAs<TkxGlowItem>(kGlow).Color();
         }},
        {"TextFill", &text, "btnFill", kxKindSolid,
         [&] {
             return text.Fill();
         }},
        {"TextBackground", &text, "btnBack", all,
         [&] {
             return text.Back();
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // Records the colour before any click, so the cancelled path can be checked against the
        // exact earlier value.
        const TkxColor before = row.Get().Color;
        std::vector<TkxBrushKinds> asked;
        bool confirm = false;
        // The routine always changes the brush it was given, then returns confirm. A cancelled
        // edit therefore only leaves the item unchanged if the panel does not keep what the
        // routine wrote.
        Context.EditBrush = [&](QWidget*, TkxBrush& brush, TkxBrushKinds kinds) {
            asked.push_back(kinds);
            brush.Color = 0xFF00FF00; // the user played with it...
            return confirm;           // ...and then cancelled or confirmed
        };
        TkxSettingsPanel* panel = PanelFor(*row.Item);
        auto* button = Find<TkxColorButton>(panel, row.Button);
        ASSERT_NE(button, nullptr);

        Changes = 0;
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(row.Get().Color, before) << "cancelled";
        EXPECT_EQ(button->Brush().Color, before);
        // One change even though the user cancelled: the item is told once whenever the designer
        // closes.
        EXPECT_EQ(Changes, 1);

        confirm = true;
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(row.Get().Color, 0xFF00FF00u);
        EXPECT_EQ(button->Brush().Color, 0xFF00FF00u);
        EXPECT_EQ(Changes, 2);
        // Both clicks must ask for the same kinds, e.g. solid only for the mask.
        EXPECT_EQ(asked, (std::vector<TkxBrushKinds>{row.Kinds, row.Kinds}));
    }
}

// The memo starts with the default text "Watermark". Each character typed is applied at once, so
// two keys give two changes.
TEST_F(Panels, TypingInTheMemoSetsTheTextAtEveryChange)
{
    auto& text = AddWatermark<TkxTextWatermark>();
    TkxSettingsPanel* panel = PanelFor(text);
    auto* memo = Find<QPlainTextEdit>(panel, "memoText");
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, QStringLiteral("!?"));
    EXPECT_EQ(text.Text(), QStringLiteral("Watermark!?"));
    EXPECT_EQ(Changes, 2);
}

// "Insert" puts the picked macro into the text just after the caret and moves the caret to
// its end; a selection is not typed over; nothing picked, nothing inserted.
TEST_F(Panels, InsertPutsTheMacroAtTheCaret)
{
    // Anchor and Caret build the selection, e.g. anchor 0 and caret 5 select "Water". The macro
    // still goes in after position 5 and leaves "Water" in place. An empty Tag means the tag
    // dialog returned nothing.
    struct Row {
        const char* Name;
        QString Entry;
        QString Tag; // what the information dialog returns
        int Caret;
        int Anchor;
        QString Expected;
    };
    const std::vector<Row> rows = {
        {"FileNameInTheMiddle",
         QStringLiteral("File Name"),
         {},
         5,
         5,
         QStringLiteral("Water%filename%mark")},
        {"SignAtTheEnd", QString(QChar(0x00A9)), {}, 9, 9, QStringLiteral("Watermark\u00A9")},
        {"ImageSizeAtTheStart",
         QStringLiteral("Image Size"),
         {},
         0,
         0,
         QStringLiteral("%imagesize%Watermark")},
        {"AfterASelection",
         QStringLiteral("Short Date"),
         {},
         5,
         0,
         QStringLiteral("Water%shortdate%mark")},
        {"Tag", QStringLiteral("EXIF or IPTC Tag"), QStringLiteral("Date Time Original"), 9, 9,
         QStringLiteral("Watermark%EXIF_Date Time Original%")},
        {"NoTagPicked", QStringLiteral("EXIF or IPTC Tag"), {}, 9, 9, QStringLiteral("Watermark")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        auto& text = AddWatermark<TkxTextWatermark>();
        // Only the tag entry calls this routine. An empty string returned from it leads to no
        // insertion and no change.
        Context.PickTag = [&row](QWidget*) {
            return row.Tag;
        };
        TkxSettingsPanel* panel = PanelFor(text);
        auto* memo = Find<QPlainTextEdit>(panel, "memoText");
        QTextCursor cursor = memo->textCursor();
        cursor.setPosition(row.Anchor);
        cursor.setPosition(row.Caret, QTextCursor::KeepAnchor);
        memo->setTextCursor(cursor);
        auto* picker = Find<QComboBox>(panel, "listMacro");
        // findText returns -1 for an entry the list does not have, and the ASSERT then stops the
        // row.
        picker->setCurrentIndex(picker->findText(row.Entry));
        ASSERT_GE(picker->currentIndex(), 0);
        Changes = 0;
        QTest::mouseClick(Find<QPushButton>(panel, "btnInsert"), Qt::LeftButton);
        EXPECT_EQ(text.Text(), row.Expected);
        EXPECT_EQ(memo->toPlainText(), row.Expected);
        // Every insertion in these rows changes the text, so an expected text equal to the default
        // means nothing was inserted.
        const bool inserted = row.Expected != QStringLiteral("Watermark");
        EXPECT_EQ(Changes, inserted ? 1 : 0);
        if (inserted) {
            // The expected text minus the 9 characters of "Watermark" is the length inserted, e.g.
            // "%filename%" is 10 long, so caret 5 ends at 15.
            const int length = int(row.Expected.size()) - 9;
            EXPECT_EQ(memo->textCursor().position(), row.Caret + length);
        }
    }
}

TEST_F(Panels, TheFontButtonSetsFamilySizeAndStyleWithOneChange)
{
    auto& text = AddWatermark<TkxTextWatermark>();
    std::optional<QFont> answer;
    QFont offered;
    // Records the font the panel offers and returns answer. An empty optional stands for a
    // cancelled dialog.
    Context.PickFont = [&](QWidget*, const QFont& initial) {
        offered = initial;
        return answer;
    };
    TkxSettingsPanel* panel = PanelFor(text);
    auto* button = Find<QPushButton>(panel, "btnFont");

    // The offered font carries the item's defaults, family Tahoma at size 24. A cancel changes
    // nothing and tells no one.
    QTest::mouseClick(button, Qt::LeftButton); // cancelled
    EXPECT_EQ(offered.family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(offered.pointSize(), 24);
    EXPECT_EQ(Changes, 0);
    EXPECT_EQ(text.Font(), QStringLiteral("Tahoma"));

    // 300 is above the size box's maximum, so the item gets 256. Family, size, bold and italic
    // together count as one change.
    QFont chosen(QStringLiteral("Serif"), 300);
    chosen.setBold(true);
    chosen.setItalic(true);
    answer = chosen;
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(text.Font(), QStringLiteral("Serif"));
    EXPECT_EQ(text.Size(), 256) << "clamped by the size box";
    EXPECT_TRUE(text.Bold());
    EXPECT_TRUE(text.Italic());
    EXPECT_EQ(Changes, 1);
    // The family asked for, and the one drawn when the system stands another in for it.
    const QString drawn = QFontInfo(QFont(QStringLiteral("Serif"))).family();
    // The button names the family actually drawn. The tooltip carries the note "Serif is not
    // installed" exactly when that family differs from the one asked for.
    EXPECT_EQ(button->text(), drawn);
    EXPECT_EQ(button->toolTip().contains(QLatin1String("Serif is not installed")),
              drawn != QLatin1String("Serif"));
    EXPECT_EQ(Find<TkxNumberBox>(panel, "boxSize")->Value(), 256);
}

TEST_F(Panels, ThePictureOpensTheEditorAndTakesOnlyAConfirmedPicture)
{
    auto& image = AddWatermark<TkxImageWatermark>();
    std::shared_ptr<const TkxBitmap> answer;
    // The editor must receive the item's current picture. Returning an empty pointer stands for a
    // cancelled editor.
    Context.EditPicture = [&](QWidget*, std::shared_ptr<const TkxBitmap> current) {
        EXPECT_EQ(current, image.Picture());
        return answer;
    };
    TkxSettingsPanel* panel = PanelFor(image);
    auto* box = Find<QWidget>(panel, "boxPicture");
    auto* hint = Find<QLabel>(panel, "labelSelectImage");
    const auto before = image.Picture();

    // A cancel keeps the old picture and the select-image hint, but it still counts one change.
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(image.Picture(), before);
    EXPECT_FALSE(hint->isHidden());
    EXPECT_EQ(Changes, 1) << "the editor closed: the preview follows either way";

    // A confirmed picture replaces the old one and hides the hint.
    answer = std::make_shared<const TkxBitmap>(20, 10);
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(image.Picture(), answer);
    EXPECT_TRUE(hint->isHidden());
    EXPECT_EQ(Changes, 2);
}

TEST_F(Panels, PlacementControlsEditTheWatermark)
{
    auto& text = AddWatermark<TkxTextWatermark>();
    TkxSettingsPanel* panel = PanelFor(text);

    auto* grid = Find<TkxAlignGrid>(panel, "gridAlign");
    // Clicking grid button 8 sets the align value to 8.
    QTest::mouseClick(grid->Button(8), Qt::LeftButton);
    EXPECT_EQ(text.Align(), 8);
    EXPECT_EQ(Changes, 1);

    // Setting the index directly is taken as a user choice, so tab 2 sets fit mode and counts a
    // change.
    Find<QTabWidget>(panel, "tabsPlacement")->setCurrentIndex(2); // as a click on "Fit" does
    EXPECT_EQ(text.Mode(), kxPlaceFit);
    EXPECT_EQ(Changes, 2);

    // 250 is above the horizontal space range, so it is clamped to 200.
    Type(Find<TkxNumberBox>(panel, "boxHSpace"), QStringLiteral("250"));
    EXPECT_EQ(text.HSpace(), 200);
    EXPECT_EQ(Changes, 3);

    // Home drives the area bar to its minimum, 0.1.
    QTest::keyClick(Find<TkxTrackBar>(panel, "trackArea"), Qt::Key_Home);
    EXPECT_FLOAT_EQ(text.Area(), 0.1f);
    EXPECT_EQ(Changes, 4);

    // PageUp moves the dial by one page step, which this test expects to give 15.
    QTest::keyClick(Find<TkxAngleDial>(panel, "dialAngle"), Qt::Key_PageUp);
    EXPECT_FLOAT_EQ(text.Angle(), 15);
    EXPECT_EQ(Changes, 5);
}

// A render lowers the offset limit under a value the box holds: the box keeps showing that
// value and clamps only the next one typed.
TEST_F(Panels, OffsetBoxesFollowTheLimitsARenderFound)
{
    // The offset is set to 500 before the panel exists, and the limits are lowered to 490 only
    // afterwards.
    auto& image = AddWatermark<TkxImageWatermark>();
    image.SetOffsetX(500);
    TkxSettingsPanel* panel = PanelFor(image);
    image.SetOffsetLimits(490, 300);
    // Refresh takes on the new maximum of 490 but leaves the 500 on show, and it tells no one.
    panel->Refresh();
    auto* x = Find<TkxNumberBox>(panel, "boxOffsetX");
    EXPECT_EQ(x->Max(), 490);
    EXPECT_EQ(x->Value(), 500);
    EXPECT_EQ(Find<TkxNumberBox>(panel, "boxOffsetY")->Max(), 300);
    EXPECT_EQ(Changes, 0);

    // A new entry of 600 is clamped to the current limit, so both the item and the box hold 490.
    Type(x, QStringLiteral("600"));
    EXPECT_EQ(image.OffsetX(), 490);
    EXPECT_EQ(x->Value(), 490);
    EXPECT_EQ(Changes, 1);
}

TEST_F(Panels, TheResizeModeShowsItsControlsAndTheResultOfThePictureShown)
{
    auto& resize = StyleAs<TkxResizeItem>(kResize);
    Context.SourceSize = [] {
        return TkxPoint{4000, 3000};
    };
    TkxSettingsPanel* panel = PanelFor(resize);
    auto* mode = Find<QComboBox>(panel, "comboMode");
    auto* limit = Find<QComboBox>(panel, "comboLimit");
    auto* result = Find<QLabel>(panel, "labelResult");
    // setCurrentIndex alone does not emit QComboBox::activated, which Qt raises only for user
    // choices. Emitting it by hand makes the panel treat the change as an edit.
    const auto choose = [](QComboBox* combo, int index) {
        combo->setCurrentIndex(index);
        emit combo->activated(index); // as a user's choice raises it
    };
    // The default canvas mode shows the default 256 × 256 result and the smart box, and hides the
    // limit.
    EXPECT_EQ(result->text(), QString::fromUtf8("4000 × 3000 → 256 × 256"));
    EXPECT_TRUE(Find<QCheckBox>(panel, "checkSmart")->isVisibleTo(panel));
    EXPECT_FALSE(limit->isVisibleTo(panel)) << "the canvas ignores the limit";

    // Long-edge mode hides the height box and smart, and shows the limit.
    choose(mode, int(TkxResizeMode::LongEdge));
    EXPECT_EQ(resize.Mode(), TkxResizeMode::LongEdge);
    EXPECT_EQ(Changes, 1);
    EXPECT_FALSE(Find<TkxNumberBox>(panel, "boxHeight")->isVisibleTo(panel));
    EXPECT_FALSE(Find<QCheckBox>(panel, "checkSmart")->isVisibleTo(panel));
    EXPECT_TRUE(limit->isVisibleTo(panel));
    // 2048 on the long edge scales the short one to 3000 × 2048 / 4000 = 1536.
    Type(Find<TkxNumberBox>(panel, "boxWidth"), QStringLiteral("2048"));
    EXPECT_EQ(result->text(), QString::fromUtf8("4000 × 3000 → 2048 × 1536"));

    choose(mode, int(TkxResizeMode::Percent));
    EXPECT_TRUE(Find<TkxNumberBox>(panel, "boxPercent")->isVisibleTo(panel));
    EXPECT_FALSE(Find<TkxNumberBox>(panel, "boxWidth")->isVisibleTo(panel));
    // 150 percent of 4000 × 3000 is 6000 × 4500.
    Type(Find<TkxNumberBox>(panel, "boxPercent"), QStringLiteral("150"));
    EXPECT_EQ(result->text(), QString::fromUtf8("4000 × 3000 → 6000 × 4500"));
    // Shrink only keeps the source size when the percent would enlarge it, so the result is 4000 ×
    // 3000.
    choose(limit, int(TkxResizeLimit::OnlyShrink));
    EXPECT_EQ(resize.Limit(), TkxResizeLimit::OnlyShrink);
    EXPECT_EQ(result->text(), QString::fromUtf8("4000 × 3000 → 4000 × 3000"));

    // A loaded look reaches the controls without telling the item.
    const int changes = Changes;
    // Canvas mode is combo index 0. A setter followed by Refresh moves the combo and shows smart
    // again without any change.
    resize.SetMode(TkxResizeMode::Canvas);
    panel->Refresh();
    EXPECT_EQ(mode->currentIndex(), 0);
    EXPECT_TRUE(Find<QCheckBox>(panel, "checkSmart")->isVisibleTo(panel));
    EXPECT_EQ(Changes, changes);
}

TEST_F(Panels, AUnitChoiceSwitchesTheBoxToPercentKeepingTheLengthDrawn)
{
    auto& text = AddWatermark<TkxTextWatermark>();
    // The third limit is the short edge that percentages refer to, here 500.
    text.SetOffsetLimits(600, 400, 500); // a render on a picture of short edge 500
    TkxSettingsPanel* panel = PanelFor(text);
    auto* size = Find<TkxNumberBox>(panel, "boxSize");
    auto* unit = Find<QComboBox>(panel, "boxSizeUnit");
    ASSERT_EQ(unit->count(), 2);
    // Switching the unit converts the length instead of keeping the number: 24 px / 500 × 100 =
    // 4.8 %, and the box range becomes 0 to 100.
    unit->setCurrentIndex(1);
    emit unit->activated(1);
    EXPECT_EQ(text.SizeLength().Unit, TkxLengthUnit::Percent);
    EXPECT_FLOAT_EQ(text.Size(), 4.8f) << "24 pixels of 500";
    EXPECT_EQ(size->Max(), 100);
    EXPECT_FLOAT_EQ(float(size->Value()), 4.8f);
    EXPECT_EQ(Changes, 1);
    // 150 is beyond the percent range of 100, so the item gets 100.
    Type(size, QStringLiteral("150"));
    EXPECT_EQ(text.Size(), 100) << "clamped by the percent range";

    auto* offsetUnit = Find<QComboBox>(panel, "boxOffsetXUnit");
    // Each offset axis has its own unit. Switching X converts 10 px to 10 / 500 × 100 = 2 % and
    // leaves Y in pixels.
    offsetUnit->setCurrentIndex(1);
    emit offsetUnit->activated(1);
    EXPECT_EQ(text.OffsetXLength().Unit, TkxLengthUnit::Percent);
    EXPECT_FLOAT_EQ(text.OffsetX(), 2) << "10 pixels of 500";
    EXPECT_EQ(text.OffsetYLength().Unit, TkxLengthUnit::Pixels);
}

// The sizes of the styles: after a render on a picture of short edge 400, a switch to percent
// keeps what the preview shows, the bar takes the percent range, and the value says the unit.
TEST_F(Panels, StyleSizesSwitchToPercentKeepingThePreview)
{
    // Every style is rendered once on a 600 × 400 picture, so each item has seen a short edge of
    // 400 for its percent conversions. Each style works on its own bitmap assigned from the same
    // picture.
    TkxBitmap picture(600, 400);
    for (int style : {kBevel, kShadow, kGlow, kReflection}) {
        TkxRect chain{0, 0, 600, 400};
        TkxBitmap bitmap;
        bitmap.Assign(picture);
        Style(style).Apply(nullptr, bitmap, chain);
    }
    // Percent is the pixel value shown divided by 400, e.g. 5 px gives 1.25 and 9 px gives 2.25.
    // PercentMax is the bar's top in percent. PixelTop is the pixel bar's top, which PercentMax
    // always exceeds on this picture.
    const struct {
        const char* Name;
        int Style;
        const char* Track;
        std::function<const TkxLengthValue&(Panels&)> Get;
        const char* PixelsShown;
        float Percent; // the same length in percent of 400
        float PercentMax;
        float PixelTop;
    } rows[] = {
        {"BevelSize", kBevel, "trackSize",
         [](Panels& t) -> const TkxLengthValue& {
             return t.StyleAs<TkxBevelItem>(kBevel).SizeLength();
         },
         "5 px", 1.25f, 5, 15},
        {"ShadowDistance", kShadow, "trackDistance",
         [](Panels& t) -> const TkxLengthValue& {
             return t.StyleAs<TkxShadowItem>(kShadow).DistanceLength();
         },
         "5 px", 1.25f, 10, 15},
        // A softness of 0.3 blurs 8 pixels far.
        {"ShadowSoftness", kShadow, "trackSoftness",
         [](Panels& t) -> const TkxLengthValue& {
             return t.StyleAs<TkxShadowItem>(kShadow).SoftnessLength();
         },
         "8 px", 2, 10, 0.9f},
        {"GlowSoftness", kGlow, "trackSoftness",
         [](Panels& t) -> const TkxLengthValue& {
             return t.StyleAs<TkxGlowItem>(kGlow).SoftnessLength();
         },
         "9 px", 2.25f, 10, 0.9f},
        {"ReflectionOffset", kReflection, "trackOffset",
         [](Panels& t) -> const TkxLengthValue& {
             return t.StyleAs<TkxReflectionItem>(kReflection).OffsetLength();
         },
         "0 px", 0, 50, 180},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        Changes = 0;
        TkxSettingsPanel* panel = PanelFor(Style(row.Style));
        const QString track = QString::fromLatin1(row.Track);
        auto* bar = panel->findChild<TkxTrackBar*>(track);
        // The value label and the unit combo are found by the track's name plus "Value" and
        // "Unit".
        auto* value = panel->findChild<QLabel*>(track + QStringLiteral("Value"));
        auto* unit = panel->findChild<QComboBox*>(track + QStringLiteral("Unit"));
        ASSERT_TRUE(bar && value && unit);
        EXPECT_EQ(value->text(), QLatin1String(row.PixelsShown));

        unit->setCurrentIndex(1);
        emit unit->activated(1);
        EXPECT_EQ(row.Get(*this).Unit, TkxLengthUnit::Percent);
        EXPECT_FLOAT_EQ(row.Get(*this).Value(), row.Percent);
        EXPECT_FLOAT_EQ(bar->Value(), row.Percent);
        EXPECT_EQ(bar->Max(), row.PercentMax);
        // The label shows the percent number followed by " %", e.g. "1.25 %".
        EXPECT_EQ(value->text(), QStringLiteral("%1 %").arg(double(row.Percent)));
        EXPECT_EQ(Changes, 1);
        // End puts the length at the percent maximum, e.g. 5 % for the bevel size.
        QTest::keyClick(bar, Qt::Key_End);
        EXPECT_EQ(row.Get(*this).Value(), row.PercentMax);

        // Back in pixels, the length the percentage gives on the picture shown is more than the
        // pixel range holds: the bar's top.
        unit->setCurrentIndex(0);
        // Back in pixels, the percent maximum gives more than the pixel range allows, e.g. 5 % of
        // 400 = 20 > 15 and 50 % of 400 = 200 > 180. Both the value and the bar therefore stop at
        // the pixel top.
        emit unit->activated(0);
        EXPECT_EQ(row.Get(*this).Unit, TkxLengthUnit::Pixels);
        EXPECT_FLOAT_EQ(bar->Top(), row.PixelTop);
        EXPECT_FLOAT_EQ(row.Get(*this).Value(), row.PixelTop);
        EXPECT_FLOAT_EQ(bar->Value(), row.PixelTop);
    }
}

TEST_F(Panels, TheFitAreaSaysWhatItsValueGives)
{
    auto& image = AddWatermark<TkxImageWatermark>();
    TkxSettingsPanel* panel = PanelFor(image);
    auto* text = Find<QLabel>(panel, "labelArea");
    const struct {
        float Area;
        const char* Says;
    } rows[] = {{0.1f, "Nothing is drawn"},
                {0.5f, "Nothing is drawn"},
                {0.6f, "middle 20 %"},
                {0.55f, "middle 10 %"}};
    // Setting the area directly and calling Refresh is enough to update the label. These rows show
    // nothing drawn up to 0.5, and above it twice the excess: 0.6 gives 20 % and 0.55 gives 10 %.
    for (const auto& row : rows) {
        image.SetArea(row.Area);
        panel->Refresh();
        EXPECT_TRUE(text->text().contains(QLatin1String(row.Says)))
            << row.Area << ": " << text->text().toStdString();
    }
}

} // namespace
