// The console filter under the batch: what image libraries print on their own is dropped, every
// other line passes whole, whatever number of threads writes at once.
#include "codec_console.h"
#include "test_support.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// Two workers decoding damaged pictures once made the filter's pending text a shared string
// appended to from both threads at once: lines came out torn, or the run crashed.
TEST(ChatterFilter, ManyThreadsWriteWholeLinesAndOnlyTheChatterIsDropped)
{
    TempFolder tmp;
    const QString path = tmp.Path("console.txt");
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    constexpr int kThreads = 8, kLines = 8000, kPadding = 1000;
    {
        stampora::ChatterFilter filter(fd);
        std::vector<std::thread> writers;
        for (int t = 0; t < kThreads; ++t) {
            writers.emplace_back([&filter, t] {
                for (int i = 0; i < kLines; ++i) {
                    // Long enough that appending and scanning take a while.
                    const std::string line = "worker " + std::to_string(t) + " line " +
                                             std::to_string(i) + std::string(kPadding, '.') + "\n";
                    filter.Write(line.data(), line.size());
                    static const std::string chatter = "libpng warning: iCCP: known incorrect\n";
                    filter.Write(chatter.data(), chatter.size());
                }
            });
        }
        for (std::thread& w : writers)
            w.join();
    }
    ::close(fd);

    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = written.readAll().split('\n');
    ASSERT_EQ(lines.size(), kThreads * kLines + 1); // and the empty rest after the last break
    std::vector<int> next(kThreads, 0);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        int t = -1, n = -1;
        ASSERT_EQ(std::sscanf(lines[i].constData(), "worker %d line %d", &t, &n), 2)
            << lines[i].constData();
        ASSERT_TRUE(t >= 0 && t < kThreads);
        EXPECT_EQ(n, next[std::size_t(t)]++) << "each worker's lines whole and in order";
        EXPECT_EQ(lines[i], QByteArray("worker ") + QByteArray::number(t) + " line " +
                                QByteArray::number(n) + QByteArray(kPadding, '.'));
    }
}
