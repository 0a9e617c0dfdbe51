// The chain area: its rows follow the processor's lists (adding, removing, clearing, loading a
// look), the eye of a style switches it and its panel, and a finished render's offset limits
// reach the watermark panels.
#include "chain_panel.h"
#include "number_box.h"
#include "style_items.h"
#include "test_support.h"
#include "track_bar.h"
#include "watermarks.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh look holding the default chain, a processor over that look, and a chain
// panel built on that processor and sized 320 by 600 before any check runs.
class ChainArea : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The chain is built before the panel is made, so the panel starts with a row and a panel
        // for each default style.
        Look.BuildDefaultChain();
        Chain = std::make_unique<TkxChainPanel>(Processor, TkxPanelContext{});
        Chain->resize(320, 600);
    }

    // Indexes Styles() directly, so i must lie within the default chain's eight styles (0 to 7),
    // as every caller here keeps it.
    TkxLookItem& Style(int i) { return *Look.Styles()[std::size_t(i)]; }
    // A missing child is recorded as a failure, but nullptr is still returned, so a caller that
    // dereferences it goes on with a null pointer.
    template <class T> T* Child(QWidget* parent, const char* name)
    {
        T* child = parent->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // Presses a push button of the chain panel by its object name, as a user does.
    void Click(const char* button)
    {
        QTest::mouseClick(Child<QPushButton>(Chain.get(), button), Qt::LeftButton);
    }
    // Rows that were removed go when the event loop comes round.
    static void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Order matters: Processor is constructed from Look and Chain from Processor, and members are
    // destroyed in reverse, so the panel goes first and the look last.
    TkxLook Look;
    TkxProcessor Processor{Look};
    std::unique_ptr<TkxChainPanel> Chain;
};

TEST_F(ChainArea, EveryStyleHasARowWithItsEyeAndADisabledPanel)
{
    // The default chain has eight styles; the loops and index lists below rely on positions 0 to
    // 7.
    ASSERT_EQ(Look.Styles().size(), 8u);
    EXPECT_EQ(Chain->CurrentTab(), 0);
    for (const auto& style : Look.Styles()) {
        QWidget* row = Chain->RowOf(style.get());
        ASSERT_NE(row, nullptr) << style->Caption().toStdString();
        auto* eye = Child<QCheckBox>(row, "eyeCheck");
        EXPECT_EQ(eye->text(), style->Caption());
        EXPECT_FALSE(eye->isChecked());
        // A style that is off keeps its panel, disabled rather than removed.
        EXPECT_FALSE(Chain->PanelOf(style.get())->isEnabled());
    }
}

TEST_F(ChainArea, TheEyeSwitchesItsStyleAndEnablesOnlyItsPanel)
{
    auto* eye = Child<QCheckBox>(Chain->RowOf(&Style(5)), "eyeCheck");
    QTest::mouseClick(eye, Qt::LeftButton);
    EXPECT_TRUE(Style(5).Active());
    EXPECT_TRUE(Chain->PanelOf(&Style(5))->isEnabled());
    // Switching on style 5 leaves the panels of all seven other styles disabled.
    for (int i : {0, 1, 2, 3, 4, 6, 7})
        EXPECT_FALSE(Chain->PanelOf(&Style(i))->isEnabled()) << i;
    QTest::mouseClick(eye, Qt::LeftButton);
    EXPECT_FALSE(Style(5).Active());
    EXPECT_FALSE(Chain->PanelOf(&Style(5))->isEnabled());
}

TEST_F(ChainArea, AddTextAndAddImageAppendWatermarksWithTheirPanels)
{
    // Watermarks are appended in the order added; the last one added becomes the selected
    // watermark and tab 1 becomes current.
    Click("btnAddText");
    Click("btnAddImage");
    ASSERT_EQ(Look.Watermarks().size(), 2u);
    TkxLookItem* text = Look.Watermarks()[0].get();
    TkxLookItem* image = Look.Watermarks()[1].get();
    EXPECT_EQ(text->ClassName(), QStringLiteral("TkxTextWatermark"));
    EXPECT_EQ(image->ClassName(), QStringLiteral("TkxImageWatermark"));
    EXPECT_EQ(Chain->CurrentTab(), 1);
    EXPECT_EQ(Chain->SelectedWatermark(), image);
    ASSERT_NE(Chain->PanelOf(text), nullptr);
    EXPECT_NE(Chain->PanelOf(text)->findChild<QPlainTextEdit*>(QStringLiteral("memoText")),
              nullptr);
    ASSERT_NE(Chain->PanelOf(image), nullptr);
    EXPECT_TRUE(Chain->PanelOf(image)->isEnabled());
    EXPECT_EQ(Child<QLabel>(Chain->RowOf(image), "labelTitle")->text(),
              QStringLiteral("Image Watermark"));
}

TEST_F(ChainArea, TheCloseButtonRemovesThatWatermarkOnly)
{
    Click("btnAddText");
    Click("btnAddText");
    Click("btnAddImage");
    TkxLookItem* second = Look.Watermarks()[1].get();
    TkxLookItem* third = Look.Watermarks()[2].get();
    // The row's close button removes only its own watermark; the row itself is deleted later, so
    // Settle runs before RowOf is checked.
    QTest::mouseClick(Child<QToolButton>(Chain->RowOf(second), "btnClose"), Qt::LeftButton);
    Settle();
    ASSERT_EQ(Look.Watermarks().size(), 2u);
    EXPECT_EQ(Look.Watermarks()[1].get(), third);
    EXPECT_EQ(Chain->RowOf(second), nullptr);
    // Two text watermarks were added and one removed, so exactly one memo box should be left once
    // the deleted row is gone.
    EXPECT_EQ(Chain->findChildren<QPlainTextEdit*>().size(), 1);
}

// A watermark whose box holds typed text that was never confirmed is removed while the box
// has the focus: the row going away must not commit that text into the item already gone.
TEST_F(ChainArea, RemovingAWatermarkWhileItsBoxIsBeingEditedIsSafe)
{
    Chain->show();
    QApplication::setActiveWindow(Chain.get());
    Click("btnAddText");
    TkxLookItem* text = Look.Watermarks()[0].get();
    auto* box = Child<TkxNumberBox>(Chain->RowOf(text), "boxOffsetX");
    auto* edit = box->findChild<QLineEdit*>();
    box->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("42"));
    ASSERT_TRUE(edit->hasFocus());
    // The spy starts after the typing, so any ValueEdited it sees can only come from the box
    // losing focus during removal.
    QSignalSpy edits(box, &TkxNumberBox::ValueEdited);
    // Removed through the look rather than the row, so the panel learns of it while the focus is
    // still in the box.
    Look.RemoveWatermark(text); // as the window may, with the focus still in the box
    EXPECT_TRUE(Look.Watermarks().empty());
    EXPECT_EQ(edits.count(), 0) << "the lost focus committed into the removed watermark";
    Settle();
    // Adding after settling shows the panel still works once a focused row has been deleted.
    Click("btnAddImage"); // focus and deleted rows are settled; the area still works
    Settle();
    EXPECT_EQ(Look.Watermarks().size(), 1u);
}

TEST_F(ChainArea, ClearTurnsStylesOffAndRemovesWatermarks)
{
    // Styles 0, 3 and 7 are switched on first so that Clear has styles to switch off.
    for (int i : {0, 3, 7})
        QTest::mouseClick(Child<QCheckBox>(Chain->RowOf(&Style(i)), "eyeCheck"), Qt::LeftButton);
    Click("btnAddText");
    Click("btnAddImage");
    Click("btnClearStyle");
    Settle();
    EXPECT_TRUE(Look.Watermarks().empty());
    EXPECT_TRUE(Chain->findChildren<QPlainTextEdit*>().isEmpty());
    EXPECT_EQ(Chain->SelectedWatermark(), nullptr);
    for (int i = 0; i < 8; ++i) {
        EXPECT_FALSE(Style(i).Active()) << i;
        EXPECT_FALSE(Child<QCheckBox>(Chain->RowOf(&Style(i)), "eyeCheck")->isChecked()) << i;
        EXPECT_FALSE(Chain->PanelOf(&Style(i))->isEnabled()) << i;
    }
}

// A look loaded into the items shows in every control after RefreshAll, and its watermarks
// come after those already there.
TEST_F(ChainArea, RefreshAllAfterALookLoadShowsTheLoadedValues)
{
    auto& shadow = dynamic_cast<TkxShadowItem&>(Style(5));
    auto& resize = dynamic_cast<TkxResizeItem&>(Style(1));
    shadow.SetActive(true);
    shadow.SetDirection(120);
    resize.SetWidth(640);
    auto saved = std::make_unique<TkxTextWatermark>();
    saved->SetText(QStringLiteral("Loaded"));
    Look.AddWatermark(std::move(saved));
    // The saved bytes hold shadow on at direction 120, resize width 640 and one text watermark.
    const QByteArray look = Look.Bytes();

    // Everything is moved away from the saved state: Clear removes the text watermark, both values
    // change, an image watermark is added, and the panel is refreshed and settled before the load.
    Click("btnClearStyle");
    shadow.SetDirection(10);
    resize.SetWidth(256);
    Click("btnAddImage");
    Chain->RefreshAll();
    Settle();

    // The load overwrites the same style objects, so the shadow and resize references stay valid,
    // while the saved text watermark is appended after the image one.
    const TkxLookLoadResult result = Look.LoadBytes(look, QStringLiteral("look.wmks"));
    ASSERT_TRUE(result.Complete) << result.Error.toStdString();
    // Controls are read only after this refresh, which is what must bring the loaded values into
    // them.
    Chain->RefreshAll();

    QWidget* shadowPanel = Chain->PanelOf(&shadow);
    EXPECT_TRUE(Child<QCheckBox>(Chain->RowOf(&shadow), "eyeCheck")->isChecked());
    EXPECT_TRUE(shadowPanel->isEnabled());
    EXPECT_FLOAT_EQ(Child<TkxTrackBar>(shadowPanel, "trackDirection")->Value(), 120);
    EXPECT_EQ(Child<TkxNumberBox>(Chain->PanelOf(&resize), "boxWidth")->Value(), 640);
    ASSERT_EQ(Look.Watermarks().size(), 2u);
    EXPECT_EQ(Look.Watermarks()[0]->ClassName(), QStringLiteral("TkxImageWatermark"));
    QWidget* loaded = Chain->PanelOf(Look.Watermarks()[1].get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Child<QPlainTextEdit>(loaded, "memoText")->toPlainText(), QStringLiteral("Loaded"));
}

// After a preview, the offset boxes of a watermark accept at most what keeps it on the picture.
TEST_F(ChainArea, AFinishedPreviewShowsTheNewOffsetLimits)
{
    Click("btnAddImage");
    auto& image = dynamic_cast<TkxImageWatermark&>(*Look.Watermarks()[0]);
    // A 200 by 100 logo at scale 0.5 covers 100 by 50, so the limits are the work size minus 100
    // and minus 50; a 640-wide work bitmap, for example, gives a largest X offset of 540.
    auto logo = std::make_shared<TkxBitmap>(200, 100);
    image.SetPicture(logo);
    image.SetScale(0.5f);
    TkxPictureEntry entry(TestData(QStringLiteral("png_rgba_toucan.png")));
    Processor.Select(&entry);
    // Selecting starts a render job; the limits are read only once it has finished without error.
    ASSERT_TRUE(WaitFor([this] { return !Processor.JobRunning(); }));
    ASSERT_TRUE(Processor.PreviewError().isEmpty()) << Processor.PreviewError().toStdString();
    const TkxBitmap& work = Processor.WorkBitmap();
    QWidget* panel = Chain->PanelOf(&image);
    EXPECT_EQ(Child<TkxNumberBox>(panel, "boxOffsetX")->Max(), work.Width() - 100);
    EXPECT_EQ(Child<TkxNumberBox>(panel, "boxOffsetY")->Max(), work.Height() - 50);
    // The entry lives on the stack, so it is handed back to the processor with Forget before the
    // test ends.
    Processor.Forget(&entry);
}

} // namespace
