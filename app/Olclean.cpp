#include "app/Olclean.h"

TfmOLClean::TfmOLClean(QWidget* parent) : QWidget(parent) {}
TfmOLClean::~TfmOLClean() = default;
bool TfmOLClean::UpdateData(bool) { return true; }
