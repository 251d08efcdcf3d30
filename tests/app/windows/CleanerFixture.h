#pragma once
// What every test of the cleaner's windows shares: a scratch home with its own data and settings
// folders (so nothing reaches the real home), modal windows answered in advance, the settings
// record and debug log as at program start, and the desktop opener replaced by a recorder.

#include "RecordingOpener.h"
#include "TempFolder.h"

#include <QObject>
#include <QString>
#include <memory>

class CleanerFixture : public QObject
{
    Q_OBJECT

protected:
    QString HomePath() const;   // the scratch home
    QString DataFolder() const; // the cleaner's data folder, ending with "/"
    QString IniPath() const;    // the cleaner's settings file
    QString ReadIni() const;    // its whole text, empty when it does not exist

    // The argument the desktop opener was last started with, empty when it was not started within
    // a generous wait. Each call expects one new start.
    QString OpenedText();
    // True when the opener was not started (checked after the events of a click are done).
    bool OpenerNotStarted() const;

    template <typename T> static T* Child(QObject* parent, const char* name)
    {
        return parent->findChild<T*>(QString::fromLatin1(name));
    }

protected slots:
    void initTestCase();
    void init();
    void cleanup();

private:
    std::unique_ptr<TempFolder> m_home;
    std::unique_ptr<TempFolder> m_openerFolder;
    std::unique_ptr<RecordingOpener> m_opener;
};
