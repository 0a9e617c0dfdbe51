#include "screenshot_tour.h"

#include "bitmap_editor.h"
#include "brush_dialog.h"
#include "chain_panel.h"
#include "crop_window.h"
#include "data_folders.h"
#include "generation_panel.h"
#include "info_dialog.h"
#include "main_window.h"
#include "picture_set.h"
#include "preview_view.h"
#include "style_items.h"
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
    while (clock.elapsed() < ms || window.Processor().JobRunning() || window.Pictures().Adding()) {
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

// A dialog shown beside the window, settled and grabbed, then closed without a change.
bool ShootDialog(TfrmWatermark& window, QDialog& dialog, const QDir& folder, const QString& name)
{
    dialog.show();
    Settle(window, 700);
    const QString path = folder.filePath(name);
    const bool ok = dialog.grab().save(path);
    if (ok)
        std::printf("%s\n", qPrintable(path));
    else
        std::fprintf(stderr, "screenshot tour: cannot write %s\n", qPrintable(path));
    dialog.reject();
    return ok;
}

// Scrolls the chain to the panel of the style whose caption starts with caption (the style's
// Caption(), as the chain shows it, in whatever language).
void ShowStylePanel(TfrmWatermark& window, const QString& caption)
{
    for (QCheckBox* eye : window.ChainPanel()->findChildren<QCheckBox*>()) {
        if (!eye->text().startsWith(caption))
            continue;
        for (QWidget* up = eye->parentWidget(); up; up = up->parentWidget()) {
            if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
                // The whole card: its header and its settings.
                scroll->ensureWidgetVisible(eye->parentWidget(), 0, 8);
                return;
            }
        }
    }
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

    // Resize, the second style of the chain, scaling each picture to a long edge of 1024
    // pixels, never enlarging; the panel shows what the picture shown becomes.
    TkxLook& look = window.Look();
    if (auto* resize = dynamic_cast<TkxResizeItem*>(look.Styles()[1].get())) {
        resize->SetMode(TkxResizeMode::LongEdge);
        resize->SetLimit(TkxResizeLimit::OnlyShrink);
        resize->SetWidth(1024);
        resize->SetActive(true);
    }
    window.ChainPanel()->RefreshAll();
    ShowStylePanel(window, look.Styles()[1]->Caption());
    Settle(window, 800);
    ok &= Shoot(window, out, QStringLiteral("02-resize.png"));
    look.Styles()[1]->SetActive(false);

    // Shadow is the sixth style of the chain; its sizes follow the picture, as the look the
    // README shows has them.
    if (auto* shadow = look.Styles().size() > 5
                           ? dynamic_cast<TkxShadowItem*>(look.Styles()[5].get())
                           : nullptr) {
        shadow->SetLengthUnits(TkxLengthUnit::Percent); // a setter: switching on renders
        shadow->SetActive(true);
    }
    window.ChainPanel()->RefreshAll();
    if (look.Styles().size() > 5)
        ShowStylePanel(window, look.Styles()[5]->Caption());
    Settle(window, 800);
    ok &= Shoot(window, out, QStringLiteral("02-shadow.png"));

    // The look the README shows: the picture scaled to a long edge of 1024 and shown whole,
    // with a bevel and a shadow that can be seen at that size, and a label sized to the
    // picture: 5 % of its short edge, as large on every picture, as the shadow is.
    look.Styles()[1]->SetActive(true);
    if (auto* shadow = dynamic_cast<TkxShadowItem*>(look.Styles()[5].get())) {
        shadow->SetDistance(2);
        shadow->SetSoftness(1.5f);
    }
    look.Styles()[4]->SetActive(true); // Bevel
    window.Preview()->FitOnNextLayout();
    window.Preview()->Fit();
    auto text = std::make_unique<TkxTextWatermark>();
    text->SetText(QStringLiteral("© %filename%"));
    text->SetAlign(8); // bottom right
    text->SetSizeUnit(TkxLengthUnit::Percent);
    text->SetSize(5);
    look.AddWatermark(std::move(text));
    window.ChainPanel()->RefreshAll();
    window.ChainPanel()->SelectTab(1);
    Settle(window, 800);
    ok &= Shoot(window, out, QStringLiteral("03-watermark.png"));

    // The crop window over the first picture, beside the main window.
    emit window.Preview()->CropClicked();
    Settle(window, 800);
    if (TfrmCrop* crop = window.CropWindow(); crop && crop->isVisible()) {
        const QString path = out.filePath(QStringLiteral("03-crop-window.png"));
        if (crop->grab().save(path))
            std::printf("%s\n", qPrintable(path));
        else
            ok = false;
        emit window.Preview()->CropClicked();
        Settle(window, 300);
    }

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

    // The three dialogs, as their buttons open them. The example pictures carry no tags: the
    // information dialog shows the picture named by STAMPORA_TOUR_INFO_PICTURE when set.
    const QString infoPicture = qEnvironmentVariable("STAMPORA_TOUR_INFO_PICTURE");
    std::unique_ptr<TkxWatermarkItem> tagged;
    if (!infoPicture.isEmpty())
        tagged = std::make_unique<TkxWatermarkItem>(infoPicture);
    if (TkxWatermarkItem* entry = tagged ? tagged.get() : window.Processor().Selected()) {
        TfrmInfo info(&window);
        info.FillInfoDialog(*entry);
        ok &= ShootDialog(window, info, out, QStringLiteral("06-info-dialog.png"));
    }
    {
        TwaterBitmapEditor editor(&window);
        const QDir ready(DataFolder(QStringLiteral("imgs")));
        const QStringList made =
            ready.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
        if (!made.isEmpty())
            editor.ChooseReadyMade(ready.filePath(made.first()));
        ok &= ShootDialog(window, editor, out, QStringLiteral("07-picture-editor.png"));
    }
    {
        TkxBrush gradient(kxBrushGradient);
        TwaterBrushDesign designer(&window);
        designer.SetShowStyles(kxKindSolid | kxKindGradient | kxKindBitmap);
        designer.SetEditedBrush(&gradient);
        ok &= ShootDialog(window, designer, out, QStringLiteral("08-brush-designer.png"));
    }
    return ok ? 0 : 1;
}
