// The colour controls of the brush designer: hue strip, saturation-lightness square, gradient
// strip and angle dial, driven with the mouse and keys as a user drives them.
#include "angle_dial.h"
#include "color_square.h"
#include "gradient_strip.h"
#include "hue_strip.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QPoint Pt(const QPointF& p)
{
    return p.toPoint();
}

TEST(HueStripTest, PickingReportsHueAndCodeDoesNot)
{
    TkxHueStrip strip;
    strip.resize(26, 208);
    QSignalSpy edited(&strip, &TkxHueStrip::HueEdited);

    strip.SetHue(0.5f);
    EXPECT_EQ(edited.count(), 0);

    // Top is red (0), bottom wraps back to red (1); a third of the way down is green.
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(13, 4));
    EXPECT_FLOAT_EQ(strip.Hue(), 0);
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(13, 4 + 66));
    EXPECT_NEAR(strip.Hue(), 1.0f / 3, 0.01f);
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(13, 500)); // beyond the end
    EXPECT_FLOAT_EQ(strip.Hue(), 1);
    EXPECT_EQ(edited.count(), 3);
}

TEST(ColorSquareTest, PointsMapToSaturationAndLightness)
{
    TkxColorSquare square;
    square.resize(103, 103); // 101 pixels inside the frame: exact halves
    square.SetHue(0);        // red
    QSignalSpy edited(&square, &TkxColorSquare::ColorEdited);

    struct Case {
        const char* Name;
        QPointF At;
        TkxColor Expected;
    };
    const Case cases[] = {
        {"top left is white", square.PointOf(0, 1), 0xFFFFFFFF},
        {"bottom right is black", square.PointOf(1, 0), 0xFF000000},
        {"right middle is the pure hue", square.PointOf(1, 0.5f), 0xFFFF0000},
        {"left middle is grey", square.PointOf(0, 0.5f), 0xFF808080},
    };
    for (const Case& c : cases) {
        QTest::mouseClick(&square, Qt::LeftButton, {}, Pt(c.At));
        EXPECT_EQ(square.Color(), c.Expected) << c.Name;
    }
    EXPECT_EQ(edited.count(), 4);

    // Outside the square clamps to its edge.
    QTest::mouseClick(&square, Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_FLOAT_EQ(square.Saturation(), 0);
    EXPECT_FLOAT_EQ(square.Lightness(), 1);
}

TEST(ColorSquareTest, GreyFromCodeKeepsTheHue)
{
    TkxColorSquare square;
    square.SetColor(0xFF0000FF); // blue: hue 2/3
    const float blue = square.Hue();
    EXPECT_NEAR(blue, 2.0f / 3, 1e-5f);
    square.SetColor(0xFF808080);
    EXPECT_FLOAT_EQ(square.Hue(), blue);
    EXPECT_FLOAT_EQ(square.Saturation(), 0);
    EXPECT_EQ(square.Color(), 0xFF808080u);
}

class GradientStripTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        strip.resize(214, strip.sizeHint().height());
        strip.SetGradient(TkxGradient{}); // black at 0, white at 1
    }
    // A point on the bar at offset.
    QPoint OnBar(float offset) const
    {
        const QRectF bar = strip.BarRect();
        return QPointF(bar.left() + offset * bar.width(), bar.center().y()).toPoint();
    }
    QPoint OnHandle(int index) const { return strip.HandleRect(index).center().toPoint(); }

    TkxGradientStrip strip;
};

TEST_F(GradientStripTest, ClickAddsAPointInTheColourThere)
{
    QSignalSpy edited(&strip, &TkxGradientStrip::GradientEdited);
    QSignalSpy selected(&strip, &TkxGradientStrip::SelectionChanged);
    QTest::mouseClick(&strip, Qt::LeftButton, {}, OnBar(0.5f));

    ASSERT_EQ(strip.Gradient().Points.size(), 3);
    const TkxGradientPoint added = strip.Gradient().Points[2];
    EXPECT_NEAR(added.Offset, 0.5f, 0.01f);
    // Half-way from black to white.
    EXPECT_NEAR(int(RedOf(added.Color)), 128, 2);
    EXPECT_EQ(AlphaOf(added.Color), 255u);
    EXPECT_EQ(strip.Selected(), 2);
    EXPECT_EQ(edited.count(), 1);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).toInt(), 2);
}

TEST_F(GradientStripTest, DragMovesAPointAndKeepsItsIndex)
{
    const QPoint start = OnHandle(0);
    const QPoint end = start + QPoint(int(0.75 * strip.BarRect().width()), 0);
    QTest::mousePress(&strip, Qt::LeftButton, {}, start);
    EXPECT_EQ(strip.Selected(), 0);
    QTest::mouseMove(&strip, start + QPoint(40, 15)); // a little below: still on the strip
    QTest::mouseMove(&strip, end);
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, end);
    ASSERT_EQ(strip.Gradient().Points.size(), 2);
    EXPECT_NEAR(strip.Gradient().Points[0].Offset, 0.75f, 0.01f);
    EXPECT_EQ(strip.Gradient().Points[0].Color, 0xFF000000u);
    EXPECT_EQ(strip.Selected(), 0);
}

TEST_F(GradientStripTest, DraggingOffRemovesButKeepsTwoPoints)
{
    QTest::mouseClick(&strip, Qt::LeftButton, {}, OnBar(0.5f)); // three points
    ASSERT_EQ(strip.Gradient().Points.size(), 3);

    // Off and back again: the point returns where it was. (Where its handle was is taken
    // first: while the point is off the strip it has no handle.)
    const QPoint handle = OnHandle(2);
    const QPoint off = handle + QPoint(0, 100);
    QTest::mousePress(&strip, Qt::LeftButton, {}, handle);
    QTest::mouseMove(&strip, off);
    EXPECT_EQ(strip.Gradient().Points.size(), 2);
    QTest::mouseMove(&strip, handle);
    EXPECT_EQ(strip.Gradient().Points.size(), 3);
    // Off and let go: removed, a neighbour is selected.
    QTest::mouseMove(&strip, off);
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, off);
    ASSERT_EQ(strip.Gradient().Points.size(), 2);
    EXPECT_EQ(strip.Gradient().Points[0].Offset, 0);
    EXPECT_EQ(strip.Gradient().Points[1].Offset, 1);
    EXPECT_EQ(strip.Selected(), 1);

    // With two left, neither dragging off nor Delete removes one.
    QTest::mousePress(&strip, Qt::LeftButton, {}, OnHandle(0));
    QTest::mouseMove(&strip, OnHandle(0) + QPoint(0, 100));
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, OnHandle(0) + QPoint(0, 100));
    QTest::keyClick(&strip, Qt::Key_Delete);
    EXPECT_EQ(strip.Gradient().Points.size(), 2);
}

TEST_F(GradientStripTest, KeysMoveAndDeleteTheSelectedPoint)
{
    QTest::mouseClick(&strip, Qt::LeftButton, {}, OnBar(0.5f));
    const float at = strip.Gradient().Points[2].Offset;
    QSignalSpy edited(&strip, &TkxGradientStrip::GradientEdited);
    QTest::keyClick(&strip, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_NEAR(strip.Gradient().Points[2].Offset, at + 0.1f, 1e-5f);
    QTest::keyClick(&strip, Qt::Key_Left);
    EXPECT_NEAR(strip.Gradient().Points[2].Offset, at + 0.09f, 1e-5f);
    QTest::keyClick(&strip, Qt::Key_Delete);
    EXPECT_EQ(strip.Gradient().Points.size(), 2);
    EXPECT_EQ(strip.Selected(), 1);
    EXPECT_EQ(edited.count(), 3);
}

TEST(GradientColorAtTest, InterpolatesBetweenSortedPoints)
{
    TkxGradient g;
    // Out of order on purpose: the colour depends on the offsets, not the list order.
    g.Points = {{0x00FF0000, 1}, {0xFF0000FF, 0.5f}};
    EXPECT_EQ(TkxGradientStrip::ColorAt(g, 0.2f), 0xFF0000FFu); // before the first point
    EXPECT_EQ(TkxGradientStrip::ColorAt(g, 0.75f), ColorOf(128, 128, 0, 128));
    EXPECT_EQ(TkxGradientStrip::ColorAt(g, 1), 0x00FF0000u);
    g.Points.clear();
    EXPECT_EQ(TkxGradientStrip::ColorAt(g, 0.5f), 0u);
}

TEST(AngleDialTest, PointerGivesStepsCounterClockwiseFromTheRight)
{
    TkxAngleDial dial;
    dial.SetStep(5);
    dial.resize(101, 101);
    dial.SetValue(-45);
    QSignalSpy edited(&dial, &TkxAngleDial::ValueEdited);
    struct Case {
        QPoint At;
        float Expected;
    };
    const Case cases[] = {
        {{100, 50}, 0}, {{50, 0}, 90},  {{50, 100}, -90},
        {{0, 50}, 180}, {{90, 12}, 45}, {{96, 41}, 10}, // about 12° snaps to 10
    };
    for (const Case& c : cases) {
        QTest::mouseClick(&dial, Qt::LeftButton, {}, c.At);
        EXPECT_FLOAT_EQ(dial.Value(), c.Expected) << c.At.x() << "," << c.At.y();
    }
    EXPECT_EQ(edited.count(), 6);
}

TEST(AngleDialTest, TrackedDragReportsEachAngleAtOnce)
{
    TkxAngleDial dial;
    dial.SetStep(5);
    dial.resize(101, 101);
    dial.show();
    QSignalSpy edited(&dial, &TkxAngleDial::ValueEdited);
    QTest::mousePress(&dial, Qt::LeftButton, {}, QPoint(100, 50)); // 0, the angle it holds
    EXPECT_EQ(edited.count(), 0);
    QTest::mouseMove(&dial, QPoint(50, 0));
    ASSERT_EQ(edited.count(), 1);
    EXPECT_FLOAT_EQ(edited[0][0].toFloat(), 90);
    QTest::mouseMove(&dial, QPoint(0, 50));
    ASSERT_EQ(edited.count(), 2);
    EXPECT_FLOAT_EQ(dial.Value(), 180);
    // Letting go where the last move was reports nothing more.
    QTest::mouseRelease(&dial, Qt::LeftButton, {}, QPoint(0, 50));
    EXPECT_EQ(edited.count(), 2);
    EXPECT_EQ(dial.Label(), QStringLiteral("180°"));
}

TEST(AngleDialTest, KeysStepToTheNextMultipleAndWrap)
{
    TkxAngleDial dial;
    dial.SetStep(5);
    dial.SetValue(33.7f); // from code: kept as given
    EXPECT_EQ(dial.Label(), QStringLiteral("33°"));
    QTest::keyClick(&dial, Qt::Key_Right);
    EXPECT_FLOAT_EQ(dial.Value(), 35);
    QTest::keyClick(&dial, Qt::Key_Left);
    QTest::keyClick(&dial, Qt::Key_Left);
    EXPECT_FLOAT_EQ(dial.Value(), 25);

    dial.SetValue(180);
    QTest::keyClick(&dial, Qt::Key_Up);
    EXPECT_FLOAT_EQ(dial.Value(), -175);
    dial.SetValue(-90);
    EXPECT_EQ(dial.Label(), QStringLiteral("-90°"));
    QTest::keyClick(&dial, Qt::Key_PageDown);
    EXPECT_FLOAT_EQ(dial.Value(), -135);
}

} // namespace
