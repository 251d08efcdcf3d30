/*
 * A bare widget whose UpdateData ignores its argument and returns true.
 */
#include "app/Olsource.h"

TfmOLSource::TfmOLSource(QWidget* parent) : QWidget(parent) {}
TfmOLSource::~TfmOLSource() = default;
bool TfmOLSource::UpdateData(bool) { return true; }
