#include "help_window.h"

#include "translations.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A text browser whose pictures follow the width of its page.
class FittingBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

    // Gives every picture of the page the width it can have: its own, or the page's when that
    // is less, at its own proportions.
    void FitImages()
    {
        QTextDocument* page = document();
        // The page's width less what the page's frame keeps around its text (its margins, the
        // body's margin and padding among them).
        const QTextFrameFormat frame = page->rootFrame()->frameFormat();
        const qreal margins =
            frame.leftMargin() + frame.rightMargin() + 2 * frame.padding() + 2 * frame.border();
        const qreal room = std::max<qreal>(32, viewport()->width() - margins - 4);
        if (qFuzzyCompare(room, FFittedTo))
            return;
        FFittedTo = room;
        QTextCursor cursor(page);
        cursor.beginEditBlock();
        for (QTextBlock block = page->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (!fragment.isValid() || !fragment.charFormat().isImageFormat())
                    continue;
                QTextImageFormat image = fragment.charFormat().toImageFormat();
                const QSize natural = NaturalSize(image.name());
                if (natural.isEmpty())
                    continue;
                const QTextBlockFormat paragraph = block.blockFormat();
                const qreal width = std::min<qreal>(
                    natural.width(),
                    std::max<qreal>(16, room - paragraph.leftMargin() - paragraph.rightMargin() -
                                            paragraph.textIndent()));
                image.setWidth(width);
                image.setHeight(natural.height() * width / natural.width());
                cursor.setPosition(fragment.position());
                cursor.setPosition(fragment.position() + fragment.length(),
                                   QTextCursor::KeepAnchor);
                cursor.setCharFormat(image);
            }
        }
        cursor.endEditBlock();
    }

    // A new page is fitted afresh, and shown from its top.
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override
    {
        QTextBrowser::doSetSource(name, type);
        FFittedTo = -1;
        FSizes.clear();
        FitImages();
        if (name.fragment().isEmpty())
            verticalScrollBar()->setValue(0);
    }

protected:
    // A picture that stands between paragraphs goes into a paragraph of its own: the page
    // layout would otherwise join it to the paragraph before, where it takes its room but is
    // never drawn.
    QVariant loadResource(int type, const QUrl& name) override
    {
        QVariant resource = QTextBrowser::loadResource(type, name);
        if (type != QTextDocument::HtmlResource)
            return resource;
        QString html = resource.typeId() == QMetaType::QString
                           ? resource.toString()
                           : QString::fromUtf8(resource.toByteArray());
        static const QRegularExpression picture(QStringLiteral("(<img\\b[^>]*>)"),
                                                QRegularExpression::CaseInsensitiveOption);
        html.replace(picture, QStringLiteral("<p>\\1</p>"));
        return html;
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QTextBrowser::resizeEvent(event);
        FitImages();
    }

private:
    // The picture's own size, as the page loads it (once per picture).
    QSize NaturalSize(const QString& name)
    {
        const auto known = FSizes.constFind(name);
        if (known != FSizes.cend())
            return *known;
        const QVariant resource = document()->resource(QTextDocument::ImageResource, QUrl(name));
        QSize size;
        if (resource.canConvert<QImage>())
            size = resource.value<QImage>().size();
        if (size.isEmpty())
            size = QImage(source().resolved(QUrl(name)).toLocalFile()).size();
        FSizes.insert(name, size);
        return size;
    }

    qreal FFittedTo = -1;
    QHash<QString, QSize> FSizes;
};

} // namespace

QString ManualFileIn(const QString& folder, const QString& language)
{
    QStringList names;
    if (!language.isEmpty()) {
        names << QStringLiteral("manual.%1.html").arg(language);
        const QString base = language.section(u'_', 0, 0).section(u'-', 0, 0);
        if (base != language)
            names << QStringLiteral("manual.%1.html").arg(base);
    }
    names << QStringLiteral("manual.html");
    for (const QString& name : names) {
        const QFileInfo file(folder + u'/' + name);
        if (file.isFile())
            return file.canonicalFilePath();
    }
    return {};
}

QString ManualFile()
{
    const QString language = stampora::TranslationLanguage();
    const QString installed = ManualFileIn(QCoreApplication::applicationDirPath() +
                                               QStringLiteral("/../share/stampora/doc"),
                                           language);
    if (!installed.isEmpty())
        return installed;
#ifdef STAMPORA_SOURCE_DIR
    return ManualFileIn(QStringLiteral(STAMPORA_SOURCE_DIR "/docs"), language);
#else
    return {};
#endif
}

bool HasDocumentLauncher()
{
    // In a sandbox the toolkit asks the desktop portal, which is always there.
    if (QFileInfo::exists(QStringLiteral("/.flatpak-info")) || qEnvironmentVariableIsSet("SNAP"))
        return true;
    // The programs the toolkit looks for to open a local file, in its order.
    for (const char* program : {"xdg-open", "kde-open5", "kfmclient", "gnome-open", "google-chrome",
                                "firefox", "mozilla", "opera"}) {
        if (!QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            return true;
    }
    return false;
}

bool OpenWithDesktop(const QString& file)
{
    return HasDocumentLauncher() && QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

TkxHelpWindow::TkxHelpWindow(const QString& manual, QWidget* parent)
    : QDialog(parent)
    , FBrowser(new FittingBrowser(this))
{
    setObjectName(QStringLiteral("dialogManual"));
    setWindowTitle(tr("Stampora Manual"));
    auto* layout = new QVBoxLayout(this);
    FBrowser->setObjectName(QStringLiteral("textManual"));
    FBrowser->setOpenExternalLinks(true);
    FBrowser->setSearchPaths({QFileInfo(manual).absolutePath()});
    layout->addWidget(FBrowser);
    resize(820, 640);
    FBrowser->setSource(QUrl::fromLocalFile(manual));
}
