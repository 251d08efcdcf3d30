#pragma once
// The Troubleshooting dialog: switches the debug log on or off, chooses how much it records, and
// shows where the log file lies. Also what it shares with the log sending dialog: the two fields
// that show the log's folder and file and open them, and the logo and label that lead to the home
// page.

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class TfmDebug;
}

class TfmDebug : public QDialog
{
    Q_OBJECT

public:
    explicit TfmDebug(QWidget* owner);
    ~TfmDebug() override;

    // false: fills the controls from g_AppOption and shows where the log lies. true: stores the
    // switch and the level (0, 1 or 3) into g_AppOption and applies them to the running log.
    bool UpdateData(bool save);

public slots:
    // Cancel, Escape and the frame's close box: closed with result 2, nothing stored.
    void reject() override;

private:
    void btnOKClick();
    void btnFolderClick();
    void btnFileClick();

    const std::unique_ptr<Ui::TfmDebug> m_ui;
};

// ---- Shared by both diagnostics dialogs ------------------------------------------------------

// Shows the data folder in `edtFolder` and the log file in it in `edtFile`. Without a data folder
// both fields stay empty and both buttons are disabled. False when there is no data folder.
bool FillLogPaths(QLineEdit* edtFolder, QPushButton* btnFolder, QLineEdit* edtFile, QPushButton* btnFile);

// Opens the folder shown in `edtFolder` in the file manager.
void OpenLogFolder(const QLineEdit* edtFolder);

// Opens the log file shown in `edtFile` with the program the desktop chooses for it; when there
// is no such file, says so in a message box owned by `owner` and does nothing else.
void OpenLogFile(QWidget* owner, const QLineEdit* edtFile);

// Runs `onClick` when the left mouse button is pressed and released over `label`, as a link does.
void OnLabelClick(QLabel* label, std::function<void()> onClick);
