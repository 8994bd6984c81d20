// The binding table between the variable map and the window's controls, and showing item values
// through it: every change the item list reports is painted by the control's painter.
#include "DataItemList.h"
#include "DisplayRules.h"
#include "ExpertForm.h"
#include "ItemView.h"
#include "MainForm.h"
#include "VariableMap.h"

QWidget* TMainForm::Control(TLangForm AForm, const std::string& AName) const {
    if (AForm == lfExpert)
        return FExpertForm->findChild<QWidget*>(QString::fromStdString(AName));
    return Ctl<QWidget>(AName);
}

QWidget* TMainForm::BoundControl(int AIndex) const {
    return AIndex >= 0 && AIndex < static_cast<int>(FBindings.size()) ? FBindings[static_cast<size_t>(AIndex)].Widget
                                                                       : nullptr;
}

void TMainForm::BuildBindings() {
    const std::vector<TVariableRecord>& records = VariableMapRecords();
    FBindings.assign(records.size(), {});
    for (size_t i = 0; i < records.size(); ++i) {
        const TVariableRecord& r = records[i];
        // Outputs without a control for an item (the relays' maximum power) simply show nothing.
        QWidget* widget = r.Control.empty() ? nullptr : Control(r.Form, r.Control);
        FBindings[i] = {widget, r.Display == dkNone || !widget ? TValuePainter() : PainterFor(widget), r.Field};
    }
    // The controls that show measured values: the bound ones and those following them (the
    // error indicators), but not the test buttons, which their actions enable.
    FLiveControls.clear();
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].Usage != iuValue || records[i].Display == dkNone || records[i].Display == dkCheck)
            continue;
        if (QWidget* widget = FBindings[i].Widget)
            FLiveControls.push_back(widget);
        for (const TDependentState& state : ItemView(DataItems(), static_cast<int>(i)).Dependents)
            if (QWidget* widget = Control(state.Form, state.Control))
                FLiveControls.push_back(widget);
    }
}

void TMainForm::ShowLiveState() {
    const bool live = LiveValuesCurrent(FSession->ConnectionStatus());
    if (live == FLive)
        return;
    FLive = live;
    for (QWidget* widget : FLiveControls)
        widget->setEnabled(live);
}

void TMainForm::ItemUpdate(int AIndex) {
    struct TUpdating {
        bool& Flag;
        explicit TUpdating(bool& AFlag) : Flag(AFlag) { Flag = true; }
        ~TUpdating() { Flag = false; }
    } updating(FUpdating);
    ShowItem(AIndex);
}

void TMainForm::ShowItem(int AIndex) {
    if (!FSession || AIndex < 0 || AIndex >= static_cast<int>(FBindings.size()))
        return;
    const TItemBinding& binding = FBindings[static_cast<size_t>(AIndex)];
    if (VariableMapRecords()[static_cast<size_t>(AIndex)].Display == dkNone)
        return;
    const TItemView view = ItemView(DataItems(), AIndex);
    if (binding.Paint)
        binding.Paint(view);
    for (const TDependentState& state : view.Dependents)
        if (QWidget* widget = Control(state.Form, state.Control))
            PaintDependent(widget, state);
}

void TMainForm::ShowAllItems() {
    for (int i = 0; i < static_cast<int>(FBindings.size()); ++i)
        ItemUpdate(i);
}
