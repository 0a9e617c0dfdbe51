#include "status.h"

#include <QByteArray>

#include <gtest/gtest.h>

// Each accessor answers for its own kind only: a caller that shows Reason() after a success, or
// Warning() after a failure, must see nothing rather than the other kind's text.
TEST(Status, EachKindAnswersOnlyForItself)
{
    const QString reason =
        QStringLiteral("a.jpg: cannot open the file (No such file or directory)");
    const QString warning = QStringLiteral("a.jpg: the picture may be damaged (cut short)");
    const struct {
        const char* Name;
        TkxStatus Status;
        bool Ok;
        QString Reason;
        QString Warning;
    } rows[] = {
        {"done", TkxStatus::Done(), true, {}, {}},
        {"done with a warning", TkxStatus::Done(warning), true, {}, warning},
        {"failed", TkxStatus::Failed(reason), false, reason, {}},
        // A failure without words is still a failure: the texts never decide.
        {"failed without a reason", TkxStatus::Failed({}), false, {}, {}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.Status.Ok(), row.Ok) << row.Name;
        EXPECT_EQ(bool(row.Status), row.Ok) << row.Name;
        EXPECT_EQ(row.Status.Reason(), row.Reason) << row.Name;
        EXPECT_EQ(row.Status.Warning(), row.Warning) << row.Name;
        EXPECT_EQ(row.Status.Message(), row.Ok ? row.Warning : row.Reason) << row.Name;
    }
}

// A result carries its value exactly when it was done; a failure converts from a status and
// hands on its reason unchanged.
TEST(Status, ResultCarriesItsValueOnlyWhenDone)
{
    const TkxResult<QByteArray> done(QByteArray("bytes"), QStringLiteral("profile left out"));
    ASSERT_TRUE(done.Ok());
    EXPECT_EQ(done.Value(), QByteArray("bytes"));
    EXPECT_EQ(done.Warning(), QStringLiteral("profile left out"));
    EXPECT_TRUE(done.Reason().isEmpty());

    const auto failed = []() -> TkxResult<QByteArray> {
        return TkxStatus::Failed(QStringLiteral("a.png: the disk is full"));
    }();
    EXPECT_FALSE(failed.Ok());
    EXPECT_FALSE(failed.Status().Ok());
    EXPECT_EQ(failed.Reason(), QStringLiteral("a.png: the disk is full"));
    EXPECT_EQ(failed.ValueOr(QByteArray("none")), QByteArray("none"));
}
