// The reusable controls: what a user's drag, key or typing reports, what the program's own
// setting of a value does not report, and the clamping rules the settings rely on.
#include "align_grid.h"
#include "angle_dial.h"
#include "color_button.h"
#include "number_box.h"
#include "track_bar.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <tuple>

namespace {

// Asks the bar's style where it draws the handle, filling the slider option from the bar's own
// state so the rectangle matches the current position. Pressing there grabs the thumb instead of
// paging the bar.
QPoint HandleCentre(TkxTrackBar& bar)
{
    QStyleOptionSlider opt;
    opt.initFrom(&bar);
    opt.orientation = bar.orientation();
    opt.minimum = bar.minimum();
    opt.maximum = bar.maximum();
    opt.sliderPosition = bar.sliderPosition();
    opt.sliderValue = bar.value();
    opt.singleStep = bar.singleStep();
    opt.pageStep = bar.pageStep();
    opt.subControls = QStyle::SC_All;
    return bar.style()
        ->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, &bar)
        .center();
}

struct TrackCase {
    const char* Name;
    // Max less Thumb is the highest value the bar keeps; Given is the value set and Held is the
    // value expected back.
    float Min, Max, Thumb, Given, Held;
};

class TrackBarClamp : public ::testing::TestWithParam<TrackCase> {};

TEST_P(TrackBarClamp, KeepsTheValueWithinMinAndMaxLessTheThumb)
{
    const TrackCase& c = GetParam();
    TkxTrackBar bar;
    bar.SetRange(c.Min, c.Max, c.Thumb);
    QSignalSpy spy(&bar, &TkxTrackBar::ValueCommitted);
    // SetValue returns the value it keeps. A range of 0..360 with an 80 thumb tops out at 280, so
    // 300 becomes 280; a range of 0.1..1 with a 0.4 thumb tops out at 0.6.
    EXPECT_FLOAT_EQ(bar.SetValue(c.Given), c.Held);
    EXPECT_FLOAT_EQ(bar.Value(), c.Held);
    EXPECT_EQ(spy.count(), 0) << "a value set from code is not reported";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrackBarClamp,
    ::testing::Values(TrackCase{"DirectionAboveTop", 0, 360, 80, 300, 280},
                      TrackCase{"DirectionBelowMin", 0, 360, 80, -5, 0},
                      TrackCase{"OpacityTopIsPointNine", 0, 1, 0.1f, 1, 0.9f},
                      TrackCase{"AreaTopIsPointSix", 0.1f, 1, 0.4f, 0.75f, 0.6f},
                      TrackCase{"NoThumbReachesMax", -180, 180, 0, 200, 180},
                      TrackCase{"ValueBetweenPositionsIsKept", 0, 360, 80, 45.04f, 45.04f}),
    [](const ::testing::TestParamInfo<TrackCase>& row) { return std::string(row.param.Name); });

TEST(TrackBar, ADragReportsOnceOnReleaseAtTheClampedTop)
{
    TkxTrackBar bar;
    bar.resize(200, 24);
    bar.SetRange(0, 360, 80);
    bar.SetValue(45);
    bar.show();
    QSignalSpy spy(&bar, &TkxTrackBar::ValueCommitted);

    const QPoint from = HandleCentre(bar);
    QTest::mousePress(&bar, Qt::LeftButton, {}, from);
    QTest::mouseMove(&bar, QPoint(from.x() + 40, from.y()));
    // Moving far past the bar's right end drives the thumb to its clamped top, 360 - 80 = 280.
    QTest::mouseMove(&bar, QPoint(bar.width() + 50, from.y()));
    EXPECT_EQ(spy.count(), 0) << "no report while the thumb is held";
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(bar.width() + 50, from.y()));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_FLOAT_EQ(spy[0][0].toFloat(), 280);
    EXPECT_FLOAT_EQ(bar.Value(), 280);
}

TEST(TrackBar, KeysReportEachStepAndAStepFollowsItsFrequency)
{
    TkxTrackBar bar;
    // With range 0..12, thumb 4 and frequency 1, the top is 8: Right steps 1 to 2 and End jumps to
    // 8.
    bar.SetRange(0, 12, 4);
    bar.SetFrequency(1);
    bar.SetValue(1);
    QSignalSpy spy(&bar, &TkxTrackBar::ValueCommitted);
    QTest::keyClick(&bar, Qt::Key_Right);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_FLOAT_EQ(bar.Value(), 2);
    QTest::keyClick(&bar, Qt::Key_End);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_FLOAT_EQ(bar.Value(), 8);
    QTest::keyClick(&bar, Qt::Key_End); // already at the top: nothing changed, nothing reported
    EXPECT_EQ(spy.count(), 2);
}

// A top that is a single a hair below a round value (0.9f, 0.6f) is still reached exactly.
TEST(TrackBar, TheLastPositionIsTheTopItself)
{
    // Each tuple is min, max and thumb. The check compares exactly against max - thumb computed in
    // float, so End must land on that very float and not on a neighbour.
    for (const auto& [min, max, thumb] : {std::tuple{0.0f, 1.0f, 0.1f},
                                          {0.1f, 1.0f, 0.4f},
                                          {0.1f, 1.0f, 0.1f},
                                          {1.0f, 20.0f, 5.0f}}) {
        TkxTrackBar bar;
        bar.SetRange(min, max, thumb);
        bar.SetValue(min);
        QTest::keyClick(&bar, Qt::Key_End);
        EXPECT_EQ(bar.Value(), max - thumb) << max << " " << thumb;
    }
}

TEST(NumberBox, ClampsWhatIsTypedAndReportsOnlyAChange)
{
    TkxNumberBox box;
    box.SetRange(1, 5000);
    box.SetDecimals(2);
    QSignalSpy spy(&box, &TkxNumberBox::ValueEdited);
    // SetValue clamps and returns the kept value; ShowValue is also called from code and, as the
    // check below shows, reports nothing either.
    EXPECT_EQ(box.SetValue(9000), 5000);
    box.ShowValue(256);
    EXPECT_EQ(spy.count(), 0) << "values set from code are not reported";

    // Selects the inner line edit's whole text so typing replaces it, then commits by sending
    // Return to the box.
    const auto type = [&](const QString& text) {
        box.findChild<QLineEdit*>()->selectAll();
        QTest::keyClicks(box.findChild<QLineEdit*>(), text);
        QTest::keyClick(&box, Qt::Key_Return);
    };
    type(QStringLiteral("9000"));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toDouble(), 5000);
    EXPECT_EQ(box.text(), QStringLiteral("5000"));
    type(QStringLiteral("5000"));
    EXPECT_EQ(spy.count(), 1) << "the same value again is no edit";
    // The comma is taken as the decimal separator, giving 12.5, and Up then adds a step of 1.
    type(QStringLiteral("12,5"));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(box.Value(), 12.5);
    QTest::keyClick(&box, Qt::Key_Up);
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(box.Value(), 13.5);
}

TEST(NumberBox, ANewRangeKeepsTheValueHeldAndClampsTheNextOne)
{
    TkxNumberBox box;
    box.SetRange(-1000, 1000);
    box.SetValue(500);
    // Narrowing the range below the held 500 leaves the value and its text untouched; only the
    // next typed value, 600, is clamped to the new top of 490.
    box.SetRange(-1000, 490);
    EXPECT_EQ(box.Value(), 500);
    EXPECT_EQ(box.text(), QStringLiteral("500"));
    QSignalSpy spy(&box, &TkxNumberBox::ValueEdited);
    box.findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(box.findChild<QLineEdit*>(), QStringLiteral("600"));
    QTest::keyClick(&box, Qt::Key_Return);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(box.Value(), 490);
}

// Set up as the watermark placement uses it: any angle in a full turn, reported on release.
void MakeUntrackedFullTurn(TkxAngleDial& dial)
{
    // As the key cases below show, a full turn wraps values into 0..360, an untracked drag reports
    // once on release, and the page keys move by 15.
    dial.SetWrapRange(TkxAngleDial::Range::FullTurn);
    dial.SetTracking(false);
    dial.SetPageStep(15);
}

TEST(AngleDialTest, UntrackedDragReportsOnReleaseCounterClockwiseFromTheRight)
{
    TkxAngleDial dial;
    MakeUntrackedFullTurn(dial);
    dial.resize(40, 40);
    dial.show();
    QSignalSpy spy(&dial, &TkxAngleDial::ValueEdited);
    dial.SetValue(-30); // a loaded value stays as it is
    EXPECT_EQ(dial.Value(), -30);
    EXPECT_EQ(spy.count(), 0);

    // On a 40 x 40 dial the centre is (20, 20). (38, 20) lies to the right at angle 0 and (20, 2)
    // straight up at 90, because angles grow counter-clockwise on screen, where y points down.
    QTest::mousePress(&dial, Qt::LeftButton, {}, QPoint(38, 20));
    QTest::mouseMove(&dial, QPoint(20, 2));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(dial.Value(), -30);
    // While untracked, Value keeps the last committed angle and only the label follows the
    // pointer.
    EXPECT_EQ(dial.Label(), QStringLiteral("90°")); // where the drag would land
    dial.SetValue(-30);                             // a refresh leaves the drag alone
    QTest::mouseRelease(&dial, Qt::LeftButton, {}, QPoint(20, 2)); // straight up
    ASSERT_EQ(spy.count(), 1);
    EXPECT_NEAR(dial.Value(), 90, 0.01);
    // AngleAt gives angles in 0..360 here: left of centre is 180 and below is 270 rather than -90.
    EXPECT_NEAR(dial.AngleAt(QPointF(2, 20)), 180, 0.01);
    EXPECT_NEAR(dial.AngleAt(QPointF(20, 38)), 270, 0.01);

    // Another value set from code during a drag (a look loaded) wins over the drag.
    QTest::mousePress(&dial, Qt::LeftButton, {}, QPoint(2, 20));
    // Setting a value from code mid-drag ends the drag's effect, so the release at 180 neither
    // changes the value nor emits.
    dial.SetValue(45);
    QTest::mouseRelease(&dial, Qt::LeftButton, {}, QPoint(2, 20));
    EXPECT_EQ(dial.Value(), 45);
    EXPECT_EQ(dial.Label(), QStringLiteral("45°"));
    EXPECT_EQ(spy.count(), 1);
}

TEST(AngleDialTest, KeysStepWholeDegreesAroundAFullTurn)
{
    struct Case {
        const char* Name;
        float From;
        Qt::Key Key;
        float Expected;
    };
    // Arrow keys move 1, page keys 15, and Home goes to 0, with results wrapped into 0..360. From
    // a fractional angle the first step rounds to the next whole degree in the key's direction,
    // and -30 is first taken as 330, so Right gives 331.
    const Case cases[] = {
        {"one up", 90, Qt::Key_Right, 91},
        {"one down", 90, Qt::Key_Down, 89},
        {"below 0 wraps", 0, Qt::Key_Left, 359},
        {"past 360 wraps", 359, Qt::Key_Up, 0},
        {"page up", 350, Qt::Key_PageUp, 5},
        {"page down", 10, Qt::Key_PageDown, 355},
        {"home", 123.4f, Qt::Key_Home, 0},
        // From a dragged or loaded angle the first press lands on the next whole degree.
        {"up from between", 37.6f, Qt::Key_Right, 38},
        {"down from between", 37.4f, Qt::Key_Left, 37},
        {"loaded outside the turn", -30, Qt::Key_Right, 331},
    };
    for (const Case& c : cases) {
        TkxAngleDial dial;
        MakeUntrackedFullTurn(dial);
        dial.SetValue(c.From);
        // A fresh dial is made for each case and the spy is made after SetValue, so only the key's
        // report is counted.
        QSignalSpy spy(&dial, &TkxAngleDial::ValueEdited);
        QTest::keyClick(&dial, c.Key);
        EXPECT_NEAR(dial.Value(), c.Expected, 1e-3) << c.Name;
        ASSERT_EQ(spy.count(), 1) << c.Name;
        EXPECT_NEAR(spy[0][0].toFloat(), c.Expected, 1e-3) << c.Name;
    }
}

TEST(AlignGrid, AClickMarksThatAnchorAloneAndReportsIt)
{
    TkxAlignGrid grid;
    grid.show();
    QSignalSpy spy(&grid, &TkxAlignGrid::AlignClicked);
    // The grid's nine buttons are indexed 0 to 8. A click emits its index and leaves that button
    // the only checked one and the only one with an icon.
    QTest::mouseClick(grid.Button(8), Qt::LeftButton);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toInt(), 8);
    // A marker, not a letter: the chosen cell's icon, and only its.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(grid.Button(i)->icon().isNull(), i != 8) << i;
        EXPECT_EQ(grid.Button(i)->isChecked(), i == 8) << i;
        EXPECT_TRUE(grid.Button(i)->text().isEmpty()) << i;
    }

    grid.SetAlign(4);
    // An out-of-range 12 after a valid 4 clears every icon, and neither call emits AlignClicked.
    grid.SetAlign(12); // only a damaged file gives one: no anchor is marked
    EXPECT_EQ(spy.count(), 1);
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(grid.Button(i)->icon().isNull()) << i;
}

// The colour button's face shows the brush itself: its colour, its gradient, and the
// checkerboard through a transparent brush.
TEST(ColorButton, ShowsTheBrushOnItsFace)
{
    TkxColorButton button;
    button.resize(70, 30);
    const auto face = [&](const TkxBrush& brush) {
        button.SetBrush(brush);
        // grab renders the widget to a pixmap, so the face's pixels can be checked without showing
        // the button.
        return button.grab().toImage();
    };
    TkxBrush red;
    red.Color = 0xFFFF0000;
    QImage img = face(red);
    EXPECT_EQ(img.pixelColor(35, 15).rgb(), qRgb(255, 0, 0));

    TkxBrush gradient;
    gradient.Style = kxBrushGradient; // black at the top to white at the bottom
    img = face(gradient);
    // Rows 7 and 23 lie in the upper and lower parts of the 30-pixel face, so a vertical
    // black-to-white gradient reads dark there and light here.
    EXPECT_LT(qGray(img.pixel(35, 7)), 70);
    EXPECT_GT(qGray(img.pixel(35, 23)), 185);

    TkxBrush clear;
    clear.Color = 0x00000000;
    img = face(clear);
    QSet<QRgb> seen;
    // Sampling a run of pixels instead of one lets the check pass wherever the checker squares
    // fall, as long as both shades appear.
    for (int x = 8; x < 24; ++x)
        seen.insert(img.pixel(x, 12));
    EXPECT_TRUE(seen.contains(qRgb(255, 255, 255)) && seen.contains(qRgb(0xCC, 0xCC, 0xCC)))
        << "a transparent brush shows the checkerboard";
}

} // namespace
