// How long the window stops answering while a large folder is added: the longest gap between
// the ticks of a 1 ms timer from the moment "Folder..." adds 2000 pictures until every row is
// there.
//   window_bench FOLDER
#include "main_window.h"
#include "picture_list.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_bench FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int expected = int(QDir(folder).entryList(QDir::Files).size());
    TkxWindowOptions options;
    options.Animations = false;
    options.SettingsFile = QDir::temp().filePath(QStringLiteral("window_bench.ini"));
    TkxMainWindow window(options);
    window.show();

    QElapsedTimer clock, total;
    qint64 last = 0, longest = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
        if (window.PictureList()->Count() >= expected) {
            std::printf("%d rows in %lld ms; longest event-loop gap %lld ms\n",
                        window.PictureList()->Count(), static_cast<long long>(total.elapsed()),
                        static_cast<long long>(longest));
            app.quit();
        }
    });
    QTimer::singleShot(200, [&] {
        clock.start();
        total.start();
        tick.start();
        window.AddPaths({folder});
    });
    return app.exec();
}
