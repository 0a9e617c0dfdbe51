// The built stampora-batch on hostile files, as a user runs it: what reaches the terminal is
// the program's own report, never the image libraries' complaints, and a server bounds the
// pictures it accepts.
#include "test_support.h"

#include <QFile>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

struct ProgramRun {
    int Exit = -1;
    QString Err;
};

ProgramRun RunProgram(const QStringList& arguments)
{
    QProcess program;
    program.start(QStringLiteral(STAMPORA_BATCH_PROGRAM), arguments);
    ProgramRun run;
    if (!program.waitForFinished(120'000))
        return run;
    run.Exit = program.exitCode();
    run.Err = QString::fromLocal8Bit(program.readAllStandardError());
    return run;
}

QString CutCopy(const TempFolder& tmp, const QString& fixture, qsizetype length)
{
    QFile in(TestData(fixture));
    QFile out(tmp.Path(QStringLiteral("cut_") + fixture));
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return {};
    out.write(in.read(length));
    return out.fileName();
}

} // namespace

TEST(BatchProgram, ReportsDamagedPicturesWithoutTheLibrariesChatter)
{
    TempFolder tmp;
    // Each of these made libpng or libtiff print on their own: a PNG cut in its data, one cut in
    // its header, and a TIFF cut before its directory.
    const QStringList inputs = {CutCopy(tmp, "png_rgba_toucan.png", 14000),
                                CutCopy(tmp, "png_palette_toucan.png", 7000),
                                CutCopy(tmp, "tiff_hopper.tif", 30000)};
    const ProgramRun run = RunProgram(QStringList{"--quiet", "-o", tmp.Path("out")} << inputs);
    EXPECT_EQ(run.Exit, 1);
    for (const QString& line : run.Err.split(u'\n', Qt::SkipEmptyParts))
        EXPECT_TRUE(line.startsWith(QLatin1String("stampora-batch: "))) << line.toStdString();
    for (const QString& input : inputs)
        EXPECT_TRUE(run.Err.contains(input)) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(QLatin1String("1 written, 2 failed"))) << run.Err.toStdString();
}

TEST(BatchProgram, MaxMegapixelsBoundsThePicturesAccepted)
{
    TempFolder tmp;
    QImage picture(2000, 1000, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(tmp.Path("two_megapixels.png")));
    const ProgramRun refused = RunProgram(
        {"--max-megapixels", "1", "-o", tmp.Path("out"), tmp.Path("two_megapixels.png")});
    EXPECT_EQ(refused.Exit, 1);
    EXPECT_TRUE(refused.Err.contains(
        QStringLiteral("too large (2000 × 1000 pixels; the limit is 1 megapixels)")))
        << refused.Err.toStdString();
    EXPECT_EQ(
        RunProgram({"--max-megapixels", "2", "-o", tmp.Path("out"), tmp.Path("two_megapixels.png")})
            .Exit,
        0);
}
