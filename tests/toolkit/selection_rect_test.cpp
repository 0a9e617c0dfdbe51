/*
 * Tests the selection rectangle in two ways. The static Dragged function is given a selection, a
 * grip, a pointer delta, bounds and a minimum size, and each grip's result is checked against an
 * expected rectangle. The widget itself is driven with raw mouse events to check three things:
 * only user drags emit SelectionChanged, SetSelection clamps into the widget's area without
 * reporting, and a press outside the selection is left unaccepted. SendMouse builds each event by
 * hand, so the button state of every move is explicit.
 */
#include "selection_rect.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Grip = TkxSelectionRect::Grip;

// The changed button is always the left one, while buttons carries the held state, so a move sent
// with Qt::NoButton looks like hovering after the release.
void SendMouse(QWidget& w, QEvent::Type type, QPointF pos, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, w.mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

struct DragCase {
    const char* Name;
    Grip Held;
    QPointF Delta;
    QRectF Expected;
};

class SelectionDrag : public ::testing::TestWithParam<DragCase> {};

// Selection (20, 20, 40, 30) in bounds (0, 0, 100, 80), at least 4 wide and high.
TEST_P(SelectionDrag, StaysInsideItsBoundsAndNeverTurnsInsideOut)
{
    const DragCase& c = GetParam();
    // For LeftGripPastRightEdge, the left edge at 20 moved by 100 would cross the right edge at
    // 60, so it stops at 60 - 4 = 56 with width 4. For RightGripOutOfBounds, the right edge at 60
    // + 90 = 150 clamps to the bounds' 100, giving width 80.
    const QRectF got = TkxSelectionRect::Dragged(QRectF(20, 20, 40, 30), c.Held, c.Delta,
                                                 QRectF(0, 0, 100, 80), 4);
    EXPECT_EQ(got, c.Expected);
}

// Each row's Name becomes the test's name, so names must be unique and valid identifiers.
INSTANTIATE_TEST_SUITE_P(
    Grips, SelectionDrag,
    ::testing::Values(
        DragCase{"MoveInside", Grip::Move, {10, 5}, {30, 25, 40, 30}},
        DragCase{"MovePastTopLeftStopsAtTheEdge", Grip::Move, {-50, -50}, {0, 0, 40, 30}},
        DragCase{"MovePastBottomRight", Grip::Move, {500, 500}, {60, 50, 40, 30}},
        DragCase{"RightGripOutOfBounds", Grip::Right, {90, 0}, {20, 20, 80, 30}},
        DragCase{"RightGripPastLeftEdgeKeepsMinimum", Grip::Right, {-100, 0}, {20, 20, 4, 30}},
        DragCase{"LeftGripPastRightEdge", Grip::Left, {100, 0}, {56, 20, 4, 30}},
        DragCase{"TopLeftCornerMovesTwoEdges", Grip::TopLeft, {-5, -10}, {15, 10, 45, 40}},
        DragCase{"BottomGripOnlyMovesTheBottom", Grip::Bottom, {33, 10}, {20, 20, 40, 40}},
        DragCase{"BottomRightBeyondBounds", Grip::BottomRight, {300, 300}, {20, 20, 80, 60}}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST(SelectionRect, UserDragsRaiseChangesAndProgramChangesDoNot)
{
    TkxSelectionRect sel;
    sel.resize(200, 100);
    QSignalSpy changes(&sel, &TkxSelectionRect::SelectionChanged);

    // Set by the program: clamped into the bounds, no change event.
    sel.SetSelection(QRectF(150, 50, 100, 80));
    // The 100 x 80 rectangle fits inside the 200 x 100 widget, so only its position moves: x 150
    // becomes 200 - 100 = 100 and y 50 becomes 100 - 80 = 20.
    EXPECT_EQ(sel.Selection(), QRectF(100, 20, 100, 80));
    EXPECT_EQ(changes.count(), 0);

    sel.SetSelection(QRectF(0, 0, 200, 100));
    // With the selection filling the widget, a point on its right edge hits the right grip, a
    // point near the top-left corner hits the corner grip, and an inner point hits the move grip.
    EXPECT_EQ(sel.GripAt({200, 50}), Grip::Right);
    EXPECT_EQ(sel.GripAt({1, 1}), Grip::TopLeft);
    EXPECT_EQ(sel.GripAt({60, 60}), Grip::Move);

    // The right grip dragged to the middle: the left half.
    SendMouse(sel, QEvent::MouseButtonPress, {200, 50}, Qt::LeftButton);
    SendMouse(sel, QEvent::MouseMove, {150, 50}, Qt::LeftButton);
    SendMouse(sel, QEvent::MouseMove, {100, 52}, Qt::LeftButton);
    SendMouse(sel, QEvent::MouseButtonRelease, {100, 52}, Qt::NoButton);
    EXPECT_EQ(sel.Selection(), QRectF(0, 0, 100, 100));
    ASSERT_EQ(changes.count(), 2); // one per step
    EXPECT_EQ(changes.last().at(0).toRectF(), QRectF(0, 0, 100, 100));

    // A move after the release changes nothing.
    SendMouse(sel, QEvent::MouseMove, {10, 10}, Qt::NoButton);
    EXPECT_EQ(sel.Selection(), QRectF(0, 0, 100, 100));
    EXPECT_EQ(changes.count(), 2);
}

TEST(SelectionRect, PressOutsideTheSelectionIsLeftToTheParent)
{
    QWidget parent;
    parent.resize(200, 100);
    auto* sel = new TkxSelectionRect(&parent);
    sel->resize(200, 100);
    sel->SetSelection(QRectF(10, 10, 20, 20));
    QSignalSpy changes(sel, &TkxSelectionRect::SelectionChanged);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(150, 80), QPointF(150, 80), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(sel, &press);
    // The unaccepted press passes on to the parent, and the later move neither edits the selection
    // nor reports.
    EXPECT_FALSE(press.isAccepted());
    SendMouse(*sel, QEvent::MouseMove, {160, 90}, Qt::LeftButton);
    EXPECT_EQ(sel->Selection(), QRectF(10, 10, 20, 20));
    EXPECT_EQ(changes.count(), 0);
}

} // namespace
