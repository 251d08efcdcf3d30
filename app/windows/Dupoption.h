#pragma once
// The duplicate criteria dialog: per item kind, the fields that decide that two items are
// duplicates, and whether texts are compared with case. It edits only those fields of
// g_AppOption; the settings file is written when the program ends.

#include <QDialog>
#include <memory>

namespace Ui {
class TfmDupOption;
}

class TfmDupOption : public QDialog
{
    Q_OBJECT

public:
    explicit TfmDupOption(QWidget* owner);
    ~TfmDupOption() override;

    // false: shows the tab of each kind chosen in AppFlag with its criteria, hides the others, and
    // shows the case flag. true: stores the boxes of the shown kinds and the case flag; the
    // criteria of hidden kinds keep their values.
    bool UpdateData(bool save);

public slots:
    // Cancel, Escape and the frame's close box: closed with result 2, nothing stored.
    void reject() override;

private:
    void btnOKClick();
    void btnDebugClick();

    const std::unique_ptr<Ui::TfmDupOption> m_ui;
};
