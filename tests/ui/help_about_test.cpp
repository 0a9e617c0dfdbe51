// The manual's own window and the About box: pictures laid out to the page's width, the page
// shown from its top, the manual in the user's language where there is one, no launcher warning
// when the desktop has none; the About box says what the program is made with, and comes and
// goes without a warning.
#include "help_window.h"
#include "main_window.h"
#include "overlays.h"
#include "processor.h"
#include "test_support.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMutex>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextFragment>
#include <QTextImageFormat>

#include <gtest/gtest.h>

namespace {

// Collects every message the program prints while it lives.
class MessageCatcher {
public:
    MessageCatcher()
    {
        gCaught.clear();
        FPrevious = qInstallMessageHandler(&Catch);
    }
    ~MessageCatcher() { qInstallMessageHandler(FPrevious); }
    // What was printed, but the offscreen platform's note that it has no window manager to
    // tell a dialog's size hints to (a real display takes them).
    QStringList Messages() const
    {
        const QMutexLocker lock(&gLock);
        QStringList messages = gCaught;
        messages.removeIf([](const QString& message) {
            return message.contains(QLatin1String("does not support propagateSizeHints"));
        });
        return messages;
    }

private:
    static void Catch(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        const QMutexLocker lock(&gLock);
        gCaught << message;
    }
    static inline QMutex gLock;
    static inline QStringList gCaught;
    QtMessageHandler FPrevious;
};

// The widths of the page's pictures as laid out, in document order, with their heights.
QList<QSizeF> ImageSizes(QTextBrowser& browser)
{
    QList<QSizeF> sizes;
    for (QTextBlock block = browser.document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat())
                sizes << QSizeF(format.toImageFormat().width(), format.toImageFormat().height());
        }
    }
    return sizes;
}

TEST(HelpWindow, PicturesFollowThePageWidthAndThePageOpensAtTheTop)
{
    TempFolder temp;
    QImage wide(1180, 740, QImage::Format_RGB32), small(120, 90, QImage::Format_RGB32);
    wide.fill(Qt::darkCyan);
    small.fill(Qt::darkRed);
    ASSERT_TRUE(wide.save(temp.Path(QStringLiteral("wide.png"))));
    ASSERT_TRUE(small.save(temp.Path(QStringLiteral("small.png"))));
    QFile html(temp.Path(QStringLiteral("manual.html")));
    ASSERT_TRUE(html.open(QIODevice::WriteOnly));
    // As the manual has them: a picture between paragraphs, and one in a paragraph.
    html.write("<html><body><h1>Top</h1><p>Intro.</p><img src=\"wide.png\">"
               "<p><img src=\"small.png\"></p>");
    for (int i = 0; i < 200; ++i)
        html.write("<p>A long page, to be scrolled.</p>");
    html.write("</body></html>");
    html.close();

    TkxHelpWindow help(html.fileName());
    help.resize(640, 480);
    help.show();
    QApplication::processEvents();
    QTextBrowser& browser = *help.Browser();
    for (const int width : {640, 1300, 500}) {
        help.resize(width, 480);
        QApplication::processEvents();
        const QList<QSizeF> sizes = ImageSizes(browser);
        ASSERT_EQ(sizes.size(), 2);
        EXPECT_LE(sizes[0].width(), browser.viewport()->width()) << width;
        EXPECT_GT(sizes[0].width(), browser.viewport()->width() * 0.8) << width;
        EXPECT_NEAR(sizes[0].height(), sizes[0].width() * 740 / 1180, 1) << "proportions kept";
        EXPECT_EQ(sizes[1], QSizeF(120, 90)) << "never enlarged";
        // The layout has the size too: the page is no wider than its window.
        EXPECT_LE(browser.document()->size().width(), browser.viewport()->width() + 1) << width;
        EXPECT_EQ(browser.horizontalScrollBar()->maximum(), 0) << width;
    }
    EXPECT_EQ(browser.verticalScrollBar()->value(), 0);
    EXPECT_GT(browser.verticalScrollBar()->maximum(), 0);
    // Drawn, not only given room: the wide picture's colour fills much of the page.
    const QImage shown = browser.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int cyan = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            cyan += shown.pixel(x, y) == QColor(Qt::darkCyan).rgb();
    EXPECT_GT(cyan, shown.width() * 40);
}

TEST(HelpWindow, TheManualFollowsTheLanguageWhereItIsTranslated)
{
    TempFolder temp;
    EXPECT_EQ(ManualFileIn(temp.Root(), QStringLiteral("de")), QString());
    for (const char* name : {"manual.html", "manual.de.html"}) {
        QFile file(temp.Path(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString english = QFileInfo(temp.Path(QStringLiteral("manual.html"))).canonicalFilePath();
    const QString german =
        QFileInfo(temp.Path(QStringLiteral("manual.de.html"))).canonicalFilePath();
    const struct {
        const char* Language;
        QString Expected;
    } cases[] = {{"", english}, {"de", german}, {"de_AT", german}, {"fr", english}};
    for (const auto& c : cases)
        EXPECT_EQ(ManualFileIn(temp.Root(), QString::fromLatin1(c.Language)), c.Expected)
            << c.Language;
}

// Without any program to open a file with, the manual opens in its own window, and the terminal
// hears nothing of launchers.
TEST(HelpWindow, NoLauncherMeansTheOwnWindowAndNoWarning)
{
    TempFolder temp;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", temp.Root().toUtf8());
    EXPECT_FALSE(HasDocumentLauncher());
    TkxWindowOptions options;
    options.SettingsFile = temp.Path(QStringLiteral("window.ini"));
    options.Animations = false;
    {
        MessageCatcher catcher;
        TkxMainWindow window(options);
        window.show();
        window.HelpClick();
        auto* help = window.findChild<TkxHelpWindow*>(QStringLiteral("dialogManual"));
        ASSERT_NE(help, nullptr);
        EXPECT_TRUE(help->isVisible());
        EXPECT_TRUE(help->Browser()->toPlainText().contains(QLatin1String("Generating")));
        QApplication::processEvents();
        EXPECT_EQ(catcher.Messages().join(u'\n').toStdString(), "");
    }
    qputenv("PATH", path);
}

// The About box says what the program is, its licence and the libraries it is made with; opened
// and closed as a user does (fading in and out), it prints nothing.
TEST(AboutBox, SaysWhatItIsAndComesAndGoesWithoutWarnings)
{
    TempFolder temp;
    TkxWindowOptions options;
    options.SettingsFile = temp.Path(QStringLiteral("window.ini"));
    TkxMainWindow window(options);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // A picture shown: the preview's half-transparent buttons lie under the box as it fades.
    window.AddPaths({TestData(QStringLiteral("no_metadata_hopper.jpg"))});
    ASSERT_TRUE(
        WaitFor([&] { return window.Processor().Selected() && !window.Processor().JobRunning(); }));
    QApplication::processEvents();
    MessageCatcher catcher;
    TkxAboutOverlay* about = window.AboutOverlay();
    for (int round = 0; round < 2; ++round) {
        window.AboutClick();
        ASSERT_TRUE(WaitFor([&] { return about->isVisible(); }));
        QTest::qWait(300); // the fade, painted
        window.repaint();
        about->findChild<QPushButton*>(QStringLiteral("btnOkAbout"))->click();
        ASSERT_TRUE(WaitFor([&] { return !about->isVisible(); }));
        window.repaint();
        QApplication::processEvents();
    }
    EXPECT_EQ(catcher.Messages().join(u'\n').toStdString(), "");

    const QString libraries = about->findChild<QLabel*>(QStringLiteral("labelLibraries"))->text();
    for (const char* name : {"Qt", "libjpeg-turbo", "Exiv2", "giflib", "Little CMS", "libpng",
                             "libtiff", "libwebp", "libheif", "libavif"})
        EXPECT_TRUE(libraries.contains(
            QRegularExpression(QStringLiteral("\\b%1 \\d+\\.\\d+")
                                   .arg(QRegularExpression::escape(QLatin1String(name))))))
            << name << ": " << libraries.toStdString();
    EXPECT_TRUE(libraries.contains(QStringLiteral("Qt ") + QLatin1String(qVersion())));
    EXPECT_TRUE(about->findChild<QLabel*>(QStringLiteral("labelLicence"))
                    ->text()
                    .contains(QStringLiteral("GNU General Public License, version 3 or later")));
}

} // namespace
