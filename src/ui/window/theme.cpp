/*
 * Gives the application one light look by setting, on the QApplication, the Fusion style, a
 * palette of light greys with a blue accent, and a style sheet. The sheet reaches only widgets
 * with the object names it lists; all other widgets draw with Fusion over the palette. Several
 * sheet colours repeat palette colours, so a change to one usually needs the other too.
 */
#include "theme.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace {

// Object names of the shell's parts (main_window.cpp and its overlays); the other parts of the
// window keep Fusion's own look on the palette below.
const char* const kStyleSheet = R"(
#layoutToolbar {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FBFBFC, stop:1 #ECEDEF);
    border-bottom: 1px solid #D2D4D8;
}
#layoutToolbar QToolButton {
    font-weight: bold;
    color: #2E3440;
    border: 1px solid transparent;
    border-radius: 6px;
    padding: 3px 6px;
}
#layoutToolbar QToolButton:hover {
    background: #E2E9F4;
    border-color: #C5D3E8;
}
#layoutToolbar QToolButton:pressed {
    background: #CFDCEF;
}
#layoutToolbar QToolButton:disabled {
    color: #A4A8AF;
}
#layoutStatus {
    background: #ECEDEF;
    border-top: 1px solid #D2D4D8;
}
#rectOptions {
    background: #FAFAFB;
    border: 1px solid #C9CCD2;
    border-radius: 10px;
}
#rectOptions QLabel#titleOptions {
    font-weight: bold;
    font-size: 13pt;
    color: #2E3440;
}
#rectOptions QGroupBox {
    font-weight: bold;
    border: 1px solid #DDDFE3;
    border-radius: 6px;
    margin-top: 1.2ex;
    padding-top: 4px;
}
#rectOptions QGroupBox::title {
    subcontrol-origin: margin;
    left: 8px;
    padding: 0 3px;
}
#hintRect {
    background: #FDECEA;
    border: 1px solid #E8A39C;
    border-radius: 6px;
}
#hintText {
    color: #9B2C22;
    font-weight: bold;
}
#noteRect {
    background: #EAF2FB;
    border: 1px solid #A9C4E4;
    border-radius: 6px;
}
#noteText {
    color: #1F3D63;
}
#loadingIndicator {
    background: #FAFAFB;
    border: 1px solid #C9CCD2;
    border-radius: 12px;
}
#aboutPanel {
    background: rgba(204, 204, 204, 199);
    border: 2px solid rgba(230, 230, 230, 255);
    border-radius: 12px;
}
#aboutTitle {
    font-weight: bold;
    font-size: 21pt;
    color: #FFFFFF;
}
#labelVersion {
    color: #2E3440;
}
QPushButton#btnStart {
    background: #2F7BD8;
    color: white;
    border: 1px solid #2463B0;
    border-radius: 5px;
    padding: 5px 18px;
    font-weight: bold;
}
QPushButton#btnStart:hover {
    background: #3A88E6;
}
QPushButton#btnStart:pressed {
    background: #2463B0;
}
)";

} // namespace

void ApplyStamporaTheme(QApplication& app)
{
    // Fusion draws its widgets from the palette set below.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    QPalette palette;
    const QColor window(0xF1, 0xF1, 0xF1);
    const QColor text(0x20, 0x24, 0x2B);
    // The accent serves both Highlight and Link, and it is also the background of btnStart in the
    // style sheet.
    const QColor accent(0x2F, 0x7B, 0xD8);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    // Base is the background of text fields and lists; AlternateBase shades alternating rows.
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(0xF6, 0xF7, 0xF9));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0xF8, 0xF8, 0xF9));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xF2));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(0x8A, 0x90, 0x99));
    palette.setColor(QPalette::Link, accent);
    palette.setColor(QPalette::Light, Qt::white);
    palette.setColor(QPalette::Midlight, QColor(0xE4, 0xE5, 0xE8));
    palette.setColor(QPalette::Mid, QColor(0xC4, 0xC7, 0xCC));
    palette.setColor(QPalette::Dark, QColor(0xA0, 0xA4, 0xAA));
    palette.setColor(QPalette::Shadow, QColor(0x60, 0x64, 0x6A));
    // The same grey as the toolbar's disabled buttons in the style sheet.
    const QColor disabledText(0xA4, 0xA8, 0xAF);
    // These come after the general colours because setColor without a colour group sets every
    // group; in the other order they would be overwritten.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(0xF4, 0xF4, 0xF5));
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0xB8, 0xC4, 0xD4));
    app.setPalette(palette);
    // Set after the palette; for the widgets it names, the sheet's rules take the place of the
    // palette colours. The sheet is plain ASCII, so Latin-1 reads it unchanged.
    app.setStyleSheet(QString::fromLatin1(kStyleSheet));
}
