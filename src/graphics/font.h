// TkxFont: the font a canvas draws and measures text with. A plain value: any thread.
#pragma once

#include <QString>

enum TkxFontStyle {
    kxFontRegular = 0,
    kxFontBold = 1,
    kxFontItalic = 2,
    kxFontBoldItalic = 3,
    kxFontUnderline = 4,
    kxFontStrikeout = 5,
};

struct TkxFont {
    // A family that is not installed (the default on Linux, as a rule) falls back to the
    // generic sans-serif family when text is drawn.
    QString Family = QStringLiteral("Tahoma");
    float Size = 11; // em size in pixels
    TkxFontStyle Style = kxFontRegular;

    friend bool operator==(const TkxFont&, const TkxFont&) = default;
};
