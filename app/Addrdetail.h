#pragma once
// The Contact detail viewer.

#include <QDialog>
#include <memory>

struct CommAddrRec;
class TfmAddrDetail : public QDialog
{
    Q_OBJECT

public:
    explicit TfmAddrDetail(QWidget* owner);
    ~TfmAddrDetail() override;
    // Shows `rec` (not owned; it outlives the window): fills every control from it.
    void SetRecord(CommAddrRec* rec);
};
