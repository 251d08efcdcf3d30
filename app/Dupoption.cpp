#include "app/Dupoption.h"

// Placeholder until the form is built: an empty dialog.
TfmDupOption::TfmDupOption(QWidget* owner) : QDialog(owner) {}
TfmDupOption::~TfmDupOption() = default;
bool TfmDupOption::UpdateData(bool) { return true; }
