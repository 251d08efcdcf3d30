#include "app/Dump.h"

// Placeholder until the form is built: an empty dialog.
TfmDump::TfmDump(QWidget* owner) : QDialog(owner) {}
TfmDump::~TfmDump() = default;
bool TfmDump::UpdateData(bool) { return true; }
