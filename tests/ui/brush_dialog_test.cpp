// The brush designer: what reaches the caller's brush (only on OK, in one assignment), the
// colour boxes and the colour text, the gradient's direction and its dial, the tabs a caller
// offers, and the texture picture.
#include "angle_dial.h"
#include "brush_dialog.h"
#include "brush_stream.h"
#include "color_square.h"
#include "gradient_strip.h"
#include "hue_strip.h"
#include "number_box.h"
#include "test_support.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

template <typename T> T* Find(const TkxBrushDesigner& form, const char* name)
{
    T* widget = form.findChild<T*>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// What a user sees of a brush, and what a confirmed brush must carry over.
void ExpectSameBrush(const TkxBrush& a, const TkxBrush& b)
{
    EXPECT_EQ(a.Style, b.Style);
    EXPECT_EQ(a.Color, b.Color);
    EXPECT_EQ(a.DefaultStyle(), b.DefaultStyle());
    EXPECT_EQ(a.DefaultColor(), b.DefaultColor());
    EXPECT_TRUE(a.Gradient == b.Gradient);
    EXPECT_EQ(a.Bitmap.Bitmap, b.Bitmap.Bitmap);
    EXPECT_EQ(a.Bitmap.WrapMode, b.Bitmap.WrapMode);
}

TkxBrush GradientBrush()
{
    TkxBrush brush(kxBrushSolid, 0xFFE0E0E0);
    brush.Style = kxBrushGradient;
    brush.Color = 0xFF112233;
    brush.Gradient.Points = {{0xFFFF0000, 0}, {0x8000FF00, 0.4f}, {0xFF0000FF, 1}};
    return brush;
}

// Types text into a box and confirms it with Enter, as a user does.
void Type(QWidget* box, const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->selectAll();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(box))
        spin->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

int VisibleTabs(const TkxBrushDesigner& form, QStringList* captions = nullptr)
{
    const auto* tabs = Find<QTabWidget>(form, "brushTabControl");
    int n = 0;
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->isTabVisible(i)) {
            ++n;
            if (captions)
                captions->append(tabs->tabText(i));
        }
    }
    return n;
}

TEST(BrushDialogTest, CancelLeavesTheBrushAsItWas)
{
    const TkxBrush original = GradientBrush();
    TkxBrush brush = original;
    const bool confirmed = ShowBrushDialog(
        nullptr, brush, kxKindSolid | kxKindGradient | kxKindBitmap, [](TkxBrushDesigner& form) {
            // Change everything there is to change.
            Find<TkxAngleDial>(form, "gradAngle")->SetValue(45);
            form.GradientAngleChange();
            Type(Find<QLineEdit>(form, "textGradHex"), QStringLiteral("#FF00FFFF"));
            const TkxStatus loaded =
                form.LoadBitmapFile(TestData(QStringLiteral("bmp_hopper_24bit.bmp")));
            EXPECT_TRUE(loaded) << loaded.Reason().toStdString();
            form.TileModeChange(2);
            Find<QTabWidget>(form, "brushTabControl")->setCurrentIndex(0);
            Type(Find<QLineEdit>(form, "textSolidHex"), QStringLiteral("#80FF0000"));
            EXPECT_EQ(form.EditedBrush()->Style, kxBrushSolid);
            return int(QDialog::Rejected);
        });
    EXPECT_FALSE(confirmed);
    ExpectSameBrush(brush, original);
}

TEST(BrushDialogTest, OkAssignsTheEditedBrushOnceAtTheEnd)
{
    TkxBrush brush(kxBrushSolid, 0xFFE0E0E0);
    brush.Color = 0xFF808080;
    const TkxBrush original = brush;
    TkxBrush edited;
    const bool confirmed =
        ShowBrushDialog(nullptr, brush, kxKindSolid | kxKindGradient, [&](TkxBrushDesigner& form) {
            Find<QTabWidget>(form, "brushTabControl")->setCurrentIndex(1);
            Find<TkxAngleDial>(form, "gradAngle")->SetValue(0);
            form.GradientAngleChange();
            // Nothing reaches the caller while the form is open.
            ExpectSameBrush(brush, original);
            edited = *form.EditedBrush();
            return int(QDialog::Accepted);
        });
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(brush.Style, kxBrushGradient);
    EXPECT_EQ(brush.Gradient.StartPosition, (TkxPoint{0, 0.5f}));
    ExpectSameBrush(brush, edited);
    // The caller's defaults (which decide what a look file stores) are kept.
    EXPECT_EQ(brush.DefaultColor(), 0xFFE0E0E0u);
}

TEST(BrushDialogTest, ColourTextShowsInTheBoxes)
{
    struct Case {
        const char* Name;
        QString Text;
        TkxColor Expected;
    };
    const Case cases[] = {
        {"half-transparent red", QStringLiteral("#80FF0000"), 0x80FF0000},
        {"keyword", QStringLiteral("white"), 0xFFFFFFFF},
        {"empty is transparent", QString(), 0},
        {"typing slip keeps the colour", QStringLiteral("redd"), 0xFF123456},
    };
    for (const Case& c : cases) {
        TkxBrush brush(kxBrushSolid, 0xFF123456);
        TkxBrushDesigner form;
        form.SetShowStyles(kxKindSolid);
        form.SetEditedBrush(&brush);
        Type(Find<QLineEdit>(form, "textSolidHex"), c.Text);

        EXPECT_EQ(brush.Color, c.Expected) << c.Name;
        const QList<double> boxes = {Find<TkxNumberBox>(form, "textSolidR")->Value(),
                                     Find<TkxNumberBox>(form, "textSolidG")->Value(),
                                     Find<TkxNumberBox>(form, "textSolidB")->Value(),
                                     Find<TkxNumberBox>(form, "textSolidA")->Value()};
        EXPECT_EQ(boxes, (QList<double>{double(RedOf(c.Expected)), double(GreenOf(c.Expected)),
                                        double(BlueOf(c.Expected)), double(AlphaOf(c.Expected))}))
            << c.Name;
        EXPECT_EQ(Find<QLineEdit>(form, "textSolidHex")->text(), ColorToString(c.Expected))
            << c.Name;
    }
}

TEST(BrushDialogTest, BoxesAndSquareMakeTheSolidColour)
{
    TkxBrush brush(kxBrushSolid, 0xFF0000FF);
    TkxBrushDesigner form;
    form.SetEditedBrush(&brush);
    form.resize(form.sizeHint());

    Type(Find<TkxNumberBox>(form, "textSolidA"), QStringLiteral("64"));
    EXPECT_EQ(brush.Color, 0x400000FFu);
    EXPECT_EQ(Find<QLineEdit>(form, "textSolidHex")->text(), QStringLiteral("#400000FF"));

    // The square changes the colour and keeps its alpha: white at the top left.
    auto* square = Find<TkxColorSquare>(form, "solidQuad");
    QTest::mouseClick(square, Qt::LeftButton, {}, square->PointOf(0, 1).toPoint());
    EXPECT_EQ(brush.Color, 0x40FFFFFFu);
    EXPECT_EQ(Find<TkxNumberBox>(form, "textSolidR")->Value(), 255);

    // The hue strip turns the square's hue: pure red becomes pure green a third of the way.
    Type(Find<QLineEdit>(form, "textSolidHex"), QStringLiteral("#FFFF0000"));
    auto* strip = Find<TkxHueStrip>(form, "solidPicker");
    strip->resize(26, 304); // a strip of 296 pixels between the marker's ends
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(13, 4 + 295 / 3));
    EXPECT_NEAR(square->Hue(), 1.0f / 3, 0.005f);
    EXPECT_EQ(AlphaOf(brush.Color), 255u);
    EXPECT_LE(RedOf(brush.Color), 4u);
    EXPECT_EQ(GreenOf(brush.Color), 255u);
    EXPECT_EQ(BlueOf(brush.Color), 0u);
}

TEST(BrushDialogTest, DialAnglesGiveTheGradientDirection)
{
    struct Case {
        float Angle;
        TkxPoint Start;
        TkxPoint Stop;
    };
    const Case cases[] = {
        {0, {0, 0.5f}, {1, 0.5f}},   // left to right
        {-90, {0.5f, 0}, {0.5f, 1}}, // top to bottom
        {45, {0, 1}, {1, 0}},        // bottom-left corner to top-right corner
        {180, {1, 0.5f}, {0, 0.5f}}, // right to left
    };
    for (const Case& c : cases) {
        TkxBrush brush = GradientBrush();
        brush.Gradient.StartPosition = {0.3f, 0.3f};
        TkxBrushDesigner form;
        form.SetEditedBrush(&brush);
        auto* dial = Find<TkxAngleDial>(form, "gradAngle");
        dial->SetValue(c.Angle);
        form.GradientAngleChange();
        EXPECT_NEAR(brush.Gradient.StartPosition.X, c.Start.X, 1e-6f) << c.Angle;
        EXPECT_NEAR(brush.Gradient.StartPosition.Y, c.Start.Y, 1e-6f) << c.Angle;
        EXPECT_NEAR(brush.Gradient.StopPosition.X, c.Stop.X, 1e-6f) << c.Angle;
        EXPECT_NEAR(brush.Gradient.StopPosition.Y, c.Stop.Y, 1e-6f) << c.Angle;
        // The editor's gradient follows, so later point edits keep the direction.
        EXPECT_TRUE(Find<TkxGradientStrip>(form, "gradEditor")->Gradient() == brush.Gradient);
    }
}

TEST(BrushDialogTest, OpeningAGradientSetsTheDialFromItsDirection)
{
    struct Case {
        const char* Name;
        TkxPoint Start;
        TkxPoint Stop;
        float Angle;
    };
    const Case cases[] = {
        {"top to bottom", {0, 0}, {0, 1}, -90}, // vertical: the dial keeps -90
        {"left to right", {0, 0.5f}, {1, 0.5f}, 0},   {"to the top right", {0, 1}, {1, 0}, 45},
        {"right to left", {1, 0.5f}, {0, 0.5f}, 180}, {"to the top left", {1, 1}, {0, 0}, 135},
    };
    for (const Case& c : cases) {
        TkxBrush brush = GradientBrush();
        brush.Gradient.StartPosition = c.Start;
        brush.Gradient.StopPosition = c.Stop;
        const TkxGradient before = brush.Gradient;
        TkxBrushDesigner form;
        form.SetEditedBrush(&brush);
        auto* dial = Find<TkxAngleDial>(form, "gradAngle");
        EXPECT_NEAR(dial->Value(), c.Angle, 1e-4f) << c.Name;
        EXPECT_EQ(Find<QTabWidget>(form, "brushTabControl")->currentIndex(), 1) << c.Name;
        // Opening changes nothing by itself.
        EXPECT_TRUE(brush.Gradient == before) << c.Name;
    }

    TkxBrush radial = GradientBrush();
    radial.Gradient.Style = kxRadialGradient;
    TkxBrushDesigner form;
    form.SetEditedBrush(&radial);
    EXPECT_EQ(Find<QComboBox>(form, "gradKind")->currentText(), QStringLiteral("Radial"));
    EXPECT_TRUE(Find<TkxAngleDial>(form, "gradAngle")->isHidden());
    form.GradientKindChange(0);
    EXPECT_EQ(radial.Gradient.Style, kxLinearGradient);
    EXPECT_FALSE(Find<TkxAngleDial>(form, "gradAngle")->isHidden());
}

TEST(BrushDialogTest, SelectedGradientPointIsEditedInTheBoxes)
{
    TkxBrush brush = GradientBrush();
    TkxBrushDesigner form;
    form.SetEditedBrush(&brush);
    form.resize(form.sizeHint());
    auto* editor = Find<TkxGradientStrip>(form, "gradEditor");
    auto* hex = Find<QLineEdit>(form, "textGradHex");

    // Opening shows the first point.
    EXPECT_EQ(hex->text(), QStringLiteral("#FFFF0000"));
    // Clicking the second point's handle selects it and shows its colour.
    QTest::mouseClick(editor, Qt::LeftButton, {}, editor->HandleRect(1).center().toPoint());
    ASSERT_EQ(editor->Selected(), 1);
    EXPECT_EQ(hex->text(), QStringLiteral("#8000FF00"));
    EXPECT_EQ(Find<TkxNumberBox>(form, "textGradA")->Value(), 128);

    Type(Find<TkxNumberBox>(form, "textGradB"), QStringLiteral("255"));
    EXPECT_EQ(brush.Gradient.Points[1].Color, 0x8000FFFFu);
    EXPECT_EQ(brush.Gradient.Points[0].Color, 0xFFFF0000u);
    EXPECT_NEAR(brush.Gradient.Points[1].Offset, 0.4f, 1e-6f);

    // A point added on the strip reaches the brush.
    QTest::mouseClick(editor, Qt::LeftButton, {},
                      QPointF(editor->BarRect().left() + 0.8 * editor->BarRect().width(),
                              editor->BarRect().center().y())
                          .toPoint());
    EXPECT_EQ(brush.Gradient.Points.size(), 4);
}

TEST(BrushDialogTest, CallersSeeOnlyTheTabsTheyOffer)
{
    struct Case {
        const char* Name;
        TkxBrushKinds Kinds;
        QStringList Tabs;
    };
    const Case cases[] = {
        {"solid only", kxKindSolid, {QStringLiteral("Solid")}},
        {"all three",
         kxKindSolid | kxKindGradient | kxKindBitmap,
         {QStringLiteral("Solid"), QStringLiteral("Gradient"), QStringLiteral("Texture")}},
    };
    for (const Case& c : cases) {
        TkxBrush brush;
        TkxBrushDesigner form;
        form.SetShowStyles(c.Kinds);
        form.SetEditedBrush(&brush);
        QStringList captions;
        VisibleTabs(form, &captions);
        EXPECT_EQ(captions, c.Tabs) << c.Name;
    }

    // A gradient brush given to a solid-only caller opens on "Solid", and what is confirmed
    // is what was shown.
    TkxBrush brush = GradientBrush();
    EXPECT_TRUE(ShowBrushDialog(nullptr, brush, kxKindSolid, [](TkxBrushDesigner& form) {
        EXPECT_EQ(VisibleTabs(form), 1);
        EXPECT_EQ(Find<QTabWidget>(form, "brushTabControl")->currentIndex(), 0);
        return int(QDialog::Accepted);
    }));
    EXPECT_EQ(brush.Style, kxBrushSolid);
    EXPECT_EQ(brush.Color, 0xFF112233u);
}

TEST(BrushDialogTest, TexturePictureAndTileMode)
{
    TkxBrush brush;
    brush.Style = kxBrushBitmap;
    TkxBrushDesigner form;
    form.SetEditedBrush(&brush);
    EXPECT_EQ(Find<QTabWidget>(form, "brushTabControl")->currentIndex(), 2);
    const auto before = brush.Bitmap.Bitmap;

    // A file that is no picture: a message naming it, and the brush keeps its picture.
    const QString bad = TestData(QStringLiteral("not_an_image.jpg"));
    const TkxStatus notAPicture = form.LoadBitmapFile(bad);
    EXPECT_FALSE(notAPicture);
    EXPECT_TRUE(notAPicture.Reason().contains(QStringLiteral("not_an_image.jpg")))
        << notAPicture.Reason().toStdString();
    EXPECT_EQ(brush.Bitmap.Bitmap, before);
    const TkxStatus missing = form.LoadBitmapFile(TestData(QStringLiteral("missing.png")));
    EXPECT_FALSE(missing);
    EXPECT_TRUE(missing.Reason().contains(QStringLiteral("missing.png")))
        << missing.Reason().toStdString();

    ASSERT_TRUE(form.LoadBitmapFile(TestData(QStringLiteral("png_rgba_toucan.png"))));
    EXPECT_NE(brush.Bitmap.Bitmap, before);
    EXPECT_GT(brush.Bitmap.Bitmap->Width(), 1);
}

// The list names what each wrap mode does; a choice stores the mode whose identifier the look
// file has always held, and a brush's mode shows as its name.
TEST(BrushDialogTest, TileModesHaveReadableNamesAndKeepTheirStoredValues)
{
    const struct {
        QString Shown;
        TkxWrapMode Mode;
        QByteArray Stored;
    } modes[] = {{QStringLiteral("Tile"), kxWrapTile, "kxWrapTile"},
                 {QStringLiteral("Tile, mirrored"), kxWrapTileOriginal, "kxWrapTileOriginal"},
                 {QStringLiteral("Stretch"), kxWrapTileStretch, "kxWrapTileStretch"}};
    TkxBrush brush;
    brush.Style = kxBrushBitmap;
    TkxBrushDesigner form;
    form.SetEditedBrush(&brush);
    auto* tiles = Find<QComboBox>(form, "tileModeList");
    ASSERT_EQ(tiles->count(), 3);
    for (const auto& m : modes) {
        const int index = tiles->findText(m.Shown);
        ASSERT_GE(index, 0) << m.Shown.toStdString();
        EXPECT_FALSE(tiles->itemData(index, Qt::ToolTipRole).toString().isEmpty());
        // Chosen as a user chooses: the list's activation.
        tiles->setCurrentIndex(index);
        emit tiles->activated(index);
        EXPECT_EQ(brush.Bitmap.WrapMode, m.Mode) << m.Shown.toStdString();
        // The identifier as the stream holds it: its length, then its letters.
        EXPECT_TRUE(BrushToComponentStream(brush).contains(char(m.Stored.size()) + m.Stored))
            << m.Shown.toStdString();

        TkxBrush shown = brush;
        TkxBrushDesigner again;
        again.SetEditedBrush(&shown);
        EXPECT_EQ(Find<QComboBox>(again, "tileModeList")->currentText(), m.Shown);
    }
}

} // namespace
