// The window in German, as a German desktop starts it: every caption it shows comes from the
// catalogue (the contexts the code asks for are the ones lupdate wrote), and the longer German
// captions are not cut off.
#include "chain_panel.h"
#include "main_window.h"
#include "picture_set.h"
#include "test_support.h"
#include "translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QSet>
#include <QTabBar>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// The English texts the catalogue gives another wording ("OK" stays "OK" and is left out).
QSet<QString> TranslatedSources(const QString& catalogue)
{
    QSet<QString> sources;
    for (const CatalogueMessage& m : ReadCatalogue(catalogue)) {
        if (m.Translation != m.Source)
            sources.insert(m.Source);
    }
    return sources;
}

// What a user reads on the window's widgets: captions, tabs, combo entries.
QStringList ShownTexts(const QWidget& window)
{
    QStringList texts;
    for (const auto* label : window.findChildren<QLabel*>())
        texts << label->text();
    for (const auto* button : window.findChildren<QAbstractButton*>())
        texts << button->text() << button->toolTip();
    for (const auto* box : window.findChildren<QGroupBox*>())
        texts << box->title();
    for (const auto* tabs : window.findChildren<QTabBar*>()) {
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i);
    }
    for (const auto* combo : window.findChildren<QComboBox*>()) {
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
    }
    texts.removeAll(QString());
    return texts;
}

} // namespace

TEST(TranslatedWindow, ShowsTheCatalogueAndCutsNoCaption)
{
    auto& app = *QApplication::instance();
    ASSERT_EQ(stampora::InstallTranslations(app, QLocale(QStringLiteral("de_DE")),
                                            {QStringLiteral(STAMPORA_QM_DIR)})
                  .left(2),
              QLatin1String("de"));
    const QSet<QString> english = TranslatedSources(QStringLiteral(STAMPORA_DE_CATALOGUE));
    ASSERT_GT(english.size(), 100);
    {
        TempFolder tmp;
        TkxWindowOptions options;
        options.SettingsFile = tmp.Path(QStringLiteral("window.ini"));
        options.Animations = false;
        TkxMainWindow window(options);
        window.resize(1180, 740);
        window.show();
        window.AddPaths({TestData("orientation_6.jpg")});
        ASSERT_TRUE(WaitFor([&window] { return !window.Pictures().Adding(); }));
        // The widest panel there is: a text watermark's.
        auto* addText = window.findChild<QAbstractButton*>(QStringLiteral("btnAddText"));
        ASSERT_NE(addText, nullptr);
        addText->click();
        auto* chain = window.findChild<TkxChainPanel*>();
        ASSERT_NE(chain, nullptr);
        chain->SelectTab(1);
        ASSERT_TRUE(WaitFor([chain] {
            return chain->SelectedWatermark() && chain->RowOf(chain->SelectedWatermark());
        }));
        QApplication::processEvents();

        for (const QString& text : ShownTexts(window))
            EXPECT_FALSE(english.contains(text)) << "shown in English: " << text.toStdString();
        for (const char* list : {"actionList", "watermarksList"}) {
            SCOPED_TRACE(list);
            auto* area = window.findChild<QScrollArea*>(QString::fromLatin1(list));
            ASSERT_NE(area, nullptr);
            EXPECT_LE(area->widget()->minimumSizeHint().width(), area->viewport()->width());
        }
    }
    qDeleteAll(app.findChildren<QTranslator*>());
}
