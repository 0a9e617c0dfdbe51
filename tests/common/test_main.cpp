// Test entry point: a QGuiApplication on the offscreen platform, so that image plugins and
// fonts work without a display.
#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The tests compare the English texts, and the programs they start inherit this: English
    // whatever the developer's language (the translation tests choose their locale).
    qputenv("LC_ALL", "C.UTF-8");
    qunsetenv("LANGUAGE");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
