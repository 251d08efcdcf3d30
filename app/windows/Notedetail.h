#pragma once
// The Note detail viewer: one note's category and whole text. What the user types into it is never
// stored.

#include <QDialog>
#include <memory>

namespace Ui {
class TfmNoteDetail;
}
struct CommNoteRec;

class TfmNoteDetail : public QDialog
{
    Q_OBJECT

public:
    explicit TfmNoteDetail(QWidget* owner);
    ~TfmNoteDetail() override;
    // Shows `rec` (not owned; it outlives the window): fills every control from it.
    void SetRecord(CommNoteRec* rec);
    // False when no record is set. With false, fills the controls from the record; with true,
    // stores nothing.
    bool UpdateData(bool bSave);

private:
    void FormCreate();

    const std::unique_ptr<Ui::TfmNoteDetail> m_ui;
    CommNoteRec* m_pRec = nullptr;
};
