/*
 * Tests of the preview view over a processor: each test shows a picture through Pictures, then
 * checks the zoom text, the picture rectangle, the pan offset or the pixels of a grabbed image.
 * The fixture sizes the view so that its picture layer is exactly 800 × 600. Test pictures are
 * made on first use in a temporary folder and reused after that. Together the tests cover fitting
 * on each new picture, the wheel's steps and limits, the Fit and Centre buttons, the button bar
 * kept clear, dragging, the checkerboard shown while a render runs, a failed load, and turning.
 */
#include "crop_window.h"
#include "preview_view.h"
#include "views_test_support.h"

#include <QLabel>
#include <QLayout>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A preview whose picture layer is 800 × 600, over a processor; pictures are made in a
// temporary folder.
class PreviewTest : public ::testing::Test {
protected:
    // Sizing takes two passes: the first activation lays out the bar, so Layer()->y() is its
    // height. The view then grows by that height so the layer itself gets 800 × 600, and the
    // layout is invalidated and activated again before the check.
    PreviewTest()
    {
        View.resize(800, 600);
        View.layout()->activate();
        View.resize(800, 600 + View.Layer()->y()); // the bar above the layer
        View.layout()->invalidate();
        View.layout()->activate();
        EXPECT_EQ(View.Layer()->size(), QSize(800, 600));
    }

    // The picture is made on the first call and its path cached; an empty path means not made yet,
    // and later calls return the same file.
    const QString& Large() // 4000 × 3000
    {
        if (FLarge.isEmpty())
            FLarge = MakePicture(Folder, QStringLiteral("large.jpg"), 4000, 3000);
        return FLarge;
    }
    const QString& Small() // 400 × 300
    {
        if (FSmall.isEmpty())
            FSmall = MakePicture(Folder, QStringLiteral("small.png"), 400, 300);
        return FSmall;
    }
    const QString& Tiny() // 128 × 128
    {
        if (FTiny.isEmpty())
            FTiny = MakePicture(Folder, QStringLiteral("tiny.jpg"), 128, 128);
        return FTiny;
    }
    // Finds a tool button by object name; the result is null if no child has that name.
    QToolButton* Button(const char* name) const
    {
        return View.findChild<QToolButton*>(QString::fromLatin1(name));
    }

    // Members are built in declaration order, and this order is needed: Look before Processor, and
    // Processor before View and Pictures, which take references to them.
    TempFolder Folder;
    TkxLook Look;
    TkxProcessor Processor{Look};
    TkxPreviewView View{Processor};
    TRenderedPicture Pictures{Processor};

private:
    QString FLarge, FSmall, FTiny;
};

// The window asks for a fit on every selection; a small picture after a large one showed as a
// stamp at the large one's zoom.
TEST_F(PreviewTest, EachNewPictureStartsFittedAndASmallOneAtItsOwnSize)
{
    Pictures.Show(Large());
    // Fitting 4000 × 3000 into 800 × 600 gives 800 / 4000 = 600 / 3000 = 0.2, so the picture fills
    // the layer from (0, 0).
    EXPECT_FLOAT_EQ(View.Zoom(), 0.2f);
    EXPECT_EQ(View.ScaleText(), QStringLiteral("20%"));
    EXPECT_EQ(View.findChild<QLabel*>(QStringLiteral("btnScale"))->text(), QStringLiteral("20%"));
    EXPECT_EQ(View.PictureRect(), QRectF(0, 0, 800, 600));

    // Asked before each Show, as the window does on each selection.
    View.FitOnNextLayout();
    Pictures.Show(Tiny());
    EXPECT_EQ(View.ScaleText(), QStringLiteral("100%"));
    // 128 × 128 stays at 100% and is centred: (800 − 128) / 2 = 336 and (600 − 128) / 2 = 236.
    EXPECT_EQ(View.PictureRect(), QRectF(336, 236, 128, 128)); // centred, never enlarged

    // One event carries five notches at once and is expected at 150%; separate single notches
    // compound instead, as the wheel cases show.
    SendWheel(View, 5 * 120); // the user zooms in; the next picture starts afresh
    ASSERT_EQ(View.ScaleText(), QStringLiteral("150%"));
    View.FitOnNextLayout();
    Pictures.Show(Small());
    EXPECT_EQ(View.ScaleText(), QStringLiteral("100%"));
    // Centred at 100%: (800 − 400) / 2 = 200 and (600 − 300) / 2 = 150.
    EXPECT_EQ(View.PictureRect(), QRectF(200, 150, 400, 300));

    View.FitOnNextLayout();
    Pictures.Show(Large());
    EXPECT_EQ(View.ScaleText(), QStringLiteral("20%"));
}

// Name becomes the instantiated test's name, Notches is signed with its sign giving the direction,
// and Label is the expected scale text.
struct WheelCase {
    const char* Name;
    int Notches;
    const char* Label;
};

class PreviewWheel : public PreviewTest, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(PreviewWheel, EachNotchScalesByATenthAndTheZoomIsClamped)
{
    Pictures.Show(Small());
    // Starting from 100%, the labels read as 1.1 to the power of n: 1.1² = 1.21 gives 121%, and
    // 1.1³ = 1.331 gives 133%.
    View.OriginalSize();
    // Each event is a single notch of 120, sent |Notches| times.
    const int step = GetParam().Notches > 0 ? 120 : -120;
    for (int i = 0; i < std::abs(GetParam().Notches); ++i)
        SendWheel(View, step);
    EXPECT_EQ(View.ScaleText(), QString::fromLatin1(GetParam().Label));
    EXPECT_FALSE(View.HighQuality());
}

// Forty notches forward would pass 300% and a hundred back would go below 1%, so the last two rows
// check the clamp at each end.
INSTANTIATE_TEST_SUITE_P(Notches, PreviewWheel,
                         ::testing::Values(WheelCase{"OneForward", 1, "110%"},
                                           WheelCase{"TwoForward", 2, "121%"},
                                           WheelCase{"ThreeForward", 3, "133%"},
                                           WheelCase{"OneBack", -1, "90%"},
                                           WheelCase{"ManyForwardStopAt300", 40, "300%"},
                                           WheelCase{"ManyBackStopAt1", -100, "1%"}),
                         [](const auto& row) { return std::string(row.param.Name); });

TEST_F(PreviewTest, CtrlWheelZoomsAndTheWheelIsTakenWithoutAPicture)
{
    // With no picture shown, the zoom stays at its 1.0 start.
    SendWheel(View, 120); // nothing selected: no zoom
    EXPECT_FLOAT_EQ(View.Zoom(), 1.0f);
    Pictures.Show(Small());
    SendWheel(View, 120, Qt::ControlModifier);
    EXPECT_EQ(View.ScaleText(), QStringLiteral("110%"));
}

// "Fit" did nothing to a picture that fits at its zoom, so a small one stayed a stamp.
TEST_F(PreviewTest, FitFitsWhateverTheZoomAndCentres)
{
    // File refers to the QString cached in the fixture, which lives as long as the test. Tiny fits
    // to 100% whether the zoom was under it or over it, and Large fits to 20% from either side.
    struct {
        const QString& File;
        float Zoom; // what the user set before "Fit"
        const char* Fitted;
        QRectF Rect;
    } const cases[] = {
        {Tiny(), 0.29f, "100%", QRectF(336, 236, 128, 128)},
        {Tiny(), 2.5f, "100%", QRectF(336, 236, 128, 128)},
        {Large(), 1.0f, "20%", QRectF(0, 0, 800, 600)},
        {Large(), 0.05f, "20%", QRectF(0, 0, 800, 600)},
    };
    for (const auto& c : cases) {
        Pictures.Show(c.File);
        View.SetZoom(c.Zoom);
        // The pan is moved off zero so the check below shows that Fit resets it.
        View.SetPanOffset(QPointF(30, -20));
        Button("btnFit")->click();
        EXPECT_EQ(View.ScaleText(), QString::fromLatin1(c.Fitted)) << c.Zoom;
        EXPECT_EQ(View.PanOffset(), QPointF());
        EXPECT_EQ(View.PictureRect(), c.Rect) << c.Zoom;
    }
}

// A portrait picture fitted to the height was drawn under the buttons, which vanished on it.
TEST_F(PreviewTest, ThePictureNeverReachesTheButtonBar)
{
    const QColor red(255, 0, 0);
    // 600 × 1800 in solid red; fitted to the 600-row layer it is drawn 200 wide.
    const QString portrait = MakePicture(Folder, QStringLiteral("portrait.png"), 600, 1800, red);
    const QWidget* layer = View.Layer();
    // Before any picture is shown, no tool button may overlap the layer.
    for (QToolButton* button : View.findChildren<QToolButton*>()) {
        const QRect inView(button->mapTo(&View, QPoint()), button->size());
        EXPECT_FALSE(inView.intersects(layer->geometry())) << button->objectName().toStdString();
    }

    Pictures.Show(portrait);
    // Counts the rows in [top, bottom) that hold red anywhere, testing every third column and
    // stopping at the first hit in a row.
    const auto redRows = [&](const QImage& shown, int top, int bottom) {
        int rows = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < shown.width(); x += 3) {
                if (shown.pixelColor(x, y) == red) {
                    ++rows;
                    break;
                }
            }
        }
        return rows;
    };
    // Fitted: the picture runs the layer's height; at 1:1 and moved up, it overflows the layer.
    for (const auto& [zoom, pan] : {std::pair{0.0f, QPointF()}, std::pair{1.0f, QPointF(0, 400)},
                                    std::pair{1.0f, QPointF(0, -700)}}) {
        // A zoom of 0 keeps the fit that Show made.
        if (zoom > 0)
            View.SetZoom(zoom);
        View.SetPanOffset(pan);
        const QImage shown = View.grab().toImage();
        // QRect::bottom() is the last row, so the grab ends exactly at the layer's end and the
        // only other rows are the bar's.
        ASSERT_EQ(shown.height(), layer->geometry().bottom() + 1);
        EXPECT_EQ(redRows(shown, 0, layer->y()), 0) << zoom << " " << pan.y();
        EXPECT_GT(redRows(shown, layer->y(), layer->y() + 12), 0) << "the picture reaches the top";
    }
}

TEST_F(PreviewTest, DraggingMovesThePictureByTheMouseAndDoubleClickCentres)
{
    Pictures.Show(Small());
    View.OriginalSize();
    const QRectF centred = View.PictureRect();
    ASSERT_EQ(centred, QRectF(200, 150, 400, 300));

    // (300, 200) lies inside the picture box (200–600, 150–450), so the press starts a drag; the
    // moves add up to (30, −20).
    SendMouse(*View.Layer(), QEvent::MouseButtonPress, {300, 200}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(View.Dragging());
    SendMouse(*View.Layer(), QEvent::MouseMove, {310, 190}, Qt::NoButton, Qt::LeftButton);
    SendMouse(*View.Layer(), QEvent::MouseMove, {330, 180}, Qt::NoButton, Qt::LeftButton);
    SendMouse(*View.Layer(), QEvent::MouseButtonRelease, {330, 180}, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(View.Dragging());
    EXPECT_EQ(View.PictureRect(), centred.translated(30, -20));
    EXPECT_EQ(View.PanOffset(), QPointF(30, -20));

    // A press beside the picture does not drag it.
    SendMouse(*View.Layer(), QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(*View.Layer(), QEvent::MouseMove, {60, 60}, Qt::NoButton, Qt::LeftButton);
    SendMouse(*View.Layer(), QEvent::MouseButtonRelease, {60, 60}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(View.PanOffset(), QPointF(30, -20));

    SendMouse(*View.Layer(), QEvent::MouseButtonDblClick, {300, 200}, Qt::LeftButton,
              Qt::LeftButton);
    SendMouse(*View.Layer(), QEvent::MouseButtonRelease, {300, 200}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(View.PictureRect(), centred);

    // Centre brings any pan back to the centred box.
    View.SetPanOffset(QPointF(-40, 12));
    Button("btnCenter")->click();
    EXPECT_EQ(View.PictureRect(), centred);
}

TEST_F(PreviewTest, OnlyTheCheckerboardShowsWhileARenderRuns)
{
    // Show returns the entry, which Select uses below.
    auto& entry = Pictures.Show(Small()); // red, 400 × 300
    View.OriginalSize();
    const QColor red(255, 0, 0);
    QImage shown = View.Layer()->grab().toImage();
    // The layer's middle, (400, 300), is the middle of the centred picture.
    EXPECT_EQ(shown.pixelColor(400, 300), red);
    // Drawn 5 units inside the picture box, on every side.
    EXPECT_EQ(shown.pixelColor(206, 156), red);
    EXPECT_NE(shown.pixelColor(203, 153), red);
    EXPECT_NE(shown.pixelColor(596, 446), red);

    // Selecting starts a render; until it ends only the checkerboard is drawn, so the middle is
    // not red.
    Processor.Select(&entry); // a job starts; its result is not there yet
    ASSERT_TRUE(Processor.JobRunning());
    shown = View.Layer()->grab().toImage();
    EXPECT_NE(shown.pixelColor(400, 300), red);
    ASSERT_TRUE(WaitFor([&] { return !Processor.JobRunning(); }));
    EXPECT_EQ(View.Layer()->grab().toImage().pixelColor(400, 300), red);
}

TEST_F(PreviewTest, APictureThatFailsShowsNoOtherPicture)
{
    Pictures.Show(Small());
    const QColor red(255, 0, 0);
    ASSERT_EQ(View.Layer()->grab().toImage().pixelColor(400, 300), red);

    // A file that cannot be read as a picture; the error names it.
    Pictures.Show(TestData(QStringLiteral("not_an_image.jpg")));
    EXPECT_FALSE(Processor.PreviewError().isEmpty());
    EXPECT_TRUE(Processor.PreviewError().contains(QStringLiteral("not_an_image.jpg")));
    const QImage shown = View.Layer()->grab().toImage();
    // Every seventh pixel on both axes is sampled, so no part of the earlier red picture may
    // remain.
    for (int y = 0; y < shown.height(); y += 7) {
        for (int x = 0; x < shown.width(); x += 7)
            ASSERT_NE(shown.pixelColor(x, y), red) << x << "," << y;
    }
}

TEST_F(PreviewTest, TurningFourTimesGivesBackTheAngleAndClearsTheCrop)
{
    auto& entry = Pictures.Show(Large());
    entry.CropEnabled = true;
    entry.CropRect = TkxRect{100, 100, 2100, 1600};

    RotateSelectedPicture(Processor, View, +1);
    EXPECT_EQ(entry.Angle, 90);
    // The turn clears the crop at once; the render then sets it to the whole turned picture, 3000
    // × 4000.
    EXPECT_EQ(entry.CropRect.Width(), 0.0f); // cleared by the turn
    ASSERT_TRUE(WaitFor([&] { return !Processor.JobRunning(); }));
    // The render crops to the whole turned picture, which is fitted anew.
    EXPECT_EQ(entry.CropRect, (TkxRect{0, 0, 3000, 4000}));
    EXPECT_EQ(Processor.WorkBitmap().Width(), 3000);
    // Fitting 3000 × 4000 gives min(800 / 3000, 600 / 4000) = 0.15, so 15%.
    EXPECT_EQ(View.ScaleText(), QStringLiteral("15%"));

    // Three more quarter turns: 90 + 270 = 360, which wraps to 0.
    for (int i = 0; i < 3; ++i)
        RotateSelectedPicture(Processor, View, +1);
    ASSERT_TRUE(WaitFor([&] { return !Processor.JobRunning(); }));
    EXPECT_EQ(entry.Angle, 0);
    EXPECT_EQ(entry.CropRect, (TkxRect{0, 0, 4000, 3000}));

    // One turn back from 0 wraps to 270, and one forward returns it to 0.
    RotateSelectedPicture(Processor, View, -1);
    EXPECT_EQ(entry.Angle, 270);
    RotateSelectedPicture(Processor, View, +1);
    EXPECT_EQ(entry.Angle, 0);
    ASSERT_TRUE(WaitFor([&] { return !Processor.JobRunning(); }));
}

} // namespace
