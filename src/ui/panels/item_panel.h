// TkxItemPanel, what every settings panel is built from: it binds controls to an item's settings.
// Each bound control shows the item's value, writes a user's edit through the item's setter and
// then tells the item (Changed) once, when the setter reports a change; Refresh shows every
// value again without telling anyone. Panels are laid out top to bottom in rows of a caption
// (right-aligned, fixed width) and a control.
//
// Thread affinity: main thread.
#pragma once

#include "settings_panels.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <vector>

class QCheckBox;
class QComboBox;
class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QVBoxLayout;
class TkxColorButton;
class TkxNumberBox;
class TkxTrackBar;

// Captions of settings rows: right-aligned, no word wrap, width wide.
QLabel* MakeCaption(const QString& text, QWidget* parent, int width = 70);
// The width of a column of captions that line up: the nominal width, or what the longest of
// them needs in the font of parent (a longer language, large fonts), as MakeCaption measures.
int CaptionColumnWidth(const QWidget& parent, std::initializer_list<QString> captions,
                       int width = 70);

class TkxItemPanel : public TkxSettingsPanel {
    Q_OBJECT
public:
    TkxItemPanel(TkxLookItem& item, const TkxPanelContext& context, QWidget* parent);

    void Refresh() override;
    TkxLookItem& Item() const { return FItem; }

protected:
    // Tells the item that the user changed a setting. The Resize panel first resets the zoom.
    virtual void UserChanged();
    // Runs a setter of a user's edit and tells the item when it changed something.
    void Edit(const std::function<bool()>& store);
    // Runs on every Refresh, with the panel's own handlers muted.
    void OnRefresh(std::function<void()> show) { FRefreshers.push_back(std::move(show)); }
    bool Refreshing() const { return FRefreshing; }

    QVBoxLayout* Layout() const { return FLayout; }
    // A row of the panel: the caption (when not empty) and room for controls.
    QHBoxLayout* AddRow(const QString& caption, int captionWidth = 70);
    QHBoxLayout* AddRowTo(QVBoxLayout* layout, const QString& caption, int captionWidth = 70);

    // Controls bound to a setting. name is the control's object name.
    TkxTrackBar* MakeTrack(const QString& name, float min, float max, float thumb,
                           std::function<float()> get, std::function<bool(float)> set);
    TkxNumberBox* MakeNumber(const QString& name, double min, double max, int decimals,
                             std::function<float()> get, std::function<bool(float)> set);
    QCheckBox* MakeCheck(const QString& name, const QString& caption, std::function<bool()> get,
                         std::function<bool(bool)> set);
    // A drop-down list of captions bound to an index setting (an enum's value).
    QComboBox* MakeChoice(const QString& name, const QStringList& captions,
                          std::function<int()> get, std::function<bool(int)> set);
    // A length with its unit: a number box whose range and decimals follow the unit in force,
    // and beside it a drop-down of "px" and "%" (of the picture's short edge). The box is named
    // name, the drop-down name + "Unit". Returns the box; both are added to row.
    TkxNumberBox* AddLength(QBoxLayout* row, const QString& name,
                            std::function<const TkxLengthValue&()> get,
                            std::function<bool(float)> set,
                            std::function<bool(TkxLengthUnit)> setUnit);
    // A length with its unit on a track bar, in a row of its own: in pixels the bar's range is
    // min … max less the thumb, in percent the length's own range. The value beside it shows the
    // length with its unit ("5 px", "2 %"; a softness shows the pixels its blur reaches), and
    // the unit drop-down (name + "Unit") follows as AddLength has it.
    TkxTrackBar* AddLengthTrackRow(const QString& caption, const QString& name, float min,
                                   float max, float thumb,
                                   std::function<const TkxLengthValue&()> get,
                                   std::function<bool(float)> set,
                                   std::function<bool(TkxLengthUnit)> setUnit);
    // A colour button: a click opens the brush designer (EditBrushSetting) on a copy of the
    // setting, offering kinds; a confirmed brush is stored; the item is told either way.
    TkxColorButton* MakeColor(const QString& name, TkxBrushKinds kinds,
                              std::function<TkxBrush()> get,
                              std::function<void(const TkxBrush&)> set);
    // Binds a list's selected row to an index setting; an index outside the list selects
    // nothing.
    void BindIndex(QListWidget* list, std::function<int()> get, std::function<bool(int)> set);
    // Runs show as a refresh does: the panel's own handlers stay quiet.
    void Quietly(const std::function<void()>& show);
    // A row with caption and a track bar filling it.
    TkxTrackBar* AddTrackRow(const QString& caption, const QString& name, float min, float max,
                             float thumb, std::function<float()> get,
                             std::function<bool(float)> set);
    // A row with caption and a colour button.
    TkxColorButton* AddColorRow(const QString& caption, const QString& name, TkxBrushKinds kinds,
                                std::function<TkxBrush()> get,
                                std::function<void(const TkxBrush&)> set, int captionWidth = 70);

    TkxLookItem& FItem;
    TkxPanelContext FContext;

private:
    // The "px" / "%" drop-down of a length.
    QComboBox* MakeUnitChoice(const QString& name, std::function<const TkxLengthValue&()> get,
                              std::function<bool(TkxLengthUnit)> setUnit);

    QVBoxLayout* FLayout;
    std::vector<std::function<void()>> FRefreshers;
    bool FRefreshing = false;
};

// The panels of the eight styles and of the two watermark kinds; null for another kind.
TkxSettingsPanel* CreateStylePanel(TkxLookItem& item, const TkxPanelContext& context,
                                   QWidget* parent);
TkxSettingsPanel* CreateWatermarkPanel(TkxLookItem& item, const TkxPanelContext& context,
                                       QWidget* parent);
