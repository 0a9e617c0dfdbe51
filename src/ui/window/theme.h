// The look of the whole program: a light theme on the Fusion style, a palette and a small style
// sheet for the window's own parts (toolbar, overlays, generation panel). Everything about
// colours and shapes is decided here and nowhere else.
//
// Thread affinity: main thread, once, before the first window is shown.
#pragma once

class QApplication;

void ApplyStamporaTheme(QApplication& app);
