#pragma once
// The forms scroll where the screen is small (or scaled up); there the wheel must scroll the
// form, not change a value under the passing mouse. A combo box or spin box takes wheel turns
// only once it has the focus (a click or Tab gives it); until then they go to the form.
// User-interface thread only.

class QApplication;

// Installs the guard for every widget of the application.
void InstallWheelGuard(QApplication& AApp);
