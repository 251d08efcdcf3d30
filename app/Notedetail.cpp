#include "app/Notedetail.h"

// Placeholder until the form is built: an empty dialog.
TfmNoteDetail::TfmNoteDetail(QWidget* owner) : QDialog(owner) {}
TfmNoteDetail::~TfmNoteDetail() = default;
void TfmNoteDetail::SetRecord(CommNoteRec*) {}
