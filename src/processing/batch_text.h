// What the batch's own files share for their messages: the context their texts are translated
// in, and the way a message names its file. Internal to the batch's files; no public header
// includes it.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>

namespace {

// Context of the batch's texts in the translations.
struct BatchText {
    Q_DECLARE_TR_FUNCTIONS(Batch)
};

inline QString Named(const QString& path, const QString& reason)
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
}

} // namespace
