#pragma once
// The Task detail viewer.

#include <QDialog>
#include <memory>

struct CommTaskRec;
class TfmTodoDetail : public QDialog
{
    Q_OBJECT

public:
    explicit TfmTodoDetail(QWidget* owner);
    ~TfmTodoDetail() override;
    // Shows `rec` (not owned; it outlives the window): fills every control from it.
    void SetRecord(CommTaskRec* rec);
};
