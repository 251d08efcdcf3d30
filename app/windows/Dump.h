#pragma once
// The log sending dialog, offered after an unexpected failure: it apologises, starts a bug-report
// mail to the support address, shows where the debug log lies so that the user can attach it, and
// lets the user carry on or quit the program.

#include <QDialog>
#include <memory>

namespace Ui {
class TfmDump;
}

class TfmDump : public QDialog
{
    Q_OBJECT

public:
    explicit TfmDump(QWidget* owner);
    ~TfmDump() override;

    // false: shows where the log lies. true: there is nothing to store.
    bool UpdateData(bool save);

public slots:
    // Escape: closed with result 2.
    void reject() override;

private:
    void lblSupportClick();
    void btnFolderClick();
    void btnFileClick();
    void btnDebugClick();
    void btnOKClick();
    void btnExitClick();

    const std::unique_ptr<Ui::TfmDump> m_ui;
};
