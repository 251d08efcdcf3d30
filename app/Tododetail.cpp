#include "app/Tododetail.h"

// Placeholder until the form is built: an empty dialog.
TfmTodoDetail::TfmTodoDetail(QWidget* owner) : QDialog(owner) {}
TfmTodoDetail::~TfmTodoDetail() = default;
void TfmTodoDetail::SetRecord(CommTaskRec*) {}
