// The memory a batch gives the pictures it renders at once: how much it may take, and about how
// much one picture takes.
//
// Thread affinity: any thread.
#pragma once

#include "look_item.h"
#include "types.h"

#include <QtGlobal>

// The memory a run may give its pictures when nobody says: three quarters of what the machine
// (or the control group the program runs in) has available when it is asked, and never less
// than 256 MB.
qint64 DefaultMemoryBudget();

// About what rendering one picture of the stored size takes at its peak, in bytes: the decoded
// picture, the Resize style's result when it makes a new one, two working copies of the
// picture for each style that draws around it (Bevel, Shadow, Glow, Reflection), and the
// encoded file.
qint64 EstimateRenderBytes(TkxPoint stored, const TkxItemList& styles);
