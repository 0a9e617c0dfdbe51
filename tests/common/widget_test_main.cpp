// Entry point of the widget tests: an application on the offscreen platform, so that widgets
// can be created, shown, clicked and grabbed without a display, and which watches how deep
// handlers nest (nesting_probe.h).
#include "nesting_probe.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TTestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
