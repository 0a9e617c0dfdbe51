// Stand-in until the preview is written.
#include "preview_view.h"

// The processor reference is not kept: Zoom always reports 1, PanOffset returns a default point,
// and the setters, layout and button methods do nothing.
TPreviewView::TPreviewView(TkxProcessor&, QWidget* parent) : QWidget(parent) {}
TPreviewView::~TPreviewView() = default;
float TPreviewView::Zoom() const { return 1.0f; }
void TPreviewView::SetZoom(float) {}
QPointF TPreviewView::PanOffset() const { return {}; }
void TPreviewView::SetPanOffset(QPointF) {}
void TPreviewView::FitOnNextLayout() {}
void TPreviewView::LayoutPreview() {}
void TPreviewView::Fit() {}
void TPreviewView::OriginalSize() {}
void TPreviewView::Center() {}
