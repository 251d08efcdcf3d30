#include "WizardFixture.h"

#include "app/windows/BusyState.h"
#include "app/windows/Olclean.h"
#include "app/windows/Oldata.h"
#include "app/windows/RecordListModel.h"
#include "platform/outlook/automation/OutlookStandin.h"

#include "app/windows/LogView.h"
#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QRadioButton>
#include <QTest>

namespace {

// The deletion run starts a second after the cleaning page shows; this only bounds a broken test.
constexpr int kCleaningWaitMs = 30000;

} // namespace

QString WizardFixture::Store() const
{
    return HomePath() + QStringLiteral("/data/pimstore/Outlook");
}

void WizardFixture::WriteItem(const QString& relative, const QString& text) const
{
    const QString path = Store() + QLatin1Char('/') + relative;
    // Creates missing parent folders and also succeeds when they exist. A failure here or below
    // ends this helper only, not the calling test.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Zero bytes written counts as a failure, so the text must not be empty. The file is closed
    // when it goes out of scope.
    QVERIFY(file.write(text.toUtf8()) > 0);
}

QStringList WizardFixture::Files(const QString& folder) const
{
    // Sorted by name, so tests can compare whole lists. A folder that does not exist gives an
    // empty list.
    return QDir(Store() + QLatin1Char('/') + folder).entryList(QDir::Files, QDir::Name);
}

QString WizardFixture::Contact(const QString& first, const QString& last, const QString& email,
                               const QString& modified)
{
    // N puts the last name first and FN the first name: Ann Lee gives N:Lee;Ann;;; and FN:Ann Lee.
    return QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nN:%2;%1;;;\r\nFN:%1 %2\r\nEMAIL;TYPE=INTERNET:%3\r\n"
                          "REV:%4\r\nEND:VCARD\r\n")
        .arg(first, last, email, modified);
}

namespace {

QString Calendar(const QString& component, const QString& body)
{
    // END follows the body directly, so the body has to finish with its own line break.
    return QStringLiteral(
               "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Kestrin//Tests//EN\r\nBEGIN:%1\r\n%2END:%1\r\n"
               "END:VCALENDAR\r\n")
        .arg(component, body);
}

QString Uid(const QString& summary, const QString& modified)
{
    // "Team lunch" modified at 20240101T000000Z becomes Team-lunch-20240101T000000Z. Copies with
    // different stamps therefore get different identifiers, while the same summary and stamp give
    // the same one.
    return QString(summary + QLatin1Char('-') + modified).replace(QLatin1Char(' '), QLatin1Char('-'));
}

} // namespace

QString WizardFixture::Event(const QString& summary, const QString& start, const QString& end,
                             const QString& modified)
{
    // The modified stamp fills both DTSTAMP and LAST-MODIFIED.
    return Calendar(
        QStringLiteral("VEVENT"),
        QStringLiteral("UID:%1\r\nDTSTAMP:%4\r\nSUMMARY:%2\r\nDTSTART:%3\r\nDTEND:%5\r\nLAST-MODIFIED:%4\r\n")
            .arg(Uid(summary, modified), summary, start, modified, end));
}

QString WizardFixture::Todo(const QString& summary, const QString& modified)
{
    return Calendar(QStringLiteral("VTODO"),
                    QStringLiteral("UID:%1\r\nDTSTAMP:%3\r\nSUMMARY:%2\r\nLAST-MODIFIED:%3\r\n")
                        .arg(Uid(summary, modified), summary, modified));
}

QString WizardFixture::Note(const QString& summary, const QString& modified)
{
    return Calendar(
        QStringLiteral("VJOURNAL"),
        QStringLiteral("UID:%1\r\nDTSTAMP:%3\r\nSUMMARY:%2\r\nDESCRIPTION:%2\r\nLAST-MODIFIED:%3\r\n")
            .arg(Uid(summary, modified), summary, modified));
}

void WizardFixture::cleanup()
{
    // The window goes first, while what the base fixture set up is still in place.
    CloseWindow();
    CleanerFixture::cleanup();
}

TfmMain* WizardFixture::OpenWindow()
{
    OutlookStandin::Register();
    TfmOLClean::SetUndoHook(&OutlookStandin::UndoRun); // as the program's start sets it
    auto* window = new TfmMain; // deletes itself when closed, as in the program
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        qWarning("the cleaner's window was not exposed");
    return window;
}

void WizardFixture::CloseWindow()
{
    // Tests that never opened a window come through here as well.
    if (!fmMain)
        return;
    fmMain->close();
    // Closing only schedules the deletion, so the pending delete is delivered here; otherwise the
    // old window could live on into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void WizardFixture::Click(const char* name) const
{
    Click(fmMain, name);
}

void WizardFixture::Click(QWidget* parent, const char* name)
{
    auto* button = Child<QAbstractButton>(parent, name);
    QVERIFY2(button, name);
    // A check box or radio button takes clicks on its mark and text only, not on the rest of
    // its row.
    const bool marked = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
    // On a row 400 by 20 the centre (200, 10) may lie beyond a short caption, while (8, 10) hits
    // the mark.
    const QPoint where = marked ? QPoint(8, button->height() / 2) : button->rect().center();
    // A user sees a page before clicking on it: the wizard takes no input just after a page shows.
    WaitForInput();
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, where);
}

void WizardFixture::WaitForInput()
{
    // Running out of time only warns; the caller goes on and its own checks decide.
    if (!QTest::qWaitFor([] { return BusyState::AcceptsInput(); }, 5000))
        qWarning("the cleaner's window took no input for five seconds");
}

RecordListModel* WizardFixture::List(int kind) const
{
    return fmMain->DataPage()->ListModel(kind);
}

QStringList WizardFixture::LogLines() const
{
    return Control<LogView>("memLog")->toPlainText().split(QLatin1Char('\n'));
}

bool WizardFixture::WaitForCleaning() const
{
    // Looks for the closing line as a whole log line, not as part of one, and returns false when
    // the time is up.
    return QTest::qWaitFor(
        [this] { return LogLines().contains(QStringLiteral("Deleting duplicates finished:")); },
        kCleaningWaitMs);
}
