#include "crop_window.h"
#include "preview_view.h"
#include "views_test_support.h"

#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// An 800 × 600 preview over a processor; pictures are made in a temporary folder.
class PreviewTest : public ::testing::Test {
protected:
    PreviewTest() { View.resize(800, 600); }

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

    TempFolder Folder;
    TkxLook Look;
    TkxProcessor Processor{Look};
    TPreviewView View{Processor};
    TRenderedPicture Pictures{Processor};

private:
    QString FLarge, FSmall;
};

TEST_F(PreviewTest, NewPictureIsFittedWhileASmallOneKeepsTheZoom)
{
    Pictures.Show(Large());
    EXPECT_FLOAT_EQ(View.Zoom(), 0.2f);
    EXPECT_EQ(View.ScaleText(), QStringLiteral("20%"));
    EXPECT_EQ(View.findChild<QLabel*>(QStringLiteral("btnScale"))->text(), QStringLiteral("20%"));
    EXPECT_EQ(View.PictureRect(), QRectF(0, 0, 800, 600));

    Pictures.Show(Small());
    EXPECT_FLOAT_EQ(View.Zoom(), 0.2f);
    EXPECT_EQ(View.PictureRect(), QRectF(360, 270, 80, 60)); // centred
}

struct WheelCase {
    const char* Name;
    int Notches;
    const char* Label;
};

class PreviewWheel : public PreviewTest, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(PreviewWheel, EachNotchScalesByATenthAndTheZoomIsClamped)
{
    Pictures.Show(Small());
    View.OriginalSize();
    const int step = GetParam().Notches > 0 ? 120 : -120;
    for (int i = 0; i < std::abs(GetParam().Notches); ++i)
        SendWheel(View, step);
    EXPECT_EQ(View.ScaleText(), QString::fromLatin1(GetParam().Label));
    EXPECT_FALSE(View.HighQuality());
}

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
    SendWheel(View, 120); // nothing selected: no zoom
    EXPECT_FLOAT_EQ(View.Zoom(), 1.0f);
    Pictures.Show(Small());
    SendWheel(View, 120, Qt::ControlModifier);
    EXPECT_EQ(View.ScaleText(), QStringLiteral("110%"));
}

TEST_F(PreviewTest, FitShrinksOnlyAPictureThatDoesNotFit)
{
    Pictures.Show(Small());
    View.SetZoom(0.5f);
    View.SetPanOffset(QPointF(30, -20));
    const QRectF before = View.PictureRect();
    View.findChild<QToolButton*>(QStringLiteral("btnFit"))->click();
    EXPECT_FLOAT_EQ(View.Zoom(), 0.5f);
    EXPECT_EQ(View.PictureRect(), before); // not even re-centred until the next layout

    Pictures.Show(Large());
    View.findChild<QToolButton*>(QStringLiteral("btnOrigin"))->click();
    View.SetPanOffset(QPointF(30, -20));
    EXPECT_EQ(View.ScaleText(), QStringLiteral("100%"));
    View.findChild<QToolButton*>(QStringLiteral("btnFit"))->click();
    EXPECT_EQ(View.ScaleText(), QStringLiteral("20%"));
    EXPECT_EQ(View.PanOffset(), QPointF());
    EXPECT_EQ(View.PictureRect(), QRectF(0, 0, 800, 600));
}

TEST_F(PreviewTest, DraggingMovesThePictureByTheMouseAndDoubleClickCentres)
{
    Pictures.Show(Small());
    View.OriginalSize();
    const QRectF centred = View.PictureRect();
    ASSERT_EQ(centred, QRectF(200, 150, 400, 300));

    SendMouse(View, QEvent::MouseButtonPress, {300, 200}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(View.Dragging());
    SendMouse(View, QEvent::MouseMove, {310, 190}, Qt::NoButton, Qt::LeftButton);
    SendMouse(View, QEvent::MouseMove, {330, 180}, Qt::NoButton, Qt::LeftButton);
    SendMouse(View, QEvent::MouseButtonRelease, {330, 180}, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(View.Dragging());
    EXPECT_EQ(View.PictureRect(), centred.translated(30, -20));
    EXPECT_EQ(View.PanOffset(), QPointF(30, -20));

    // A press beside the picture does not drag it.
    SendMouse(View, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(View, QEvent::MouseMove, {60, 60}, Qt::NoButton, Qt::LeftButton);
    SendMouse(View, QEvent::MouseButtonRelease, {60, 60}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(View.PanOffset(), QPointF(30, -20));

    SendMouse(View, QEvent::MouseButtonDblClick, {300, 200}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(View, QEvent::MouseButtonRelease, {300, 200}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(View.PictureRect(), centred);

    View.SetPanOffset(QPointF(-40, 12));
    View.findChild<QToolButton*>(QStringLiteral("btnCenter"))->click();
    EXPECT_EQ(View.PictureRect(), centred);
}

TEST_F(PreviewTest, OnlyTheCheckerboardShowsWhileARenderRuns)
{
    auto& entry = Pictures.Show(Small()); // red, 400 × 300
    View.OriginalSize();
    const QColor red(255, 0, 0);
    QImage shown = View.grab().toImage();
    EXPECT_EQ(shown.pixelColor(400, 300), red);
    // Drawn 5 units inside the picture box, on every side.
    EXPECT_EQ(shown.pixelColor(206, 156), red);
    EXPECT_NE(shown.pixelColor(203, 153), red);
    EXPECT_NE(shown.pixelColor(596, 446), red);

    Processor.Select(&entry); // a job starts; its result is not there yet
    ASSERT_TRUE(Processor.JobRunning());
    shown = View.grab().toImage();
    EXPECT_NE(shown.pixelColor(400, 300), red);
    ASSERT_TRUE(WaitFor([&] { return !Processor.JobRunning(); }));
    EXPECT_EQ(View.grab().toImage().pixelColor(400, 300), red);
}

TEST_F(PreviewTest, APictureThatFailsShowsNoOtherPicture)
{
    Pictures.Show(Small());
    const QColor red(255, 0, 0);
    ASSERT_EQ(View.grab().toImage().pixelColor(400, 300), red);

    Pictures.Show(TestData(QStringLiteral("not_an_image.jpg")));
    EXPECT_FALSE(Processor.PreviewError().isEmpty());
    EXPECT_TRUE(Processor.PreviewError().contains(QStringLiteral("not_an_image.jpg")));
    const QImage shown = View.grab().toImage();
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
    EXPECT_EQ(entry.CropRect.Width(), 0.0f); // cleared by the turn
    ASSERT_TRUE(WaitFor([&] { return !Processor.JobRunning(); }));
    // The render crops to the whole turned picture, which is fitted anew.
    EXPECT_EQ(entry.CropRect, (TkxRect{0, 0, 3000, 4000}));
    EXPECT_EQ(Processor.WorkBitmap().Width(), 3000);
    EXPECT_EQ(View.ScaleText(), QStringLiteral("15%"));

    for (int i = 0; i < 3; ++i)
        RotateSelectedPicture(Processor, View, +1);
    ASSERT_TRUE(WaitFor([&] { return !Processor.JobRunning(); }));
    EXPECT_EQ(entry.Angle, 0);
    EXPECT_EQ(entry.CropRect, (TkxRect{0, 0, 4000, 3000}));

    RotateSelectedPicture(Processor, View, -1);
    EXPECT_EQ(entry.Angle, 270);
    RotateSelectedPicture(Processor, View, +1);
    EXPECT_EQ(entry.Angle, 0);
    ASSERT_TRUE(WaitFor([&] { return !Processor.JobRunning(); }));
}

} // namespace
