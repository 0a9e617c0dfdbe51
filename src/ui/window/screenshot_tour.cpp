#include "screenshot_tour.h"

#include "brush_dialog.h"
#include "chain_panel.h"
#include "crop_window.h"
#include "data_folders.h"
#include "generation_panel.h"
#include "info_dialog.h"
#include "main_window.h"
#include "picture_editor.h"
#include "picture_set.h"
#include "preview_view.h"
#include "style_items.h"
#include "watermarks.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The tour's steps, each run from the event loop once the window has settled after the one
// before: at least the time the step asked for (animations, thumbnails), and until no render
// runs and no picture is still being added. The tour keeps itself alive through its timers.
class Tour : public std::enable_shared_from_this<Tour> {
public:
    explicit Tour(TkxMainWindow& window)
        : FWindow(window)
    {
    }

    // A step does its part and answers the least time to wait before the next, in ms.
    void Then(std::function<int()> step) { FSteps.push_back(std::move(step)); }
    void Start() { Wait(0); }

    bool Ok = true;

private:
    void Wait(int ms)
    {
        FWaited.start();
        QTimer::singleShot(ms, &FWindow, [self = shared_from_this()] { self->WhenIdle(); });
    }

    void WhenIdle()
    {
        const bool busy = FWindow.Processor().JobRunning() || FWindow.Pictures().Adding();
        // A render that never ends must not hold the script forever.
        if (busy && FWaited.elapsed() < 60000) {
            QTimer::singleShot(50, &FWindow, [self = shared_from_this()] { self->WhenIdle(); });
            return;
        }
        if (FNext == FSteps.size()) {
            QCoreApplication::exit(Ok ? 0 : 1);
            return;
        }
        Wait(FSteps[FNext++]());
    }

    TkxMainWindow& FWindow;
    std::vector<std::function<int()>> FSteps;
    std::size_t FNext = 0;
    QElapsedTimer FWaited;
};

bool Shoot(TkxMainWindow& window, const QDir& folder, const QString& name)
{
    const QString path = folder.filePath(name);
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "screenshot tour: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// A dialog shown beside the window and settled, grabbed, then closed without a change.
bool ShootDialog(QDialog& dialog, const QDir& folder, const QString& name)
{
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
void ShowStylePanel(TkxMainWindow& window, const QString& caption)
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

// Resize, the second style of the chain, scaling each picture to a long edge of 1024 pixels,
// never enlarging; the panel shows what the picture shown becomes.
void ShowResize(TkxMainWindow& window)
{
    TkxLook& look = window.Look();
    if (auto* resize = dynamic_cast<TkxResizeItem*>(look.Styles()[1].get())) {
        resize->SetMode(TkxResizeMode::LongEdge);
        resize->SetLimit(TkxResizeLimit::OnlyShrink);
        resize->SetWidth(1024);
        resize->SetActive(true);
    }
    window.ChainPanel()->RefreshAll();
    ShowStylePanel(window, look.Styles()[1]->Caption());
}

// Shadow alone: the sixth style of the chain; its sizes follow the picture, as the look the
// README shows has them.
void ShowShadow(TkxMainWindow& window)
{
    TkxLook& look = window.Look();
    look.Styles()[1]->SetActive(false);
    if (auto* shadow = look.Styles().size() > 5
                           ? dynamic_cast<TkxShadowItem*>(look.Styles()[5].get())
                           : nullptr) {
        shadow->SetLengthUnits(TkxLengthUnit::Percent); // a setter: switching on renders
        shadow->SetActive(true);
    }
    window.ChainPanel()->RefreshAll();
    if (look.Styles().size() > 5)
        ShowStylePanel(window, look.Styles()[5]->Caption());
}

// The look the README shows: the picture scaled to a long edge of 1024 and shown whole, with a
// bevel and a shadow that can be seen at that size, and a label sized to the picture: 5 % of its
// short edge, as large on every picture, as the shadow is.
void ShowReadmeLook(TkxMainWindow& window)
{
    TkxLook& look = window.Look();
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
}

// The main window's own steps: the pictures, two styles, a watermark, the crop window, the
// generation panel and the About box.
void AddWindowSteps(Tour& tour, TkxMainWindow& window, const QDir& out, const QStringList& pictures)
{
    Tour* t = &tour; // the steps run while the tour lives
    tour.Then([&window] {
        window.resize(1180, 740);
        window.show();
        return 500;
    });
    tour.Then([t, &window, out, pictures] {
        t->Ok &= Shoot(window, out, QStringLiteral("00-start.png"));
        window.AddPaths(pictures);
        return 1500;
    });
    tour.Then([t, &window, out] {
        t->Ok &= Shoot(window, out, QStringLiteral("01-pictures.png"));
        ShowResize(window);
        return 800;
    });
    tour.Then([t, &window, out] {
        t->Ok &= Shoot(window, out, QStringLiteral("02-resize.png"));
        ShowShadow(window);
        return 800;
    });
    tour.Then([t, &window, out] {
        t->Ok &= Shoot(window, out, QStringLiteral("02-shadow.png"));
        ShowReadmeLook(window);
        return 800;
    });
    tour.Then([t, &window, out] {
        t->Ok &= Shoot(window, out, QStringLiteral("03-watermark.png"));
        // The crop window over the first picture, beside the main window.
        emit window.Preview()->CropClicked();
        return 800;
    });
    tour.Then([t, &window, out] {
        if (TkxCropWindow* crop = window.CropWindow(); crop && crop->isVisible()) {
            const QString path = out.filePath(QStringLiteral("03-crop-window.png"));
            if (crop->grab().save(path))
                std::printf("%s\n", qPrintable(path));
            else
                t->Ok = false;
            emit window.Preview()->CropClicked();
            return 300;
        }
        return 0;
    });
    tour.Then([&window] {
        window.GenerateClick();
        return 600;
    });
    tour.Then([t, &window, out] {
        t->Ok &= Shoot(window, out, QStringLiteral("04-generate.png"));
        window.GenerationPanel()->Close();
        return 400;
    });
    tour.Then([&window] {
        window.AboutClick();
        return 500;
    });
    tour.Then([t, &window, out] {
        t->Ok &= Shoot(window, out, QStringLiteral("05-about.png"));
        window.OkAboutClick();
        return 300;
    });
}

// The three dialogs, as their buttons open them, each shown, settled, grabbed and closed. The
// example pictures carry no tags: the information dialog shows the picture named by
// STAMPORA_TOUR_INFO_PICTURE when set.
void AddDialogSteps(Tour& tour, TkxMainWindow& window, const QDir& out)
{
    Tour* t = &tour;
    auto dialog = std::make_shared<std::unique_ptr<QDialog>>();
    auto tagged = std::make_shared<std::unique_ptr<TkxPictureEntry>>();
    tour.Then([&window, dialog, tagged] {
        const QString infoPicture = qEnvironmentVariable("STAMPORA_TOUR_INFO_PICTURE");
        if (!infoPicture.isEmpty())
            *tagged = std::make_unique<TkxPictureEntry>(infoPicture);
        TkxPictureEntry* entry = *tagged ? tagged->get() : window.Processor().Selected();
        if (!entry)
            return 0;
        auto info = std::make_unique<TkxInfoDialog>(&window);
        info->FillInfoDialog(*entry);
        info->show();
        *dialog = std::move(info);
        return 700;
    });
    tour.Then([t, &window, out, dialog] {
        if (*dialog)
            t->Ok &= ShootDialog(**dialog, out, QStringLiteral("06-info-dialog.png"));
        auto editor = std::make_unique<TkxPictureEditor>(&window);
        const QDir ready(DataFolder(QStringLiteral("imgs")));
        const QStringList made =
            ready.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
        if (!made.isEmpty())
            editor->ChooseReadyMade(ready.filePath(made.first()));
        editor->show();
        *dialog = std::move(editor);
        return 700;
    });
    auto gradient = std::make_shared<TkxBrush>(kxBrushGradient);
    tour.Then([t, &window, out, dialog, gradient] {
        t->Ok &= ShootDialog(**dialog, out, QStringLiteral("07-picture-editor.png"));
        auto designer = std::make_unique<TkxBrushDesigner>(&window);
        designer->SetShowStyles(kxKindSolid | kxKindGradient | kxKindBitmap);
        designer->SetEditedBrush(gradient.get());
        designer->show();
        *dialog = std::move(designer);
        return 700;
    });
    tour.Then([t, out, dialog] {
        t->Ok &= ShootDialog(**dialog, out, QStringLiteral("08-brush-designer.png"));
        dialog->reset();
        return 0;
    });
}

} // namespace

void StartScreenshotTour(TkxMainWindow& window, const QString& folder, const QStringList& pictures)
{
    const QDir out(folder);
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "screenshot tour: cannot create %s\n", qPrintable(folder));
        QTimer::singleShot(0, [] { QCoreApplication::exit(1); });
        return;
    }
    auto tour = std::make_shared<Tour>(window);
    AddWindowSteps(*tour, window, out, pictures);
    AddDialogSteps(*tour, window, out);
    tour->Start();
}
