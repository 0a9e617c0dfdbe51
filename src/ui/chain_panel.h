// The chain area: the tabs "Styles" (the eight style rows, each a header with its eye check box
// captioned with the style's name above its settings panel, the panel enabled only while the eye
// is checked) and "Watermarks" (the buttons "Add Text" and "Add Image" above the watermark rows,
// each a header with its title and a close button), and the small "Clear" button at the top
// right (every style off, every watermark removed).
//
// Thread affinity: main thread.
#pragma once

#include "processor.h"
#include "settings_panels.h"

#include <QWidget>

class TChainPanel : public QWidget {
    Q_OBJECT
public:
    TChainPanel(TkxProcessor& processor, TkxPanelContext context, QWidget* parent = nullptr);
    ~TChainPanel() override;

    // Shows every item's values again (after a look was loaded).
    void RefreshAll();
    // 0 "Styles", 1 "Watermarks".
    int CurrentTab() const;
    void SelectTab(int index);
};
