#include "screenshot_tour.h"

#include "chain_panel.h"
#include "generation_panel.h"
#include "main_window.h"
#include "watermarks.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QThread>

#include <cstdio>

namespace {

// Lets renders, thumbnails and animations finish: at least ms, and until no job runs.
void Settle(TfrmWatermark& window, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms || window.Processor().JobRunning()) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
        if (clock.elapsed() > 60000)
            break; // a render that never ends must not hold the script forever
    }
}

bool Shoot(TfrmWatermark& window, const QDir& folder, const QString& name)
{
    const QString path = folder.filePath(name);
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "screenshot tour: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int RunScreenshotTour(TfrmWatermark& window, const QString& folder, const QStringList& pictures)
{
    QDir out(folder);
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "screenshot tour: cannot create %s\n", qPrintable(folder));
        return 1;
    }
    bool ok = true;
    window.resize(1180, 740);
    window.show();
    Settle(window, 500);
    ok &= Shoot(window, out, QStringLiteral("00-start.png"));

    window.AddPaths(pictures);
    Settle(window, 1500);
    ok &= Shoot(window, out, QStringLiteral("01-pictures.png"));

    // Shadow is the sixth style of the chain.
    TkxProcessor& processor = window.Processor();
    if (processor.Styles().size() > 5)
        processor.Styles()[5]->SetActive(true);
    window.ChainPanel()->RefreshAll();
    // Show its panel, further down the chain.
    for (QCheckBox* eye : window.ChainPanel()->findChildren<QCheckBox*>()) {
        if (!eye->text().startsWith(QStringLiteral("Shadow")))
            continue;
        for (QWidget* up = eye->parentWidget(); up; up = up->parentWidget()) {
            if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
                scroll->ensureWidgetVisible(eye, 0, 160);
                break;
            }
        }
    }
    Settle(window, 800);
    ok &= Shoot(window, out, QStringLiteral("02-shadow.png"));

    auto text = std::make_unique<TkxTextWatermark>();
    text->SetText(QStringLiteral("© %filename%"));
    text->SetAlign(8); // bottom right
    text->SetSize(40);
    processor.AddWatermark(std::move(text));
    window.ChainPanel()->RefreshAll();
    window.ChainPanel()->SelectTab(1);
    Settle(window, 800);
    ok &= Shoot(window, out, QStringLiteral("03-watermark.png"));

    window.GenerateClick();
    Settle(window, 600);
    ok &= Shoot(window, out, QStringLiteral("04-generate.png"));
    window.GenerationPanel()->Close();
    Settle(window, 400);

    window.AboutClick();
    Settle(window, 500);
    ok &= Shoot(window, out, QStringLiteral("05-about.png"));
    window.OkAboutClick();
    Settle(window, 300);
    return ok ? 0 : 1;
}
