// Stand-in until the brush designer is written.
#include "dialogs.h"

bool ShowBrushDialog(QWidget*, TkxBrush&, TkxBrushKinds) { return false; }
