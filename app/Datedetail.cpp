#include "app/Datedetail.h"

// Placeholder until the form is built: an empty dialog.
TfmDateDetail::TfmDateDetail(QWidget* owner) : QDialog(owner) {}
TfmDateDetail::~TfmDateDetail() = default;
void TfmDateDetail::SetRecord(CommDateRec*) {}
