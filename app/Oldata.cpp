#include "app/Oldata.h"

TfmOLData::TfmOLData(QWidget* parent) : QWidget(parent) {}
TfmOLData::~TfmOLData() = default;
bool TfmOLData::UpdateData(bool) { return true; }
