#pragma once
// The Calendar detail viewer: one calendar item's common record on three pages, its recurrence
// among them. What the user types or ticks in it is never stored.

#include <QDialog>
#include <memory>

namespace Ui {
class TfmDateDetail;
}
struct CommDateRec;

class TfmDateDetail : public QDialog
{
    Q_OBJECT

public:
    explicit TfmDateDetail(QWidget* owner);
    ~TfmDateDetail() override;
    // Shows `rec` (not owned; it outlives the window): fills every control from it.
    void SetRecord(CommDateRec* rec);
    // False when no record is set. With false, fills the controls from the record; with true,
    // stores nothing.
    bool UpdateData(bool bSave);

private:
    void FormCreate();
    void FillRepetition();
    void FillRange();

    const std::unique_ptr<Ui::TfmDateDetail> m_ui;
    CommDateRec* m_pRec = nullptr;
};
