/*
 * Declares a QDialog with an UpdateData call that returns a bool.
 */
#pragma once
// The log sending dialog.

#include <QDialog>
#include <memory>

class TfmDump : public QDialog
{
    Q_OBJECT

public:
    explicit TfmDump(QWidget* owner);
    ~TfmDump() override;
    bool UpdateData(bool save);
};
