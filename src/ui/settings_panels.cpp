// Stand-in until the settings panels are written.
#include "settings_panels.h"

namespace {
class TEmptyPanel : public TkxSettingsPanel {
public:
    using TkxSettingsPanel::TkxSettingsPanel;
    void Refresh() override {}
};
} // namespace

TkxSettingsPanel* CreateSettingsPanel(TkxActionItem&, const TkxPanelContext&, QWidget* parent)
{
    return new TEmptyPanel(parent);
}
