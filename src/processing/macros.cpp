#include "macros.h"

#include "filter.h"
#include "picture_entry.h"
#include "picture_metadata.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// Only A–Z fold: a name typed in another script must match exactly.
QChar FoldLetter(QChar c)
{
    const char16_t u = c.unicode();
    return u >= u'A' && u <= u'Z' ? QChar(char16_t(u + (u'a' - u'A'))) : c;
}

QString Folded(QStringView text)
{
    QString folded(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        folded[i] = FoldLetter(text[i]);
    return folded;
}

// Whether "%" + name + "%" starts at i.
bool MacroAt(QStringView text, qsizetype i, QStringView name)
{
    const qsizetype n = name.size();
    if (i + n + 1 >= text.size() || text[i] != u'%' || text[i + n + 1] != u'%')
        return false;
    for (qsizetype k = 0; k < n; ++k) {
        if (FoldLetter(text[i + 1 + k]) != FoldLetter(name[k]))
            return false;
    }
    return true;
}

// The starts of the macro's occurrences as a scan from the start finds them: each one found is
// passed over whole, as its value would be.
std::vector<qsizetype> FindMacro(QStringView text, QStringView name)
{
    std::vector<qsizetype> found;
    const qsizetype length = name.size() + 2;
    for (qsizetype i = text.indexOf(u'%'); i >= 0 && i < text.size();) {
        if (MacroAt(text, i, name)) {
            found.push_back(i);
            i = text.indexOf(u'%', i + length);
        } else {
            i = text.indexOf(u'%', i + 1);
        }
    }
    return found;
}

// A text being expanded: literal parts, still open to macros, and values already put in,
// which no later macro may reach into.
struct Piece {
    QString Text;
    bool Inserted = false;
};

class MacroText {
public:
    explicit MacroText(const QString& text) { FPieces.push_back({text, false}); }

    bool Contains(QStringView name) const
    {
        for (const Piece& p : FPieces) {
            if (!p.Inserted && !FindMacro(p.Text, name).empty())
                return true;
        }
        return false;
    }

    bool ContainsText(QStringView text) const
    {
        for (const Piece& p : FPieces) {
            if (!p.Inserted && p.Text.contains(text, Qt::CaseInsensitive))
                return true;
        }
        return false;
    }

    // ReplaceMacro on every literal part; true when anything was replaced.
    bool Replace(QStringView name, const QString& value)
    {
        bool replaced = false;
        std::vector<Piece> result;
        result.reserve(FPieces.size());
        for (Piece& p : FPieces) {
            const std::vector<qsizetype> found =
                p.Inserted ? std::vector<qsizetype>{} : FindMacro(p.Text, name);
            if (found.empty()) {
                AppendLiteral(result, std::move(p));
                continue;
            }
            replaced = true;
            qsizetype from = 0;
            for (const qsizetype at : found) {
                AppendLiteral(result, {p.Text.mid(from, at - from), false});
                // An empty value leaves nothing to protect: the text around it joins up, as a
                // plain replacement in one string would join it.
                if (!value.isEmpty())
                    result.push_back({value, true});
                from = at + name.size() + 2;
            }
            AppendLiteral(result, {p.Text.mid(from), false});
        }
        FPieces = std::move(result);
        return replaced;
    }

    // The folded names of every "%EXIF_name%" in the literal parts (name up to the next "%").
    QSet<QString> ExifCandidates() const
    {
        QSet<QString> names;
        for (const Piece& p : FPieces) {
            if (p.Inserted)
                continue;
            const QStringView text = p.Text;
            for (qsizetype i = text.indexOf(u'%'); i >= 0; i = text.indexOf(u'%', i + 1)) {
                if (i + 6 > text.size() || Folded(text.mid(i + 1, 5)) != u"exif_")
                    continue;
                const qsizetype end = text.indexOf(u'%', i + 6);
                if (end < 0)
                    break;
                names.insert(Folded(text.mid(i + 6, end - i - 6)));
            }
        }
        return names;
    }

    QString Joined() const
    {
        QString text;
        for (const Piece& p : FPieces)
            text += p.Text;
        return text;
    }

private:
    static void AppendLiteral(std::vector<Piece>& pieces, Piece piece)
    {
        if (piece.Inserted) {
            pieces.push_back(std::move(piece));
            return;
        }
        if (piece.Text.isEmpty())
            return;
        if (!pieces.empty() && !pieces.back().Inserted)
            pieces.back().Text += piece.Text;
        else
            pieces.push_back(std::move(piece));
    }

    std::vector<Piece> FPieces;
};

// The EXIF and GPS tags the metadata library knows, as macro names, in table order. Read once:
// the tables are fixed for the life of the program.
struct KnownTag {
    QString Name; // "EXIF_Date Time Original"
    QString Key;  // the folded description, "date time original"
};

const std::vector<KnownTag>& KnownTags()
{
    static const std::vector<KnownTag> tags = [] {
        std::vector<KnownTag> list;
        const QStringList names =
            TkxPictureMetadata::ExifTagNames() + TkxPictureMetadata::GpsTagNames();
        list.reserve(std::size_t(names.size()));
        for (const QString& name : names) {
            const QString description = SplitTagName(name);
            list.push_back({QStringLiteral("EXIF_") + description, Folded(description)});
        }
        return list;
    }();
    return tags;
}

QString FileNamePart(const QString& path)
{
    qsizetype cut = -1;
    for (const QChar separator : {u'\\', u'/', u':'})
        cut = std::max(cut, path.lastIndexOf(separator));
    return path.mid(cut + 1);
}

QString WholeNumber(float value)
{
    return QString::number(static_cast<long long>(std::trunc(double(value))));
}

} // namespace

QString ReplaceMacro(const QString& text, const QString& name, const QString& value)
{
    const std::vector<qsizetype> found = FindMacro(text, name);
    if (found.empty())
        return text;
    QString result;
    result.reserve(text.size() + qsizetype(found.size()) * (value.size() - name.size() - 2));
    qsizetype from = 0;
    for (const qsizetype at : found) {
        result += QStringView(text).mid(from, at - from);
        result += value;
        from = at + name.size() + 2;
    }
    result += QStringView(text).mid(from);
    return result;
}

QString ExpandMacros(const QString& text, const TkxPictureInfo& entry)
{
    if (!text.contains(u'%'))
        return text;
    MacroText t(text);

    t.Replace(u"filename", FileNamePart(entry.FileName));
    if (t.Contains(u"shortdate"))
        t.Replace(u"shortdate", QLocale().toString(entry.FileDate.date(), QLocale::ShortFormat));
    if (t.Contains(u"longdate"))
        t.Replace(u"longdate", QLocale().toString(entry.FileDate.date(), QLocale::LongFormat));
    if (t.Contains(u"imagesize") || t.Contains(u"imagewidth") || t.Contains(u"imageheight")) {
        // Asked of the file each time: the picture may have changed on disk since it was added.
        const TkxPoint size = CreateDefaultFilter()->GetImageSize(entry.FileName).ValueOr({});
        const QString width = WholeNumber(size.X), height = WholeNumber(size.Y);
        t.Replace(u"imagesize", width + u'x' + height);
        t.Replace(u"imagewidth", width);
        t.Replace(u"imageheight", height);
    }

    // Tag macros are rare; a text without one skips the hundreds of names below at once.
    if (!t.ContainsText(u"%EXIF_"))
        return t.Joined();

    for (const QString& line : entry.TagLines) {
        const qsizetype eq = line.indexOf(u'=');
        const QString description = eq < 0 ? line : line.left(eq);
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        t.Replace(QString(QStringLiteral("EXIF_") + description), value);
    }

    // Only the names that occur are replaced, in table order as a replacement of each would go;
    // removing one may join the text around it into another, so the occurring names are read
    // again after each removal.
    QSet<QString> candidates = t.ExifCandidates();
    if (candidates.isEmpty())
        return t.Joined();
    for (const KnownTag& tag : KnownTags()) {
        if (!candidates.contains(tag.Key))
            continue;
        if (t.Replace(tag.Name, QString()))
            candidates = t.ExifCandidates();
    }
    return t.Joined();
}

QString SplitTagName(const QString& name)
{
    return TkxPictureMetadata::DescriptionOf(name);
}

const QStringList& MacroPickerEntries()
{
    // The names are keys (MacroForPickerEntry) and, translated, the picker's captions.
    static const QStringList entries{
        QStringLiteral("\u00A9"),
        QStringLiteral("\u00AE"),
        QString::fromLatin1(QT_TRANSLATE_NOOP("Macros", "File Name")),
        QString::fromLatin1(QT_TRANSLATE_NOOP("Macros", "Short Date")),
        QString::fromLatin1(QT_TRANSLATE_NOOP("Macros", "Long Date")),
        QString::fromLatin1(QT_TRANSLATE_NOOP("Macros", "Image Size")),
        QString::fromLatin1(QT_TRANSLATE_NOOP("Macros", "Image Width")),
        QString::fromLatin1(QT_TRANSLATE_NOOP("Macros", "Image Height")),
        QString::fromLatin1(QT_TRANSLATE_NOOP("Macros", "EXIF or IPTC Tag")),
    };
    return entries;
}

QString MacroPickerCaption(const QString& entry)
{
    // A text the catalogue does not hold (the signs) comes back as it is.
    return QCoreApplication::translate("Macros", entry.toUtf8().constData());
}

QString MacroForPickerEntry(const QString& entry)
{
    static const QHash<QString, QString> macros{
        {QStringLiteral("\u00A9"), QStringLiteral("\u00A9")},
        {QStringLiteral("\u00AE"), QStringLiteral("\u00AE")},
        {QStringLiteral("File Name"), QStringLiteral("%filename%")},
        {QStringLiteral("Short Date"), QStringLiteral("%shortdate%")},
        {QStringLiteral("Long Date"), QStringLiteral("%longdate%")},
        {QStringLiteral("Image Size"), QStringLiteral("%imagesize%")},
        {QStringLiteral("Image Width"), QStringLiteral("%imagewidth%")},
        {QStringLiteral("Image Height"), QStringLiteral("%imageheight%")},
    };
    return macros.value(entry);
}
