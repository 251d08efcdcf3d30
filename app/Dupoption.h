/*
 * Declares a QDialog that the review page runs before comparing again.
 */
#pragma once
// The duplicate criteria dialog.

#include <QDialog>
#include <memory>

class TfmDupOption : public QDialog
{
    Q_OBJECT

public:
    explicit TfmDupOption(QWidget* owner);
    ~TfmDupOption() override;
    bool UpdateData(bool save);
};
