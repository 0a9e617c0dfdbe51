// The translations: every text of the code is in each catalogue and finished there, with the
// placeholders and accelerators of its source; the system locale picks the language.
#include "test_support.h"
#include "translations.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

#include <set>

namespace {

const QString kSourceDir = QStringLiteral(STAMPORA_SOURCE_DIR);
const QString kQmDir = QStringLiteral(STAMPORA_QM_DIR);

std::set<QString> Placeholders(const QString& text)
{
    std::set<QString> found;
    static const QRegularExpression placeholder(QStringLiteral("%\\d+"));
    for (const auto& match : placeholder.globalMatch(text))
        found.insert(match.captured());
    return found;
}

// An "&" that marks a shortcut letter ("&&" is a plain ampersand).
bool HasAccelerator(const QString& text)
{
    static const QRegularExpression accelerator(QStringLiteral("(^|[^&])&[^&\\s]"));
    return accelerator.match(QString(text).replace(QLatin1String("&&"), QString())).hasMatch();
}

QStringList CatalogueFiles()
{
    QStringList files;
    QDirIterator it(kSourceDir + QStringLiteral("/translations"), {QStringLiteral("*.ts")});
    while (it.hasNext())
        files << it.next();
    return files;
}

} // namespace

// lupdate is run on a copy of each catalogue exactly as `update_translations` runs it: a text
// added to the code or changed there comes in unfinished, and this test names it.
TEST(Translations, EveryTextOfTheCodeIsTranslated)
{
    QStringList sources;
    QDirIterator it(kSourceDir + QStringLiteral("/src"),
                    {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        sources << it.next();
    const QStringList catalogues = CatalogueFiles();
    ASSERT_FALSE(catalogues.isEmpty());
    QTemporaryDir tmp;
    for (const QString& catalogue : catalogues) {
        const QString copy = tmp.filePath(QFileInfo(catalogue).fileName());
        ASSERT_TRUE(QFile::copy(catalogue, copy));
        QFile list(tmp.filePath(QStringLiteral("sources.lst")));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write(sources.join(u'\n').toUtf8());
        list.close();
        QProcess lupdate;
        lupdate.start(QStringLiteral(STAMPORA_LUPDATE),
                      {QStringLiteral("-locations"), QStringLiteral("none"),
                       QStringLiteral("-no-obsolete"), QLatin1Char('@') + list.fileName(),
                       QStringLiteral("-ts"), copy});
        ASSERT_TRUE(lupdate.waitForFinished(300'000));
        ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();
        const QString said = QString::fromUtf8(lupdate.readAllStandardError());
        EXPECT_FALSE(said.contains(QLatin1String("arning"))) << said.toStdString();

        const std::vector<CatalogueMessage> messages = ReadCatalogue(copy);
        EXPECT_GT(messages.size(), 100u);
        for (const CatalogueMessage& m : messages) {
            const std::string where = QFileInfo(catalogue).fileName().toStdString() + " [" +
                                      m.Context.toStdString() + "] \"" + m.Source.toStdString() +
                                      '"';
            EXPECT_TRUE(m.Type.isEmpty() && !m.Translation.trimmed().isEmpty())
                << "not translated: " << where;
            if (m.Translation.isEmpty())
                continue;
            EXPECT_EQ(Placeholders(m.Source), Placeholders(m.Translation))
                << "placeholders differ: " << where << " -> " << m.Translation.toStdString();
            EXPECT_EQ(HasAccelerator(m.Source), HasAccelerator(m.Translation))
                << "accelerator differs: " << where << " -> " << m.Translation.toStdString();
        }
    }
}

TEST(Translations, TheLocaleChoosesTheLanguage)
{
    auto& app = *QCoreApplication::instance();
    struct Case {
        const char* Locale;
        const char* Language;
    };
    for (const Case& c : {Case{"de_DE", "de"}, Case{"de_AT", "de"}, Case{"en_US", ""},
                          Case{"fr_FR", ""}, Case{"C", ""}}) {
        SCOPED_TRACE(c.Locale);
        const QString language =
            stampora::InstallTranslations(app, QLocale(QLatin1String(c.Locale)), {kQmDir});
        EXPECT_EQ(language.left(2), QLatin1String(c.Language));
        // Qt's texts only come with ours: an English window never gets German buttons.
        const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
        EXPECT_EQ(cancel, *c.Language ? QStringLiteral("Abbrechen") : QStringLiteral("Cancel"));
        qDeleteAll(app.findChildren<QTranslator*>());
    }
}

// The program as a user's environment starts it: LANGUAGE comes first and may name several
// languages, English among them; otherwise LC_ALL, LC_MESSAGES and LANG choose.
TEST(Translations, TheProgramFollowsTheUsersLanguageSettings)
{
    struct Case {
        const char* Language; // nullptr: unset
        const char* All;
        bool German;
    };
    for (const Case& c : {Case{"de", "C.UTF-8", true}, Case{nullptr, "de_DE.UTF-8", true},
                          Case{"fr:de", "C.UTF-8", true}, Case{"en", "de_DE.UTF-8", false},
                          Case{"en:de", "de_DE.UTF-8", false}, Case{nullptr, "C.UTF-8", false}}) {
        SCOPED_TRACE(std::string(c.Language ? c.Language : "(unset)") + " " + c.All);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("LANGUAGE"));
        if (c.Language)
            environment.insert(QStringLiteral("LANGUAGE"), QString::fromLatin1(c.Language));
        environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(c.All));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(STAMPORA_BATCH_PROGRAM), {QStringLiteral("--help")});
        ASSERT_TRUE(program.waitForFinished(60'000));
        const QString help = QString::fromUtf8(program.readAllStandardOutput());
        // Qt's words and ours come together, in one language.
        const QString usage = c.German ? QStringLiteral("Aufruf: stampora-batch")
                                       : QStringLiteral("Usage: stampora-batch");
        const QString own = c.German ? QStringLiteral("Look-Datei") : QStringLiteral("Look file");
        EXPECT_TRUE(help.startsWith(usage)) << help.left(200).toStdString();
        EXPECT_TRUE(help.contains(own)) << help.left(400).toStdString();
    }
}
