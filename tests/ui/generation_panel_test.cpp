// The generation panel on its own: the "Remove location (GPS)" box under the metadata box, usable
// only while metadata is kept, and what the options say for it.
#include "generation_panel.h"

#include <QCheckBox>
#include <QLayout>

#include <gtest/gtest.h>

namespace {

TEST(GenerationPanel, RemoveLocationFollowsTheMetadataBoxIntoTheOptions)
{
    TGenerationPanel panel;
    panel.SetAnimated(false);
    panel.resize(900, 700);
    panel.Open();
    auto* metadata = panel.findChild<QCheckBox*>(QStringLiteral("checkSaveExif"));
    auto* location = panel.findChild<QCheckBox*>(QStringLiteral("checkRemoveGps"));
    ASSERT_NE(metadata, nullptr);
    ASSERT_NE(location, nullptr);
    EXPECT_EQ(location->text(), QStringLiteral("Remove location (GPS)"));
    EXPECT_TRUE(location->isVisible());
    EXPECT_EQ(location->parentWidget(), metadata->parentWidget());
    EXPECT_GT(location->geometry().top(), metadata->geometry().top());

    // Off by default: the location is kept unless asked.
    EXPECT_FALSE(location->isChecked());
    EXPECT_TRUE(location->isEnabled());
    EXPECT_FALSE(panel.Options().StripGps);

    location->click();
    EXPECT_TRUE(panel.Options().StripGps);
    EXPECT_TRUE(panel.Options().SaveExif);

    // No metadata kept, no location to remove: the box waits, and keeps its state for later.
    metadata->click();
    EXPECT_FALSE(location->isEnabled());
    EXPECT_FALSE(panel.Options().SaveExif);
    metadata->click();
    EXPECT_TRUE(location->isEnabled());
    EXPECT_TRUE(panel.Options().StripGps);
}

} // namespace
