/*
 * Builds test inputs: a one-colour picture file in a temporary folder, mouse and wheel events
 * delivered synchronously to a widget, and a picture selected and rendered in a processor.
 */
#include "views_test_support.h"

#include "bitmap.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <stdexcept>

QString MakePicture(const TempFolder& folder, const QString& name, int width, int height,
                    QColor color)
{
    TkxBitmap bitmap(width, height);
    bitmap.Clear(color.rgba());
    const QString path = folder.Path(name);
    const TkxStatus saved = bitmap.SaveToFile(path, {});
    // A failed save throws, so a test never goes on without its input file.
    if (!saved)
        throw std::runtime_error(saved.Reason().toStdString());
    return path;
}

void SendMouse(QWidget& widget, QEvent::Type type, QPointF pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget.mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

void SendWheel(QWidget& widget, int delta, Qt::KeyboardModifiers modifiers)
{
    // The wheel event lands at the widget's centre, with no pixel delta and the whole delta as
    // vertical angle.
    const QPointF pos(widget.width() / 2.0, widget.height() / 2.0);
    QWheelEvent event(pos, widget.mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &event);
}

TkxPictureEntry& TRenderedPicture::Show(const QString& file)
{
    // Entries owns each entry, so the pointer handed to Select stays valid while this object
    // lives.
    Entries.push_back(std::make_unique<TkxPictureEntry>(file));
    Processor.Select(Entries.back().get());
    // EXPECT rather than ASSERT, since this function returns a reference; a timeout is recorded
    // and the entry still returned.
    EXPECT_TRUE(WaitFor([&] { return !Processor.JobRunning(); }));
    return *Entries.back();
}
