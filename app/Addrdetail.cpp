#include "app/Addrdetail.h"

// Placeholder until the form is built: an empty dialog.
TfmAddrDetail::TfmAddrDetail(QWidget* owner) : QDialog(owner) {}
TfmAddrDetail::~TfmAddrDetail() = default;
void TfmAddrDetail::SetRecord(CommAddrRec*) {}
