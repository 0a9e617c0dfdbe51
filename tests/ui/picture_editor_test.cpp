// The watermark picture editor: scale and its label, "Fit", crop mode and the selection that
// follows the scale, the pixel-exact copy (clipped to the picture), load failures, the enabling
// rules, and the strip of ready-made pictures.
#include "image_compare.h"
#include "picture_editor.h"
#include "selection_rect.h"
#include "test_support.h"
#include "thumbnail_strip.h"
#include "track_bar.h"

#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QMetaObject>
#include <QPushButton>
#include <QScrollArea>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Every pixel different and opaque: (x, y) has red = x mod 256, green = y mod 256 and blue from
// the high bits, so a copy from the wrong place or of the wrong size cannot match.
std::unique_ptr<TkxBitmap> Pattern(int width, int height)
{
    auto bitmap = std::make_unique<TkxBitmap>(width, height);
    for (int y = 0; y < height; ++y) {
        TkxColor* row = bitmap->ScanLine(y);
        for (int x = 0; x < width; ++x)
            row[x] = 0xFF000000u | TkxColor(x & 0xFF) << 16 | TkxColor(y & 0xFF) << 8 |
                     TkxColor((x >> 8) << 4 | (y >> 8));
    }
    return bitmap;
}

QImage Region(const TkxBitmap& bitmap, int x, int y, int width, int height)
{
    return bitmap.Image().copy(x, y, width, height);
}

// An editor with no ready-made pictures and a scroll box of the given size, shown (not modal).
struct ShownEditor {
    explicit ShownEditor(QSize box = {400, 400})
        : Editor(nullptr, QString())
    {
        Editor.ReportError = [this](const QString& message) {
            Errors << message;
        };
        Editor.ScrollBox()->setFixedSize(box);
        Editor.show();
        Editor.layout()->activate();
    }
    TkxPictureEditor Editor;
    QStringList Errors;
};

} // namespace

TEST(BitmapEditor, CropFitsThePictureAndSelectsItsMiddle)
{
    ShownEditor shown;
    TkxPictureEditor& editor = shown.Editor;
    const auto picture = Pattern(1000, 500);
    editor.LoadPicture(picture.get());
    ASSERT_EQ(editor.ScrollBox()->maximumViewportSize(), QSize(400, 400));

    editor.CropClick();
    EXPECT_FLOAT_EQ(editor.Scale(), 0.4f);
    EXPECT_EQ(editor.ScaleLabel()->text(), "Scale: 40%");
    EXPECT_EQ(editor.CropButton()->text(), "Full");
    EXPECT_EQ(editor.Preview()->size(), QSize(400, 200));
    ASSERT_TRUE(editor.CropMode());
    EXPECT_EQ(*editor.CropSelection(), (TkxSelection{40, 20, 320, 160}));

    // The view region (40, 20) … (360, 180) is the picture region (100, 50) … (900, 450).
    editor.OkButton()->setEnabled(true);
    editor.OkButton()->click();
    const auto result = editor.Result();
    ASSERT_TRUE(result);
    EXPECT_TRUE(ImagesMatch("crop_at_40", result->Image(), Region(*picture, 100, 50, 800, 400)));

    // "Full" leaves crop mode: the whole picture again.
    editor.CropClick();
    EXPECT_FALSE(editor.CropMode());
    EXPECT_EQ(editor.CropButton()->text(), "Crop");
    TkxBitmap whole;
    editor.CopyPictureTo(&whole);
    EXPECT_TRUE(ImagesMatch("crop_off", whole.Image(), picture->Image()));
}

TEST(BitmapEditor, SelectionFollowsTheScale)
{
    ShownEditor shown;
    TkxPictureEditor& editor = shown.Editor;
    const auto picture = Pattern(1000, 500);
    editor.LoadPicture(picture.get());
    editor.CropClick(); // scale 0.4, selection (40, 20, 320, 160)

    editor.SetScale(1);
    EXPECT_EQ(*editor.CropSelection(), (TkxSelection{100, 50, 800, 400}));
    EXPECT_EQ(editor.Preview()->size(), QSize(1000, 500));
    editor.SetScale(2);
    EXPECT_EQ(*editor.CropSelection(), (TkxSelection{200, 100, 1600, 800}));
    EXPECT_EQ(editor.ScaleLabel()->text(), "Scale: 200%");

    TkxBitmap copy;
    editor.CopyPictureTo(&copy);
    EXPECT_TRUE(ImagesMatch("after_rescale", copy.Image(), Region(*picture, 100, 50, 800, 400)));

    // The user drags the selection by (20, 10) view units at 40 %: 50 by 25 picture pixels.
    editor.SetScale(0.4f);
    QWidget* control = editor.CropSelectionWidget();
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(control->size(), editor.Preview()->size());
    const QPoint inside(200, 100);
    QTest::mousePress(control, Qt::LeftButton, {}, inside);
    QTest::mouseMove(control, inside + QPoint(10, 5));
    QTest::mouseMove(control, inside + QPoint(20, 10));
    QTest::mouseRelease(control, Qt::LeftButton, {}, inside + QPoint(20, 10));
    EXPECT_EQ(*editor.CropSelection(), (TkxSelection{60, 30, 320, 160}));
    editor.CopyPictureTo(&copy);
    EXPECT_TRUE(ImagesMatch("after_drag", copy.Image(), Region(*picture, 150, 75, 800, 400)));
}

TEST(BitmapEditor, CopiesTheSelectionPixelForPixelAtHalfScale)
{
    ShownEditor shown;
    TkxPictureEditor& editor = shown.Editor;
    const auto picture = Pattern(1000, 800);
    editor.LoadPicture(picture.get());
    editor.CropClick();
    editor.SetScale(0.5f);
    editor.SetCropSelection({50, 30, 300, 200});

    TkxBitmap copy;
    editor.CopyPictureTo(&copy);
    ASSERT_EQ(copy.Width(), 600);
    ASSERT_EQ(copy.Height(), 400);
    EXPECT_TRUE(ImagesMatch("half_scale", copy.Image(), Region(*picture, 100, 60, 600, 400)));
    editor.CopyPictureTo(nullptr); // nothing to write into: nothing happens
}

// The selection can be dragged past the picture's edge; the copy takes only picture pixels.
TEST(BitmapEditor, CopyIsClippedToThePicture)
{
    struct Case {
        const char* Name;
        TkxSelection Selection; // at scale 1 on a 100 x 80 picture
        QRect Expected;         // the picture region copied
    };
    const Case cases[] = {
        {"inside", {10, 20, 30, 40}, {10, 20, 30, 40}},
        {"past_top_left", {-10, -5, 50, 40}, {0, 0, 40, 35}},
        {"past_bottom_right", {90, 70, 50, 50}, {90, 70, 10, 10}},
        {"larger_than_picture", {-20, -20, 300, 300}, {0, 0, 100, 80}},
        {"wholly_outside_gives_whole_picture", {150, 100, 20, 20}, {0, 0, 100, 80}},
        {"zero_width_gives_whole_picture", {10, 10, 0, 20}, {0, 0, 100, 80}},
    };
    ShownEditor shown;
    TkxPictureEditor& editor = shown.Editor;
    const auto picture = Pattern(100, 80);
    editor.LoadPicture(picture.get());
    editor.CropClick();
    editor.SetScale(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        editor.SetCropSelection(c.Selection);
        TkxBitmap copy;
        editor.CopyPictureTo(&copy);
        const QRect& e = c.Expected;
        EXPECT_TRUE(ImagesMatch(QString("clip_") + c.Name, copy.Image(),
                                Region(*picture, e.x(), e.y(), e.width(), e.height())));
    }
}

TEST(BitmapEditor, ScaleTrackLabelFitAndOriginal)
{
    ShownEditor shown;
    TkxPictureEditor& editor = shown.Editor;
    const auto small = Pattern(50, 40);
    editor.LoadPicture(small.get());
    EXPECT_EQ(editor.ScaleLabel()->text(), "Scale: 100%");

    // A small picture is enlarged to fit, but the track stops at 3.
    editor.FitClick();
    EXPECT_FLOAT_EQ(editor.Scale(), 3.0f);
    EXPECT_EQ(editor.ScaleLabel()->text(), "Scale: 300%");
    EXPECT_EQ(editor.Preview()->size(), QSize(150, 120));

    // The track's own limits.
    editor.SetScale(0.01f);
    EXPECT_EQ(editor.ScaleLabel()->text(), "Scale: 10%");
    editor.SetScale(0.125f);
    EXPECT_EQ(editor.ScaleLabel()->text(), "Scale: 12%"); // 12.5 rounds to even

    editor.OriginalClick();
    EXPECT_EQ(editor.ScaleLabel()->text(), "Scale: 100%");

    // A double click on the track goes back to 100 %.
    editor.SetScale(2.5f);
    editor.EditControl()->setEnabled(true);
    QTest::mouseDClick(editor.ScaleTrack(), Qt::LeftButton, {},
                       editor.ScaleTrack()->rect().center());
    EXPECT_FLOAT_EQ(editor.Scale(), 1.0f);
    EXPECT_EQ(editor.ScaleLabel()->text(), "Scale: 100%");

    // A drag reports while it goes: the label follows the thumb.
    editor.ScaleTrack()->setSliderDown(true);
    editor.ScaleTrack()->setSliderPosition(editor.ScaleTrack()->maximum());
    EXPECT_EQ(editor.ScaleLabel()->text(), "Scale: 300%");
    editor.ScaleTrack()->setSliderDown(false);
}

TEST(BitmapEditor, EnablingAndLoadFailures)
{
    ShownEditor shown;
    TkxPictureEditor& editor = shown.Editor;

    // Opened on the watermark's picture: not yet a choice of the user's.
    const auto picture = Pattern(64, 48);
    editor.LoadPicture(picture.get());
    EXPECT_FALSE(editor.OkButton()->isEnabled());
    EXPECT_FALSE(editor.EditControl()->isEnabled());

    // A file that cannot be read: the picture stays, the message names the file and the reason.
    const QString broken = TestData("not_an_image.jpg");
    EXPECT_FALSE(editor.LoadPictureFile(broken));
    EXPECT_TRUE(ImagesMatch("kept", editor.EditBitmap().Image(), picture->Image()));
    ASSERT_EQ(shown.Errors.size(), 1);
    EXPECT_TRUE(shown.Errors[0].contains("not_an_image.jpg")) << shown.Errors[0].toStdString();
    EXPECT_GT(shown.Errors[0].size(), QString("Cannot load the picture not_an_image.jpg").size());

    TempFolder temp;
    const QString missing = temp.Path("gone.png");
    EXPECT_FALSE(editor.LoadPictureFile(missing));
    ASSERT_EQ(shown.Errors.size(), 2);
    EXPECT_TRUE(shown.Errors[1].contains("gone.png")) << shown.Errors[1].toStdString();
    EXPECT_TRUE(ImagesMatch("kept_again", editor.EditBitmap().Image(), picture->Image()));

    // A picture that loads: the view takes its size; the controls stay enabled from now on.
    EXPECT_TRUE(editor.LoadPictureFile(TestData("png_rgba_toucan.png")));
    EXPECT_TRUE(editor.OkButton()->isEnabled());
    EXPECT_TRUE(editor.EditControl()->isEnabled());
    const QSize toucan(editor.EditBitmap().Width(), editor.EditBitmap().Height());
    EXPECT_EQ(editor.Preview()->size(), toucan);
    editor.LoadPicture(picture.get());
    EXPECT_TRUE(editor.OkButton()->isEnabled());
    EXPECT_EQ(shown.Errors.size(), 2);
}

// A stamp opens whole: a large one shrunk to the view, a small one at 100 %, whatever scale the
// editor was left at; the same for one chosen while it is open.
TEST(BitmapEditor, OpensEachPictureFittedToItsView)
{
    TkxPictureEditor editor(nullptr, QString());
    const auto large = Pattern(2400, 1200);
    editor.LoadPicture(large.get());
    editor.show();
    const QSize view = editor.ScrollBox()->maximumViewportSize();
    EXPECT_LT(editor.Scale(), 1.0f);
    EXPECT_LE(editor.Preview()->width(), view.width());
    EXPECT_LE(editor.Preview()->height(), view.height());
    EXPECT_GE(editor.Preview()->width(), view.width() - 1) << "fitted, not shrunk further";

    editor.SetScale(2.5f);
    editor.hide();
    const auto small = Pattern(50, 40);
    editor.LoadPicture(small.get());
    editor.show();
    EXPECT_FLOAT_EQ(editor.Scale(), 1.0f);

    TempFolder temp;
    ASSERT_TRUE(large->SaveToFile(temp.Path("large.png")));
    ASSERT_TRUE(editor.LoadPictureFile(temp.Path("large.png")));
    EXPECT_LE(editor.Preview()->width(), view.width());
    EXPECT_GE(editor.Preview()->width(), view.width() - 1);
}

TEST(BitmapEditor, CancelGivesNothingAndClearGivesAnEmptyPicture)
{
    ShownEditor shown;
    TkxPictureEditor& editor = shown.Editor;
    const auto picture = Pattern(64, 48);
    editor.LoadPicture(picture.get());

    editor.CancelButton()->click();
    EXPECT_EQ(editor.Result(), nullptr);

    editor.show();
    editor.close(); // the window's own close button counts as Cancel
    EXPECT_EQ(editor.Result(), nullptr);

    editor.show();
    editor.EditControl()->setEnabled(true);
    editor.ClearButton()->click();
    const auto cleared = editor.Result();
    ASSERT_TRUE(cleared);
    EXPECT_EQ(cleared->Width(), 1);
    EXPECT_EQ(cleared->Height(), 1);
    EXPECT_EQ(cleared->ScanLine(0)[0], 0u);

    // A null picture opens the editor on the empty picture.
    editor.LoadPicture(picture.get());
    editor.LoadPicture(nullptr);
    EXPECT_EQ(editor.EditBitmap().Width(), 1);
}

TEST(BitmapEditor, ReadyMadePicturesComeFromTheStrip)
{
    TempFolder temp;
    // Two pictures, a file of another kind and a picture that cannot be decoded.
    const auto red = Pattern(30, 20);
    ASSERT_TRUE(red->SaveToFile(temp.Path("b_pattern.png")));
    const auto wide = Pattern(80, 10);
    ASSERT_TRUE(wide->SaveToFile(temp.Path("a_wide.png")));
    QFile text(temp.Path("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    ASSERT_TRUE(QFile::copy(TestData("not_an_image.jpg"), temp.Path("c_broken.jpg")));

    TkxPictureEditor editor(nullptr, temp.Root());
    QStringList errors;
    editor.ReportError = [&](const QString& message) {
        errors << message;
    };
    TkxThumbnailStrip* strip = editor.ImgList();
    ASSERT_EQ(strip->Files(), QStringList({temp.Path("a_wide.png"), temp.Path("b_pattern.png"),
                                           temp.Path("c_broken.jpg")}));
    ASSERT_TRUE(WaitFor([&] { return !strip->Loading(); }));
    EXPECT_FALSE(strip->item(0)->data(Qt::DecorationRole).isNull());
    EXPECT_TRUE(strip->item(2)->data(Qt::DecorationRole).isNull());
    EXPECT_TRUE(strip->SelectedFile().isEmpty());

    // Choosing a picture (a click, here through the strip's current row) puts it in the editor.
    editor.show();
    strip->setCurrentRow(1);
    EXPECT_TRUE(ImagesMatch("ready_made", editor.EditBitmap().Image(), red->Image()));
    EXPECT_TRUE(editor.OkButton()->isEnabled());

    // Clicking the chosen picture again after loading another takes it again.
    editor.LoadPicture(wide.get());
    const QRect cell = strip->visualItemRect(strip->item(1));
    QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(ImagesMatch("chosen_again", editor.EditBitmap().Image(), red->Image()));

    // The broken one reports and keeps the picture.
    strip->setCurrentRow(2);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(ImagesMatch("kept", editor.EditBitmap().Image(), red->Image()));
}

TEST(BitmapEditor, ShipsReadyMadePictures)
{
    TkxPictureEditor editor;
    EXPECT_GE(editor.ImgList()->count(), 1);
    ASSERT_TRUE(WaitFor([&] { return !editor.ImgList()->Loading(); }));
    for (int i = 0; i < editor.ImgList()->count(); ++i)
        EXPECT_FALSE(editor.ImgList()->item(i)->data(Qt::DecorationRole).isNull())
            << editor.ImgList()->FileAt(i).toStdString();
}

// Thumbnails are made on the strip's own thread, held here before each: the cells and their
// names are there at once and the event loop runs meanwhile; the thumbnails arrive in turn, and
// another folder loaded meanwhile drops what was still to come of the first.
TEST(ThumbnailStrip, ThumbnailsArriveWhileTheStripAnswers)
{
    TempFolder first;
    TempFolder second;
    ASSERT_TRUE(Pattern(30, 20)->SaveToFile(first.Path("a.png")));
    ASSERT_TRUE(Pattern(20, 30)->SaveToFile(first.Path("b.png")));
    ASSERT_TRUE(Pattern(40, 10)->SaveToFile(second.Path("c.png")));
    QSemaphore gate;
    TkxThumbnailStrip strip;
    // A safety net only: a test that fails while the thread is held must not hang.
    strip.WorkerGate = [&gate] {
        gate.tryAcquire(1, 60000);
    };
    const auto shown = [&strip](int row) {
        return !strip.item(row)->data(Qt::DecorationRole).isNull();
    };

    strip.LoadFolder(first.Root());
    ASSERT_EQ(strip.count(), 2);
    EXPECT_TRUE(strip.Loading());
    bool answered = false;
    QMetaObject::invokeMethod(
        &strip, [&] { answered = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(WaitFor([&] { return answered; }));
    EXPECT_FALSE(shown(0));
    gate.release();
    ASSERT_TRUE(WaitFor([&] { return shown(0); }));
    EXPECT_FALSE(shown(1));
    EXPECT_TRUE(strip.Loading());

    gate.release(5);
    strip.LoadFolder(second.Root());
    ASSERT_TRUE(WaitFor([&] { return !strip.Loading(); }));
    ASSERT_EQ(strip.Files(), QStringList{second.Path("c.png")});
    EXPECT_TRUE(shown(0));
}
