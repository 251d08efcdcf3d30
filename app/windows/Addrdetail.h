#pragma once
// The Contact detail viewer: one contact's common record on four pages. What the user types into it
// is never stored; its one action besides closing is opening the contact's web page.

#include <QDialog>
#include <memory>

namespace Ui {
class TfmAddrDetail;
}
struct CommAddrRec;

class TfmAddrDetail : public QDialog
{
    Q_OBJECT

public:
    explicit TfmAddrDetail(QWidget* owner);
    ~TfmAddrDetail() override;
    // Shows `rec` (not owned; it outlives the window): fills every control from it.
    void SetRecord(CommAddrRec* rec);
    // False when no record is set. With false, fills the controls from the record; with true,
    // stores nothing.
    bool UpdateData(bool bSave);

private:
    void FormCreate();
    void btnGoClick();

    const std::unique_ptr<Ui::TfmAddrDetail> m_ui;
    CommAddrRec* m_pRec = nullptr;
};
