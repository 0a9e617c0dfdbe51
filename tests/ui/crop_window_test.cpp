#include "crop_window.h"
#include "preview_view.h"
#include "selection_rect.h"
#include "views_test_support.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class CropWindowTest : public ::testing::Test {
protected:
    CropWindowTest() { View.resize(800, 600); }

    TempFolder Folder;
    TkxLook Look;
    TkxProcessor Processor{Look};
    TkxPreviewView View{Processor};
    TkxCropWindow Crop{Processor};
    TRenderedPicture Pictures{Processor};
};

struct HalfCase {
    const char* Name;
    int Angle;
    float TurnedWidth, TurnedHeight;
};

class CropLeftHalf : public CropWindowTest, public ::testing::WithParamInterface<HalfCase> {};

// The right grip dragged to the middle of the picture box.
TEST_P(CropLeftHalf, SelectionOverTheLeftHalfCropsTheLeftHalfOfTheTurnedPicture)
{
    const HalfCase& c = GetParam();
    const QString file = MakePicture(Folder, QStringLiteral("p.png"), 640, 480);
    auto entry = std::make_unique<TkxPictureEntry>(file);
    entry->Angle = c.Angle;
    Processor.Select(entry.get());
    ASSERT_TRUE(WaitFor([&] { return !Processor.JobRunning(); }));
    ASSERT_EQ(Processor.WorkBitmap().Width(), int(c.TurnedWidth));

    int cropChanges = 0;
    QObject::connect(&Crop, &TkxCropWindow::CropChanged, [&] {
        ++cropChanges;
        Processor.StartPreview();
        View.SetZoom(1.0f);
    });
    Crop.Refresh(true);
    TkxSelectionRect& sel = *Crop.Selection();
    const QRect box = Crop.PictureBoxGeometry();
    ASSERT_FALSE(box.isEmpty());
    // The box keeps the picture's shape within the window's inner area.
    EXPECT_TRUE(Crop.Inner().contains(box));
    EXPECT_NEAR(double(box.width()) / box.height(), c.TurnedWidth / c.TurnedHeight, 0.01);
    EXPECT_EQ(sel.Selection(), QRectF(0, 0, box.width(), box.height())); // never cropped

    const QPointF grip(box.width(), box.height() / 2.0);
    SendMouse(sel, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    SendMouse(sel, QEvent::MouseMove, grip - QPointF(box.width() / 2.0, 0), Qt::NoButton,
              Qt::LeftButton);
    SendMouse(sel, QEvent::MouseButtonRelease, grip, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(cropChanges, 1);
    EXPECT_TRUE(entry->CropEnabled);
    EXPECT_EQ(entry->CropRect, (TkxRect{0, 0, c.TurnedWidth / 2, c.TurnedHeight}));

    ASSERT_TRUE(WaitFor([&] { return !Processor.JobRunning(); }));
    EXPECT_EQ(Processor.WorkBitmap().Width(), int(c.TurnedWidth / 2));
    EXPECT_EQ(Processor.WorkBitmap().Height(), int(c.TurnedHeight));
    EXPECT_EQ(View.ScaleText(), QStringLiteral("100%"));
    // The refresh after the render puts the selection where the user left it.
    EXPECT_NEAR(sel.Selection().width(), box.width() / 2.0, 0.01);
    EXPECT_EQ(sel.Selection().height(), box.height());
}

INSTANTIATE_TEST_SUITE_P(Angles, CropLeftHalf,
                         ::testing::Values(HalfCase{"Upright", 0, 640, 480},
                                           HalfCase{"QuarterTurn", 90, 480, 640},
                                           HalfCase{"HalfTurn", 180, 640, 480}),
                         [](const auto& row) { return std::string(row.param.Name); });

TEST_F(CropWindowTest, OpeningForAnUncroppedPictureSelectsItAllAndHidingKeepsTheCrop)
{
    auto& entry = Pictures.Show(MakePicture(Folder, QStringLiteral("p.jpg"), 500, 400));
    ASSERT_FALSE(entry.CropEnabled);

    Crop.ToggleShown();
    EXPECT_TRUE(Crop.isVisible());
    EXPECT_TRUE(entry.CropEnabled);
    ASSERT_TRUE(WaitFor([&] { return !Processor.JobRunning(); }));
    // The render set the crop to the whole picture: the preview is unchanged.
    EXPECT_EQ(entry.CropRect, (TkxRect{0, 0, 500, 400}));
    EXPECT_EQ(Processor.WorkBitmap().Width(), 500);
    const QRect box = Crop.PictureBoxGeometry();
    EXPECT_EQ(Crop.Selection()->Selection(), QRectF(0, 0, box.width(), box.height()));

    entry.CropRect = TkxRect{0, 0, 250, 400};
    Crop.ToggleShown();
    EXPECT_FALSE(Crop.isVisible());
    EXPECT_TRUE(entry.CropEnabled);
    EXPECT_EQ(entry.CropRect, (TkxRect{0, 0, 250, 400}));

    // Without a picture the button does nothing.
    Processor.Forget(&entry);
    Crop.ToggleShown();
    EXPECT_FALSE(Crop.isVisible());
}

// The window says how to use it; Backspace (or "Reset") gives the whole picture back, and Enter
// (or "Apply") closes the window with the crop kept.
TEST_F(CropWindowTest, ResetAndApplyByButtonAndKey)
{
    auto& entry = Pictures.Show(MakePicture(Folder, QStringLiteral("p.jpg"), 500, 400));
    int cropChanges = 0;
    QObject::connect(&Crop, &TkxCropWindow::CropChanged, [&] { ++cropChanges; });
    Crop.ToggleShown();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Crop));
    ASSERT_TRUE(WaitFor([&] { return !Processor.JobRunning(); }));
    const auto* hint = Crop.findChild<QLabel*>(QStringLiteral("labelCropHint"));
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->text().contains(QStringLiteral("Enter")));
    EXPECT_TRUE(hint->text().contains(QStringLiteral("Backspace")));
    // The hint and the buttons lie below the picture, not over it.
    const QRect box = Crop.PictureBoxGeometry();
    const auto* controls = Crop.findChild<QWidget*>(QStringLiteral("cropControls"));
    ASSERT_NE(controls, nullptr);
    EXPECT_FALSE(controls->geometry().intersects(box));
    EXPECT_TRUE(Crop.rect().contains(controls->geometry()));

    const TkxRect whole{0, 0, 500, 400};
    for (const bool byKey : {false, true}) {
        entry.CropRect = TkxRect{0, 0, 250, 400};
        if (byKey)
            QTest::keyClick(&Crop, Qt::Key_Backspace);
        else
            Crop.findChild<QPushButton*>(QStringLiteral("btnCropReset"))->click();
        EXPECT_EQ(entry.CropRect, whole) << byKey;
        EXPECT_EQ(Crop.Selection()->Selection(), QRectF(0, 0, box.width(), box.height()));
    }
    EXPECT_EQ(cropChanges, 2);

    entry.CropRect = TkxRect{0, 0, 250, 400};
    QTest::keyClick(&Crop, Qt::Key_Return);
    EXPECT_FALSE(Crop.isVisible());
    EXPECT_EQ(entry.CropRect, (TkxRect{0, 0, 250, 400}));
    Crop.ToggleShown();
    Crop.findChild<QPushButton*>(QStringLiteral("btnCropApply"))->click();
    EXPECT_FALSE(Crop.isVisible());
    EXPECT_TRUE(entry.CropEnabled);
}

struct PlacementCase {
    const char* Name;
    QRect Avoid;
    QRect Expected;
    QRect Rather = {}; // the main window
};

class CropPlacement : public ::testing::TestWithParam<PlacementCase> {};

// On a 1600 x 1000 screen, a window of 430 x 420 (no smaller than 300 x 240).
TEST_P(CropPlacement, BesideThePreviewNeverOverIt)
{
    const PlacementCase& c = GetParam();
    const QRect screen(0, 0, 1600, 1000);
    const QRect placed =
        TkxCropWindow::Placement(QSize(430, 420), QSize(300, 240), c.Avoid, screen, c.Rather);
    EXPECT_EQ(placed, c.Expected) << c.Name;
    EXPECT_TRUE(screen.contains(placed)) << c.Name;
    if (c.Avoid != screen) {
        EXPECT_FALSE(placed.intersects(c.Avoid)) << c.Name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, CropPlacement,
    ::testing::Values(
        // Room on the right: there, level with the preview's top.
        PlacementCase{"RoomRight", QRect(400, 200, 600, 600), QRect(1008, 200, 430, 420)},
        // Beside the main window where the screen has room, not over its panels.
        PlacementCase{"BesideTheWindow", QRect(230, 70, 540, 450), QRect(1108, 0, 430, 420),
                      QRect(0, 0, 1100, 632)},
        // A maximised window: beside the preview, in the wider strip, narrowed to it.
        PlacementCase{"NarrowStrips", QRect(300, 40, 900, 950), QRect(1208, 40, 392, 420),
                      QRect(0, 0, 1600, 1000)},
        // Room only on the left.
        PlacementCase{"RoomLeft", QRect(700, 0, 900, 1000), QRect(262, 0, 430, 420)},
        // A preview along the top: below it.
        PlacementCase{"RoomBelow", QRect(100, 0, 1500, 500), QRect(100, 508, 430, 420)},
        // No room anywhere: a corner, at full size.
        PlacementCase{"NoRoom", QRect(0, 0, 1600, 1000), QRect(0, 0, 430, 420)}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST(CropMapping, BothDirectionsGoThroughTheBoxSize)
{
    const QSizeF picture(3000, 4000);
    const QRect box = TkxCropWindow::PictureBox(picture, QRect(30, 50, 370, 283));
    EXPECT_EQ(box.height(), 283);
    EXPECT_EQ(box.width(), 212); // round(3000 / (4000 / 283))
    const TkxRect crop{300, 1000, 1800, 3000};
    const QRectF sel = TkxCropWindow::CropToSelection(crop, picture, QSizeF(box.size()));
    const TkxRect back = TkxCropWindow::SelectionToCrop(sel, picture, QSizeF(box.size()));
    EXPECT_NEAR(back.Left, crop.Left, 1e-3);
    EXPECT_NEAR(back.Top, crop.Top, 1e-3);
    EXPECT_NEAR(back.Right, crop.Right, 1e-3);
    EXPECT_NEAR(back.Bottom, crop.Bottom, 1e-3);

    // A picture smaller than the area keeps its size, and the mapping is then one to one.
    const QRect small = TkxCropWindow::PictureBox(QSizeF(100, 80), QRect(30, 50, 370, 283));
    EXPECT_EQ(small.size(), QSize(100, 80));
    EXPECT_EQ(TkxCropWindow::SelectionToCrop(QRectF(10, 20, 30, 40), QSizeF(100, 80),
                                             QSizeF(small.size())),
              (TkxRect{10, 20, 40, 60}));
}

} // namespace
