// The chain area: the tabs "Styles" (the eight style rows, each a header with its eye check box
// captioned with the style's name above its settings panel, the panel enabled only while the eye
// is checked) and "Watermarks" (the buttons "Add Text" and "Add Image" above the watermark rows,
// each a header with its title and a close button), and the small "Clear" button at the top
// right (every style off, every watermark removed).
//
// The rows follow the processor's lists: a watermark added, removed or loaded there gets or
// loses its row when the processor reports the change (ItemsChanged). After a finished preview
// the watermark panels show the offset limits that render found.
//
// Thread affinity: main thread.
#pragma once

#include "processor.h"
#include "settings_panels.h"

#include <QWidget>

#include <memory>

class TkxChainPanel : public QWidget {
    Q_OBJECT
public:
    TkxChainPanel(TkxProcessor& processor, TkxPanelContext context, QWidget* parent = nullptr);
    ~TkxChainPanel() override;

    // At least 300 pixels wide, and as wide as the widest row needs (the splitter keeps to it).
    QSize minimumSizeHint() const override;

    // Shows every item's values again (after a look was loaded).
    void RefreshAll();
    // 0 "Styles", 1 "Watermarks".
    int CurrentTab() const;
    void SelectTab(int index);

    // The row (header and settings panel) of an item of the processor's lists, and its panel;
    // null for an item that has none.
    QWidget* RowOf(const TkxLookItem* item) const;
    TkxSettingsPanel* PanelOf(const TkxLookItem* item) const;
    // The watermark selected in the "Watermarks" tab (the one added last, or clicked), or null.
    TkxLookItem* SelectedWatermark() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
