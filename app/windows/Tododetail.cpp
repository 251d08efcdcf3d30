/*
 * Shows one task record in a dialog, copying from record to controls only. SetRecord keeps the
 * pointer and calls UpdateData(false). That runs the two tables, which pair control names with
 * record fields, and sets priority and due date separately.
 */
#include "app/windows/Tododetail.h"

#include "ui_Tododetail.h"

#include "app/windows/DetailForm.h"
#include "common/records/RecordBuilder.h"

namespace {

const TextField<CommTaskRec> kTextFields[] = {
    {"edtDesc", FieldText<&CommTaskRec::Subject>},
    {"memNotes", FieldText<&CommTaskRec::Note>},
    {"edtCategory", FieldText<&CommTaskRec::Category>},
};

const CheckField<CommTaskRec> kCheckFields[] = {
    {"cbCompleted", FieldSet<&CommTaskRec::Completed>},
    {"cbPrivate", FieldSet<&CommTaskRec::Private>},
};

constexpr int kDueDateField = 4;

} // namespace

TfmTodoDetail::TfmTodoDetail(QWidget* owner) : QDialog(owner), m_ui(new Ui::TfmTodoDetail)
{
    m_ui->setupUi(this);
    // Must follow setupUi, which creates the suiForm1 and btnClose dereferenced here.
    SetUpDetailFrame(*this, *m_ui->suiForm1, *m_ui->btnClose, 586, 428);
    FormCreate();
}

// Defined here because deleting m_ui needs the complete Ui::TfmTodoDetail, which the header only
// declares.
TfmTodoDetail::~TfmTodoDetail() = default;

void TfmTodoDetail::FormCreate()
{
    m_pRec = nullptr;
}

void TfmTodoDetail::SetRecord(CommTaskRec* rec)
{
    m_pRec = rec;
    UpdateData(false);
}

bool TfmTodoDetail::UpdateData(bool bSave)
{
    if (!m_pRec)
        return false;
    if (bSave)
        return true;
    FillTexts(*this, *m_pRec, kTextFields);
    // The priority code itself (0 normal, 1 high, 2 low), not a word.
    m_ui->edtPriority->setText(QString::number(m_pRec->Priority));
    char szDue[32];
    const FieldDesc dueDate{kDueDateField};
    // The size passed is 31 for the 32-byte buffer, one byte less than it holds.
    TaskFieldText(m_pRec, &dueDate, szDue, sizeof(szDue) - 1);
    m_ui->edtDueDate->setText(RecordText(szDue));
    FillChecks(*this, *m_pRec, kCheckFields);
    return true;
}
