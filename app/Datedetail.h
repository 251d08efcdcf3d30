#pragma once
// The Calendar detail viewer.

#include <QDialog>
#include <memory>

struct CommDateRec;
class TfmDateDetail : public QDialog
{
    Q_OBJECT

public:
    explicit TfmDateDetail(QWidget* owner);
    ~TfmDateDetail() override;
    // Shows `rec` (not owned; it outlives the window): fills every control from it.
    void SetRecord(CommDateRec* rec);
};
