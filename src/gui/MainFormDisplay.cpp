// The binding table between the variable map and the window's controls, and showing item values
// through it: every change the item list reports is painted by the control's painter.
#include "DataItemList.h"
#include "DisplayRules.h"
#include "ExpertForm.h"
#include "ItemView.h"
#include "MainForm.h"
#include "ValueView.h"
#include "VariableMap.h"

// Names on the expert form are searched among the expert dialog's children; a name on any other
// form goes through Ctl on the main window.
QWidget* TMainForm::Control(TLangForm AForm, const std::string& AName) const {
    if (AForm == lfExpert)
        return FExpertForm->findChild<QWidget*>(QString::fromStdString(AName));
    return Ctl<QWidget>(AName);
}

// Only the main form has value cells, and only once FValues exists; every other case gives -1, the
// mark for "no cell" that callers test with >= 0.
int TMainForm::ValueCell(TLangForm AForm, const std::string& AName) const {
    return AForm == lfMain && FValues ? FValues->CellIndex(AName) : -1;
}

// Any index outside the table, negative ones included, gives nullptr, so callers can pass an index
// without checking it first.
QWidget* TMainForm::BoundControl(int AIndex) const {
    return AIndex >= 0 && AIndex < static_cast<int>(FBindings.size()) ? FBindings[static_cast<size_t>(AIndex)].Widget
                                                                       : nullptr;
}

void TMainForm::BuildBindings() {
    const std::vector<TVariableRecord>& records = VariableMapRecords();
    // Every entry starts empty, so a record that no branch below fills keeps a binding with no
    // widget and no painter.
    FBindings.assign(records.size(), {});
    for (size_t i = 0; i < records.size(); ++i) {
        const TVariableRecord& r = records[i];
        // Outputs without a control for an item (the relays' maximum power) simply show nothing.
        QWidget* widget = r.Control.empty() ? nullptr : Control(r.Form, r.Control);
        // A value cell is looked up only when the name matched no widget, and an empty name skips
        // both lookups.
        const int cell = widget || r.Control.empty() ? -1 : ValueCell(r.Form, r.Control);
        // A cell binding targets the whole FValues panel and paints only its cell; dkNone records
        // keep their target but get no painter.
        if (cell >= 0)
            FBindings[i] = {FValues, r.Display == dkNone ? TValuePainter() : PainterFor(FValues, cell), r.Field};
        else
            FBindings[i] = {widget, r.Display == dkNone || !widget ? TValuePainter() : PainterFor(widget), r.Field};
    }
    // The controls that show measured values: the bound ones and those following them (the
    // error indicators), but not the test buttons, which their actions enable.
    FLiveControls.clear();
    FLiveCells.clear();
    // A name is tried first as a widget and then as a value cell; a name that is neither is
    // dropped.
    const auto live = [this](TLangForm AForm, const std::string& AName) {
        if (QWidget* widget = AName.empty() ? nullptr : Control(AForm, AName))
            FLiveControls.push_back(widget);
        else if (const int cell = ValueCell(AForm, AName); cell >= 0)
            FLiveCells.push_back(cell);
    };
    for (size_t i = 0; i < records.size(); ++i) {
        // Only value records that show something other than a check take part, together with their
        // dependents.
        if (records[i].Usage != iuValue || records[i].Display == dkNone || records[i].Display == dkCheck)
            continue;
        live(records[i].Form, records[i].Control);
        for (const TDependentState& state : ItemView(DataItems(), static_cast<int>(i)).Dependents)
            live(state.Form, state.Control);
    }
}

void TMainForm::ShowLiveState() {
    const bool live = LiveValuesCurrent(FSession->ConnectionStatus());
    // Controls are touched only when the live state changes, so repeated status checks with the
    // same answer do nothing.
    if (live == FLive)
        return;
    FLive = live;
    for (QWidget* widget : FLiveControls)
        widget->setEnabled(live);
    for (int cell : FLiveCells)
        FValues->SetCellEnabled(cell, live);
}

void TMainForm::ItemUpdate(int AIndex) {
    // The guard raises FUpdating for the whole ShowItem call and lowers it in its destructor, also
    // on an exception, so edit handlers that read FUpdating can tell a repaint from a user's
    // change.
    struct TUpdating {
        bool& Flag;
        explicit TUpdating(bool& AFlag) : Flag(AFlag) { Flag = true; }
        ~TUpdating() { Flag = false; }
    } updating(FUpdating);
    ShowItem(AIndex);
}

void TMainForm::ShowItem(int AIndex) {
    // Calls made before a session exists, and indices outside the table, are ignored.
    if (!FSession || AIndex < 0 || AIndex >= static_cast<int>(FBindings.size()))
        return;
    const TItemBinding& binding = FBindings[static_cast<size_t>(AIndex)];
    // A dkNone record paints neither its own control nor its dependents.
    if (VariableMapRecords()[static_cast<size_t>(AIndex)].Display == dkNone)
        return;
    const TItemView view = ItemView(DataItems(), AIndex);
    if (binding.Paint)
        binding.Paint(view);
    // Dependents are looked up by name on every paint, first as a widget and then as a value cell.
    for (const TDependentState& state : view.Dependents) {
        if (QWidget* widget = Control(state.Form, state.Control))
            PaintDependent(widget, state);
        else if (const int cell = ValueCell(state.Form, state.Control); cell >= 0)
            PaintDependent(FValues, cell, state);
    }
}

// Goes through ItemUpdate so that each repaint runs with FUpdating set.
void TMainForm::ShowAllItems() {
    for (int i = 0; i < static_cast<int>(FBindings.size()); ++i)
        ItemUpdate(i);
}
