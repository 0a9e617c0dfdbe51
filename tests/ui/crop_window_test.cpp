#include "crop_window.h"
#include "preview_view.h"
#include "selection_rect.h"
#include "views_test_support.h"

#include <gtest/gtest.h>

namespace {

class CropWindowTest : public ::testing::Test {
protected:
    CropWindowTest() { View.resize(800, 600); }

    TempFolder Folder;
    TkxLook Look;
    TkxProcessor Processor{Look};
    TPreviewView View{Processor};
    TfrmCrop Crop{Processor};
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
    auto entry = std::make_unique<TkxWatermarkItem>(file);
    entry->Angle = c.Angle;
    Processor.Select(entry.get());
    ASSERT_TRUE(WaitFor([&] { return !Processor.JobRunning(); }));
    ASSERT_EQ(Processor.WorkBitmap().Width(), int(c.TurnedWidth));

    int cropChanges = 0;
    QObject::connect(&Crop, &TfrmCrop::CropChanged, [&] {
        ++cropChanges;
        Processor.StartPreview();
        View.SetZoom(1.0f);
    });
    Crop.Refresh(true);
    TkxSelectionRect& sel = *Crop.Selection();
    const QRect box = Crop.PictureBoxGeometry();
    ASSERT_FALSE(box.isEmpty());
    // The box keeps the picture's shape within the window's inner area.
    EXPECT_TRUE(QRect(30, 50, 370, 283).contains(box));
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

TEST(CropMapping, BothDirectionsGoThroughTheBoxSize)
{
    const QSizeF picture(3000, 4000);
    const QRect box = TfrmCrop::PictureBox(picture, QRect(30, 50, 370, 283));
    EXPECT_EQ(box.height(), 283);
    EXPECT_EQ(box.width(), 212); // round(3000 / (4000 / 283))
    const TkxRect crop{300, 1000, 1800, 3000};
    const QRectF sel = TfrmCrop::CropToSelection(crop, picture, QSizeF(box.size()));
    const TkxRect back = TfrmCrop::SelectionToCrop(sel, picture, QSizeF(box.size()));
    EXPECT_NEAR(back.Left, crop.Left, 1e-3);
    EXPECT_NEAR(back.Top, crop.Top, 1e-3);
    EXPECT_NEAR(back.Right, crop.Right, 1e-3);
    EXPECT_NEAR(back.Bottom, crop.Bottom, 1e-3);

    // A picture smaller than the area keeps its size, and the mapping is then one to one.
    const QRect small = TfrmCrop::PictureBox(QSizeF(100, 80), QRect(30, 50, 370, 283));
    EXPECT_EQ(small.size(), QSize(100, 80));
    EXPECT_EQ(
        TfrmCrop::SelectionToCrop(QRectF(10, 20, 30, 40), QSizeF(100, 80), QSizeF(small.size())),
        (TkxRect{10, 20, 40, 60}));
}

} // namespace
