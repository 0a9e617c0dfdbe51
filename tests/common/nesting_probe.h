// A watch on the event loop for handlers that run inside other handlers. An event that comes
// from the queue (a queued signal, a timer, a deferred delete, input from the system) delivered
// while another such event is still being handled means that something ran a nested event loop
// (processEvents, a local QEventLoop, exec()): the classic source of re-entrancy faults in a
// desktop program, where a click can then be handled inside another click. Modal dialogs are
// the one nesting Qt makes on purpose; the tests open none.
//
// The widget tests run in a TTestApplication, which measures every delivery.
#pragma once

#include <QApplication>

class TTestApplication : public QApplication {
public:
    TTestApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // The deepest nesting of queued events since the last reset: 1 when every handler ran from
    // the event loop itself, 2 or more when one ran inside another.
    static int DeepestNesting();
    static void ResetNesting();
};
