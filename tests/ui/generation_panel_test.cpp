// The generation panel on its own: the metadata choice (all, rights only, none) and under it the
// location choice (keep, remove GPS, remove GPS and place names), found by the names their check
// boxes had, usable only while all metadata is kept, shown with the formats that hold metadata,
// and what the options say for them.
#include "generation_panel.h"

#include <QComboBox>
#include <QLayout>

#include <gtest/gtest.h>

namespace {

TEST(GenerationPanel, MetadataAndLocationChoicesReachTheOptions)
{
    TGenerationPanel panel;
    panel.SetAnimated(false);
    panel.resize(900, 700);
    panel.Open();
    auto* metadata = panel.findChild<QComboBox*>(QStringLiteral("checkSaveExif"));
    auto* location = panel.findChild<QComboBox*>(QStringLiteral("checkRemoveGps"));
    ASSERT_NE(metadata, nullptr);
    ASSERT_NE(location, nullptr);
    EXPECT_EQ(metadata->count(), 3);
    EXPECT_EQ(location->count(), 3);
    EXPECT_EQ(location->itemText(1), QStringLiteral("Remove location (GPS)"));
    EXPECT_TRUE(location->isVisible());
    EXPECT_EQ(location->parentWidget(), metadata->parentWidget());
    EXPECT_GT(location->geometry().top(), metadata->geometry().top());

    // All metadata and its location by default: nothing is left out unless asked.
    EXPECT_EQ(panel.Options().Metadata, TkxMetadataScope::All);
    EXPECT_EQ(panel.Options().Location, TkxLocationPolicy::Keep);
    EXPECT_TRUE(location->isEnabled());

    const TkxLocationPolicy locations[] = {TkxLocationPolicy::Keep, TkxLocationPolicy::StripGps,
                                           TkxLocationPolicy::StripLocation};
    for (int i = 0; i < 3; ++i) {
        location->setCurrentIndex(i);
        EXPECT_EQ(panel.Options().Location, locations[i]) << i;
        EXPECT_EQ(panel.Options().Metadata, TkxMetadataScope::All) << i;
    }

    // The rights alone hold no location, and no metadata none: the location choice waits, and
    // keeps its state for later.
    const TkxMetadataScope scopes[] = {TkxMetadataScope::Rights, TkxMetadataScope::None};
    for (int i = 0; i < 2; ++i) {
        metadata->setCurrentIndex(i + 1);
        EXPECT_EQ(panel.Options().Metadata, scopes[i]) << i;
        EXPECT_FALSE(location->isEnabled()) << i;
    }
    metadata->setCurrentIndex(0);
    EXPECT_TRUE(location->isEnabled());
    EXPECT_EQ(panel.Options().Location, TkxLocationPolicy::StripLocation);

    // Offered with every format that holds metadata, and with no other.
    auto* format = panel.findChild<QComboBox*>(QStringLiteral("listFormat"));
    ASSERT_NE(format, nullptr);
    for (int i = 0; i < format->count(); ++i) {
        format->setCurrentIndex(i);
        EXPECT_EQ(metadata->isVisible(), OutputKeepsMetadata(panel.Options().Format))
            << format->currentText().toStdString();
        EXPECT_EQ(location->isVisible(), metadata->isVisible());
    }
    EXPECT_TRUE(OutputKeepsMetadata(TkxOutputFormat::Png));
    EXPECT_FALSE(OutputKeepsMetadata(TkxOutputFormat::Gif));
}

} // namespace
