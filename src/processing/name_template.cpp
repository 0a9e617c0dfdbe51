/*
 * Turns a user's name template into the base of an output file name. Walk splits the text into
 * literal parts and brace fields and hands each to a callback. CheckNameTemplate uses it to report
 * the first problem, NameTemplateReadsPicture to see whether any field needs the file's metadata
 * or size, and ExpandNameTemplate to build the name. Literals go in as typed, while each field's
 * value passes through SafeNameText first.
 */
#include "name_template.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSize>

#include <optional>

namespace {

// Context of this file's texts in the translations.
struct NameTemplateText {
    Q_DECLARE_TR_FUNCTIONS(NameTemplate)
};

// The most UTF-16 units one field value keeps once SafeNameText has made it safe.
constexpr qsizetype kMaxValueLength = 64;

// One "{...}" of a template: its kind and what follows the kind's ":".
struct Field {
    QString Kind;
    QString Argument;
    bool HasArgument = false;
};

// Only the first ":" splits, so "exif:DateTimeOriginal:yyyy" gives Kind "exif" and Argument
// "DateTimeOriginal:yyyy"; "{n:}" has HasArgument set with an empty Argument, which CheckField
// tells apart from "{n}".
Field SplitField(const QString& inside)
{
    Field field;
    const qsizetype colon = inside.indexOf(u':');
    field.Kind = colon < 0 ? inside : inside.left(colon);
    if (colon >= 0) {
        field.HasArgument = true;
        field.Argument = inside.mid(colon + 1);
    }
    return field;
}

// Why a field cannot be expanded; empty when it can.
QString CheckField(const Field& f)
{
    // The field as typed, rebuilt for the messages below.
    const QString shown =
        QStringLiteral("{%1}").arg(f.HasArgument ? f.Kind + u':' + f.Argument : f.Kind);
    if (f.Kind == QLatin1String("name") || f.Kind == QLatin1String("folder") ||
        f.Kind == QLatin1String("width") || f.Kind == QLatin1String("height")) {
        return f.HasArgument ? NameTemplateText::tr("%1 takes no argument").arg(shown) : QString();
    }
    if (f.Kind == QLatin1String("n")) {
        if (!f.HasArgument)
            return {};
        // An empty or non-numeric width fails toInt, so "{n:}", "{n:x}", "{n:0}" and "{n:10}" are
        // all refused.
        bool ok = false;
        const int width = f.Argument.toInt(&ok);
        return ok && width >= 1 && width <= 9
                   ? QString()
                   : NameTemplateText::tr("%1: the width is a number from 1 to 9").arg(shown);
    }
    if (f.Kind == QLatin1String("date"))
        return f.HasArgument && f.Argument.isEmpty()
                   ? NameTemplateText::tr("%1: the date pattern is empty").arg(shown)
                   : QString();
    if (f.Kind == QLatin1String("exif")) {
        // The tag is the argument up to its own first ":", so "{exif}" and "{exif::yyyy}" both
        // name no tag.
        const QString tag = f.Argument.section(u':', 0, 0);
        return tag.isEmpty() ? NameTemplateText::tr("%1 names no tag").arg(shown) : QString();
    }
    return NameTemplateText::tr("unknown field %1 (known: {name}, {folder}, {n}, {date}, "
                                "{exif:Tag}, {width}, {height})")
        .arg(shown);
}

// Calls visit(literal) and visit(field) in order; false at a "{" that is not closed.
template <class Literal, class Visit> bool Walk(const QString& text, Literal literal, Visit visit)
{
    // A field ends at the first "}" after its "{", so "{a{b}" is one field of kind "a{b". Two
    // adjacent fields pass an empty literal between them. At an unclosed "{", the literal before
    // it is still visited but nothing after it.
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype open = text.indexOf(u'{', at);
        if (open < 0) {
            literal(text.mid(at));
            return true;
        }
        literal(text.mid(at, open - at));
        const qsizetype close = text.indexOf(u'}', open + 1);
        if (close < 0)
            return false;
        visit(SplitField(text.mid(open + 1, close - open - 1)));
        at = close + 1;
    }
    return true;
}

// An invalid time gives an empty value rather than text from an invalid date.
QString DateValue(const QDateTime& when, const QString& pattern)
{
    return when.isValid() ? QLocale().toString(when, pattern) : QString();
}

} // namespace

QString SafeNameText(const QString& value)
{
    QString safe;
    safe.reserve(value.size());
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        // Separators and the characters other systems refuse in names (the outputs often go to
        // shared drives); control characters.
        const bool bad = u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || u == u'/' ||
                         u == u'\\' || u == u':' || u == u'*' || u == u'?' || u == u'"' ||
                         u == u'<' || u == u'>' || u == u'|' || c.category() == QChar::Other_Format;
        safe += bad ? QChar(u'_') : c;
    }
    // Each pass replaces non-overlapping pairs, so "..." becomes "_." and "...." becomes "__".
    while (safe.contains(QStringLiteral("..")))
        safe.replace(QStringLiteral(".."), QStringLiteral("_"));
    if (safe.size() > kMaxValueLength) {
        qsizetype cut = kMaxValueLength;
        // Cutting at 64 would strand a high surrogate there, so the cut moves to 63 and keeps the
        // pair whole or drops it whole.
        if (safe.at(cut - 1).isHighSurrogate())
            --cut;
        safe.truncate(cut);
    }
    return safe;
}

QString CheckNameTemplate(const QString& text)
{
    if (text.trimmed().isEmpty())
        return NameTemplateText::tr("the name template is empty");
    // Checked on the raw text, so a "/" inside a field argument is refused too, as in
    // "{date:yyyy/MM}".
    if (text.contains(u'/'))
        return NameTemplateText::tr("a name template makes a file name: it cannot hold \"/\"");
    QString problem;
    // Only the first problem found in order is kept, whether it is a stray "}" in a literal or a
    // bad field.
    const bool closed = Walk(
        text,
        [&](const QString& literal) {
            if (problem.isEmpty() && literal.contains(u'}'))
                problem = NameTemplateText::tr("a \"}\" without its \"{\"");
        },
        [&](const Field& field) {
            if (problem.isEmpty())
                problem = CheckField(field);
        });
    if (!closed && problem.isEmpty())
        problem = NameTemplateText::tr("a \"{\" is not closed");
    return problem;
}

bool NameTemplateReadsPicture(const QString& text)
{
    bool reads = false;
    // The result of Walk is ignored: fields before an unclosed "{" still count.
    Walk(
        text, [](const QString&) {},
        [&](const Field& f) {
            reads |= f.Kind == QLatin1String("exif") || f.Kind == QLatin1String("width") ||
                     f.Kind == QLatin1String("height");
        });
    return reads;
}

QString ExpandNameTemplate(const QString& text, const TkxNameSource& source)
{
    const QFileInfo file(source.File);
    std::optional<QSize> size;
    // The size is read at most once per expansion, even for "{width}x{height}"; without a Size
    // function it is QSize(), whose width and height are -1.
    const auto pictureSize = [&] {
        if (!size)
            size = source.Size ? source.Size() : QSize();
        return *size;
    };
    QString name;
    Walk(
        text, [&](const QString& literal) { name += literal; },
        [&](const Field& f) {
            QString value;
            if (f.Kind == QLatin1String("name")) {
                const QString fileName = file.fileName();
                const qsizetype dot = fileName.lastIndexOf(u'.');
                // A name without a dot, or whose only dot leads (".profile"), is kept whole;
                // "a.b.jpg" gives "a.b".
                value = dot <= 0 ? fileName : fileName.left(dot);
            } else if (f.Kind == QLatin1String("folder")) {
                value = file.absoluteDir().dirName();
            } else if (f.Kind == QLatin1String("n")) {
                // For a checked template the width is 1 to 9; Position 7 with "{n:3}" gives "007".
                const int width = f.HasArgument ? f.Argument.toInt() : 1;
                value = QStringLiteral("%1").arg(source.Position, width, 10, QChar(u'0'));
            } else if (f.Kind == QLatin1String("date")) {
                value = DateValue(source.Modified ? source.Modified() : QDateTime(),
                                  f.HasArgument ? f.Argument : QStringLiteral("yyyy-MM-dd"));
            } else if (f.Kind == QLatin1String("exif")) {
                const QString tag = f.Argument.section(u':', 0, 0);
                // The pattern is everything after the tag, so it may hold colons itself:
                // "{exif:DateTimeOriginal:HH:mm}" gives pattern "HH:mm".
                const QString pattern = f.Argument.section(u':', 1);
                value = source.Exif ? source.Exif(tag) : QString();
                if (!pattern.isEmpty()) {
                    // EXIF writes dates as "2009:10:06 14:22:01".
                    const QDateTime when = QDateTime::fromString(
                        value.trimmed(), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
                    // A value that does not parse as an EXIF date is kept as read.
                    if (when.isValid())
                        value = DateValue(when, pattern);
                }
            } else if (f.Kind == QLatin1String("width")) {
                value = QString::number(pictureSize().width());
            } else if (f.Kind == QLatin1String("height")) {
                value = QString::number(pictureSize().height());
            } else {
                // An unknown field is echoed, but through SafeNameText below, so "{foo:bar}" comes
                // out as "{foo_bar}".
                value = u'{' + f.Kind + (f.HasArgument ? u':' + f.Argument : QString()) + u'}';
            }
            name += SafeNameText(value);
        });
    // The literal text is the user's; only a hidden name is mended there too.
    if (name.trimmed().isEmpty()) {
        // This fallback name skips SafeNameText; only the leading-dot rule below applies to it.
        const QString fileName = file.fileName();
        const qsizetype dot = fileName.lastIndexOf(u'.');
        name = dot <= 0 ? fileName : fileName.left(dot);
    }
    // This applies to the fallback name as well, so a source ".profile" yields "_profile".
    if (name.startsWith(u'.'))
        name[0] = u'_';
    return name;
}
