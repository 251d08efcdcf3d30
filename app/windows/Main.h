#pragma once
// The cleaner's main window: a three-step wizard (source page, review page, cleaning page) with the
// navigation buttons, Help and Troubleshooting, and the application functions every window of the
// cleaner shares (its messages, the diagnostics dialogs, the home page).

#include <QApplication>
#include <QMessageBox>
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TfmMain;
}
class TfmOLSource;
class TfmOLData;
class TfmOLClean;

// Message codes of ShowAppMessage.
constexpr int MSG_INVALID_PROFILE = 1000;
constexpr int MSG_NO_APPLICATION = 1001;
constexpr int MSG_UNDO_RUN = 1002;

class TfmMain : public QWidget
{
    Q_OBJECT

public:
    // Runs FormCreate. The window deletes itself when it is closed, which runs FormDestroy.
    explicit TfmMain(QWidget* parent = nullptr);
    ~TfmMain() override;

    void SetStep(int nStep);
    void UpdateStep();
    int Step() const { return m_nStep; }

    TfmOLSource* SourcePage() const { return m_pSource; }
    TfmOLData* DataPage() const { return m_pData; }
    TfmOLClean* CleanPage() const { return m_pClean; }

    // Says in the step label what is being done while the window waits for a long job.
    void ShowProgress(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    // After every long job: the step label again, and the close asked for while busy.
    void JobEnded();
    void FormDestroy();
    void CreatePages();
    void FreePages();

    void btnPrevClick();
    void btnNextClick();
    void btnCancelClick();
    void btnUndoClick();
    void btnHelpClick();
    void btnDebugClick();

    const std::unique_ptr<Ui::TfmMain> m_ui;
    TfmOLSource* m_pSource = nullptr;
    TfmOLData* m_pData = nullptr;
    TfmOLClean* m_pClean = nullptr;
    int m_nStep = 0;
    bool m_bPlaced = false;
    bool m_bCloseWhenIdle = false;
};

// The one main window while it exists, else null.
extern TfmMain* fmMain;

// Shows the message of `code` over `parent` with the caption "Outlook Kestrin", the icon and the
// buttons given, and returns the button pressed; any other code shows nothing and returns -1.
int ShowAppMessage(QWidget* parent, int code, QMessageBox::Icon icon,
                   QMessageBox::StandardButtons buttons = QMessageBox::Ok);

// Create the Troubleshooting dialog (the log sending dialog) with `owner`, show it modally and
// destroy it.
void ShowDebugDialog(QWidget* owner);
void ShowDumpDialog(QWidget* owner);

// Opens the product's home page with the desktop's opener; false when nothing was opened.
bool OpenHomePage();

// The cleaner's application object. Qt carries no exception through its event loop, so every
// event handler's exception is caught here, where every event passes: the exception is shown, the
// log sending dialog offered while the main window exists, and the program ends with exit code 0.
class CleanerApplication : public QApplication
{
    Q_OBJECT

public:
    CleanerApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // What notify does with an exception it caught; `message` is null for an exception that is
    // not a std::exception.
    static void HandleException(const char* message);
};

// The program from start to end: `start` (the style, the stand-in's registration, the automation
// start), the main window's making and the event loop all run under one guard, so that an
// exception anywhere shows the standard box and the program still ends through `end` with exit
// code 0.
int RunCleaner(const std::function<void()>& start, const std::function<void()>& end);
