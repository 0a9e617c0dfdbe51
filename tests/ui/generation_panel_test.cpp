// The generation panel on its own: the "Remove location (GPS)" box under the metadata box, usable
// only while metadata is kept, and what the options say for it; the colour space and its profile
// box, which BMP and GIF cannot take.
#include "generation_panel.h"

#include <QCheckBox>
#include <QComboBox>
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

TEST(GenerationPanel, TheColourChoiceEmbedsItsProfileAndBmpAndGifStaySrgb)
{
    TGenerationPanel panel;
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
