#pragma once
// What the tests of the wizard share beyond the cleaner's fixture: a store of the Outlook stand-in
// in the scratch home, laid out item by item, and the main window opened as the program opens it.

#include "CleanerFixture.h"

#include "app/windows/Main.h"

#include <QStringList>

class RecordListModel;

class WizardFixture : public CleanerFixture
{
    Q_OBJECT

protected:
    // The default profile's store and its item files.
    QString Store() const;
    void WriteItem(const QString& relative, const QString& text) const;
    QStringList Files(const QString& folder) const; // item files of a store folder, sorted

    // vCard, event, to-do and note texts; `modified` is a UTC stamp such as "20240101T000000Z".
    static QString Contact(const QString& first, const QString& last, const QString& email,
                           const QString& modified);
    static QString Event(const QString& summary, const QString& start, const QString& end,
                         const QString& modified);
    static QString Todo(const QString& summary, const QString& modified);
    static QString Note(const QString& summary, const QString& modified);

    TfmMain* OpenWindow();
    void CloseWindow(); // as the user does; waits until the window is gone
    // Clicks a button of the main window (or of `parent`) where a user would.
    void Click(const char* name) const;
    static void Click(QWidget* parent, const char* name);
    // Until the main window acts on input again (it holds input back just after a job or a new page).
    static void WaitForInput();
    template <typename T> T* Control(const char* name) const { return Child<T>(fmMain, name); }
    RecordListModel* List(int kind) const;
    QStringList LogLines() const; // the cleaning page's log
    bool WaitForCleaning() const; // until the deletion run has ended

protected slots:
    void cleanup(); // closes a window a test left open, then the cleaner's cleanup
};
