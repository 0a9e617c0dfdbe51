// Entry point of the widget tests: an application on the offscreen platform, so that widgets
// can be created, shown, clicked and grabbed without a display, and which watches how deep
// handlers nest (nesting_probe.h).
#include "nesting_probe.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The tests compare the English texts, and the programs they start inherit this: English
    // whatever the developer's language (the translation tests choose their locale).
    qputenv("LC_ALL", "C.UTF-8");
    qunsetenv("LANGUAGE");
    TTestApplication app(argc, argv);
    // What the windows keep in the user's settings (a dialog's size) goes to a folder of the
    // test's own, never into the developer's.
    const QTemporaryDir settings;
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, settings.path());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
