// Helpers shared by the tests of the picture list, the preview and the crop window.
#pragma once

#include "processor.h"
#include "test_support.h"

#include <QColor>
#include <QEvent>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <memory>

// Writes a picture of one colour (a JPEG or PNG by the name's extension) into the folder.
QString MakePicture(const TempFolder& folder, const QString& name, int width, int height,
                    QColor color = Qt::red);

// Sends a mouse event at a position in the widget's coordinates.
void SendMouse(QWidget& widget, QEvent::Type type, QPointF pos, Qt::MouseButton button,
               Qt::MouseButtons buttons);
// Sends a vertical wheel event of delta (120 per notch).
void SendWheel(QWidget& widget, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// A processor with a picture of its own selected and rendered.
struct TRenderedPicture {
    explicit TRenderedPicture(TkxProcessor& processor)
        : Processor(processor)
    {
    }
    // Selects an entry for the file and waits until its preview ended.
    TkxPictureEntry& Show(const QString& file);
    TkxProcessor& Processor;
    std::vector<std::unique_ptr<TkxPictureEntry>> Entries;
};
