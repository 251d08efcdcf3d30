#include "app/Debugger.h"

// Placeholder until the form is built: an empty dialog.
TfmDebug::TfmDebug(QWidget* owner) : QDialog(owner) {}
TfmDebug::~TfmDebug() = default;
bool TfmDebug::UpdateData(bool) { return true; }
