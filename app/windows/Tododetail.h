#pragma once
// The Task detail viewer: one task's common record on a single page. What the user types or ticks
// in it is never stored.

#include <QDialog>
#include <memory>

namespace Ui {
class TfmTodoDetail;
}
struct CommTaskRec;

class TfmTodoDetail : public QDialog
{
    Q_OBJECT

public:
    explicit TfmTodoDetail(QWidget* owner);
    ~TfmTodoDetail() override;
    // Shows `rec` (not owned; it outlives the window): fills every control from it.
    void SetRecord(CommTaskRec* rec);
    // False when no record is set. With false, fills the controls from the record; with true,
    // stores nothing.
    bool UpdateData(bool bSave);

private:
    void FormCreate();

    const std::unique_ptr<Ui::TfmTodoDetail> m_ui;
    CommTaskRec* m_pRec = nullptr;
};
