// The settings panel of every chain item: the eight styles and the two watermark kinds. A panel
// shows its item's settings in controls (src/toolkit) and writes a user's edit through the
// item's setters (which apply the control rules), then calls the item's Changed, which restarts
// the preview. Values set by the program (a loaded look) reach the controls through Refresh().
//
// Thread affinity: main thread.
#pragma once

#include "bitmap.h"
#include "brush.h"
#include "look_item.h"

#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

// The kinds of brush a colour setting offers in the brush designer.
enum TkxBrushKind { kxKindSolid = 1, kxKindGradient = 2, kxKindBitmap = 4 };
using TkxBrushKinds = int;

// What a panel needs from the window around it.
struct TkxPanelContext {
    // The size of the picture shown in the preview (its source, turned), for the Resize link;
    // (1, 1) before any picture was shown.
    std::function<TkxPoint()> SourceSize;
    // Opens the brush designer on brush offering kinds; true (brush changed) when confirmed.
    std::function<bool(QWidget* parent, TkxBrush& brush, TkxBrushKinds kinds)> EditBrush;
    // Opens the watermark picture editor on picture; the edited picture, or null when cancelled.
    std::function<std::shared_ptr<const TkxBitmap>(QWidget* parent,
                                                   std::shared_ptr<const TkxBitmap> picture)>
        EditPicture;
    // The "EXIF or IPTC Tag" entry of the macro picker: the chosen tag's description (the text
    // between "%EXIF_" and "%"), or empty when nothing was chosen or no picture is selected.
    std::function<QString(QWidget* parent)> PickTag;
    // The Resize panel calls this before the item's Changed: the preview goes back to 100 %.
    std::function<void()> ResetZoom;
    // The text watermark's font button: the chosen font, or nothing when cancelled. Unset, the
    // system font dialog asks.
    std::function<std::optional<QFont>(QWidget* parent, const QFont& initial)> PickFont;
};

class TkxSettingsPanel : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Shows the item's current values again (after a load, or the offset limits of a render).
    virtual void Refresh() = 0;
};

// The panel for item's kind (by ClassName), owned by parent. The panel keeps a reference to
// item: it must go before the item does.
TkxSettingsPanel* CreateSettingsPanel(TkxLookItem& item, const TkxPanelContext& context,
                                      QWidget* parent);

// The one road from a colour button to the brush designer: opens context.EditBrush on brush
// offering kinds. True, with brush replaced by the designed one, when the user confirmed; false
// (brush untouched) when cancelled or when no designer is available.
bool EditBrushSetting(const TkxPanelContext& context, QWidget* parent, TkxBrush& brush,
                      TkxBrushKinds kinds);
