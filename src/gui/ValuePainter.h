#pragma once
// How a widget shows an item's view (ItemView): the Qt half of the binding between the variable
// map and the window. A painter is chosen once per bound widget by the widget's kind, so another
// widget kind shows the same view by adding its painter here. User-interface thread.

#include <functional>

#include "ItemView.h"

class QWidget;

using TValuePainter = std::function<void(const TItemView& AView)>;

// The painter of AWidget: text and colour of an edit, the index of a combo, the state of a box or
// button, an indicator's picture and tip. An empty painter for a widget kind it does not know.
TValuePainter PainterFor(QWidget* AWidget);

// Applies one dependent state of a view to its control.
void PaintDependent(QWidget* AWidget, const TDependentState& AState);
