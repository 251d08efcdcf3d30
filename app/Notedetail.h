#pragma once
// The Note detail viewer.

#include <QDialog>
#include <memory>

struct CommNoteRec;
class TfmNoteDetail : public QDialog
{
    Q_OBJECT

public:
    explicit TfmNoteDetail(QWidget* owner);
    ~TfmNoteDetail() override;
    // Shows `rec` (not owned; it outlives the window): fills every control from it.
    void SetRecord(CommNoteRec* rec);
};
