/*
 * Declares a QDialog parented to `owner`, with UpdateData taking a save flag.
 */
#pragma once
// The Troubleshooting dialog.

#include <QDialog>
#include <memory>

class TfmDebug : public QDialog
{
    Q_OBJECT

public:
    explicit TfmDebug(QWidget* owner);
    ~TfmDebug() override;
    bool UpdateData(bool save);
};
