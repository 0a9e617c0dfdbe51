// Stand-in until the chain area is written.
#include "chain_panel.h"

TChainPanel::TChainPanel(TkxProcessor&, TkxPanelContext, QWidget* parent) : QWidget(parent) {}
TChainPanel::~TChainPanel() = default;
void TChainPanel::RefreshAll() {}
int TChainPanel::CurrentTab() const { return 0; }
void TChainPanel::SelectTab(int) {}
