#include "settings_panels.h"

#include "item_panel.h"

bool EditBrushSetting(const TkxPanelContext& context, QWidget* parent, TkxBrush& brush,
                      TkxBrushKinds kinds)
{
    if (!context.EditBrush)
        return false;
    // The designer works on a copy: a cancelled one leaves the setting exactly as it was.
    TkxBrush edited = brush;
    if (!context.EditBrush(parent, edited, kinds))
        return false;
    brush = edited;
    return true;
}

namespace {
// A kind without settings of its own (none exists today): an empty panel.
class EmptyPanel : public TkxSettingsPanel {
public:
    using TkxSettingsPanel::TkxSettingsPanel;
    void Refresh() override {}
};
} // namespace

TkxSettingsPanel* CreateSettingsPanel(TkxLookItem& item, const TkxPanelContext& context,
                                      QWidget* parent)
{
    if (TkxSettingsPanel* panel = CreateStylePanel(item, context, parent))
        return panel;
    if (TkxSettingsPanel* panel = CreateWatermarkPanel(item, context, parent))
        return panel;
    return new EmptyPanel(parent);
}
