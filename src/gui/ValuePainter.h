#pragma once
// How a widget shows an item's view (ItemView): the Qt half of the binding between the variable
// map and the window. A painter is chosen once per bound widget by the widget's kind, so another
// widget kind shows the same view by adding its painter here. User-interface thread.

#include <functional>

#include "ItemView.h"

class QWidget;
class TValueView;

using TValuePainter = std::function<void(const TItemView& AView)>;

// The painter of AWidget: text and colour of an edit, the index of a combo, the state of a box or
// button, an indicator's picture and tip. An empty painter for a widget kind it does not know.
TValuePainter PainterFor(QWidget* AWidget);

// The painter of cell ACell of a value view: its text and colour.
TValuePainter PainterFor(TValueView* AView, int ACell);

// Applies one dependent state of a view to its control, or to a value view's cell.
void PaintDependent(QWidget* AWidget, const TDependentState& AState);
void PaintDependent(TValueView* AView, int ACell, const TDependentState& AState);
