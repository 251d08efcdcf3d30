#pragma once
// The wizard's first step: which Outlook profile to open, which item kinds to check and whether
// sub-folders are included. Leaving it forward stores the choices and connects to Outlook.

#include <QWidget>
#include <memory>

namespace Ui {
class TfmOLSource;
}

class TfmOLSource : public QWidget
{
    Q_OBJECT

public:
    explicit TfmOLSource(QWidget* parent);
    ~TfmOLSource() override;

    // false: fills the controls from the settings; true: validates and stores the choices, then
    // connects. False keeps the user on the page.
    bool UpdateData(bool save);

private:
    void rbtnDefaultProfileClick();
    void rbtnSpecificProfileClick();
    void btnSelAllClick();
    void btnClearClick();

    // Checks one of the two profile buttons and runs its click handler, as a click does.
    void CheckProfileButton(bool specific);
    void SetProfileEditsActive(bool active);
    bool Connect();

    const std::unique_ptr<Ui::TfmOLSource> m_ui;
};
