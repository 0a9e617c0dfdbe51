// The generation panel on its own: the metadata choice (all, rights only, none) and under it the
// location choice (keep, remove GPS, remove GPS and place names), found by the names their check
// boxes had, usable only while all metadata is kept, shown with the formats that hold metadata,
// and what the options say for them; the colour space and its profile box, which BMP and GIF
// cannot take.
#include "generation_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLayout>

#include <gtest/gtest.h>

namespace {

TEST(GenerationPanel, MetadataAndLocationChoicesReachTheOptions)
{
    TkxGenerationPanel panel;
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

TEST(GenerationPanel, TheColourChoiceEmbedsItsProfileAndBmpAndGifStaySrgb)
{
    TkxGenerationPanel panel;
    panel.SetAnimated(false);
    panel.Open();
    auto* colour = panel.findChild<QComboBox*>(QStringLiteral("listColourProfile"));
    auto* embed = panel.findChild<QCheckBox*>(QStringLiteral("checkEmbedProfile"));
    auto* format = panel.findChild<QComboBox*>(QStringLiteral("listFormat"));
    ASSERT_NE(colour, nullptr);
    ASSERT_NE(embed, nullptr);
    ASSERT_NE(format, nullptr);

    // sRGB without a profile by default, as the web takes it; the profile when asked.
    EXPECT_EQ(panel.Options().ColourProfile, TkxColourProfile::Srgb);
    EXPECT_FALSE(panel.Options().EmbedProfile);
    embed->click();
    EXPECT_TRUE(panel.Options().EmbedProfile);
    embed->click();

    // Display P3 and the picture's own space always carry their profile: the box says so and
    // cannot be unchecked; back on sRGB it is as the user left it.
    const struct {
        int Index;
        TkxColourProfile Colour;
    } rows[] = {{1, TkxColourProfile::DisplayP3}, {2, TkxColourProfile::Keep}};
    for (const auto& row : rows) {
        colour->setCurrentIndex(row.Index);
        EXPECT_EQ(panel.Options().ColourProfile, row.Colour);
        EXPECT_TRUE(embed->isChecked());
        EXPECT_FALSE(embed->isEnabled());
    }
    colour->setCurrentIndex(0);
    EXPECT_TRUE(embed->isEnabled());
    EXPECT_FALSE(embed->isChecked());

    // BMP and GIF hold no profile: the choice waits, and the options are sRGB without one.
    colour->setCurrentIndex(1);
    for (const char* name : {"BMP", "GIF"}) {
        format->setCurrentText(QString::fromLatin1(name));
        EXPECT_FALSE(colour->isEnabled()) << name;
        EXPECT_FALSE(embed->isEnabled()) << name;
        EXPECT_EQ(panel.Options().ColourProfile, TkxColourProfile::Srgb) << name;
        EXPECT_FALSE(panel.Options().EmbedProfile) << name;
    }
    format->setCurrentText(QStringLiteral("PNG"));
    EXPECT_TRUE(colour->isEnabled());
    EXPECT_EQ(panel.Options().ColourProfile, TkxColourProfile::DisplayP3);
}

} // namespace
