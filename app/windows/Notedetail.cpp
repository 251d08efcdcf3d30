/*
 * Shows a note from a record it only points to: SetRecord stores the pointer and calls UpdateData,
 * which has FillTexts fill the controls named in kTextFields through their member readers.
 */
#include "app/windows/Notedetail.h"

#include "ui_Notedetail.h"

#include "app/windows/DetailForm.h"
#include "common/records/PimRecords.h"

namespace {

// The note's subject and colour are not shown.
const TextField<CommNoteRec> kTextFields[] = {
    {"edtCategory", FieldText<&CommNoteRec::Category>},
    {"memNotes", FieldText<&CommNoteRec::Note>},
};

} // namespace

TfmNoteDetail::TfmNoteDetail(QWidget* owner) : QDialog(owner), m_ui(new Ui::TfmNoteDetail)
{
    m_ui->setupUi(this);
    SetUpDetailFrame(*this, *m_ui->suiForm1, *m_ui->btnClose, 587, 430);
    FormCreate();
}

TfmNoteDetail::~TfmNoteDetail() = default;

void TfmNoteDetail::FormCreate()
{
    m_pRec = nullptr;
}

void TfmNoteDetail::SetRecord(CommNoteRec* rec)
{
    m_pRec = rec;
    UpdateData(false);
}

bool TfmNoteDetail::UpdateData(bool bSave)
{
    if (!m_pRec)
        return false;
    // Saving reports success without touching the record, as this viewer is for reading.
    if (bSave)
        return true;
    FillTexts(*this, *m_pRec, kTextFields);
    return true;
}
