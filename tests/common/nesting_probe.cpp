#include "nesting_probe.h"

#include <QEvent>
#include <QMetaObject>

#include <algorithm>

namespace {

int gDepth = 0;
int gDeepest = 0;

// Events that only the event loop delivers: queued calls, timers, deferred deletes, and the
// user's input from the system. (Paint and expose events also come from the system, but the
// backing store sends them synchronously while a window is shown, which is no nesting.)
bool FromTheQueue(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::MetaCall:
    case QEvent::Timer:
    case QEvent::DeferredDelete:
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
        return event->spontaneous();
    default:
        return false;
    }
}

} // namespace

TTestApplication::TTestApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool TTestApplication::notify(QObject* receiver, QEvent* event)
{
    if (!FromTheQueue(event))
        return QApplication::notify(receiver, event);
    gDeepest = std::max(gDeepest, ++gDepth);
    if (gDepth > 1 && qEnvironmentVariableIsSet("STAMPORA_NESTING_TRACE"))
        qWarning("nested: %s %d", receiver->metaObject()->className(), int(event->type()));
    const bool handled = QApplication::notify(receiver, event);
    --gDepth;
    return handled;
}

int TTestApplication::DeepestNesting()
{
    return gDeepest;
}

void TTestApplication::ResetNesting()
{
    gDeepest = 0;
}
