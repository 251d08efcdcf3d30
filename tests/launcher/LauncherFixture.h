#pragma once
// What every launcher window test shares: a scratch home with its own data folder, modal windows
// answered in advance, the launcher window itself and the markers left by started programs.

#include "launcher/Main.h"

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// One marker file: how a started program was started.
struct StartedProgram
{
    qint64 pid = 0;
    QStringList arguments; // argv, the program's own path first
    QString folder;        // its current folder
};

class LauncherFixture : public QObject
{
    Q_OBJECT

protected:
    // The folder of the running test program, with its trailing "/": the launcher's own folder.
    static QString ProgramFolder();

    QString DataFolder() const; // $XDG_DATA_HOME
    QString IniPath() const;    // the launcher's settings file in its data folder
    void WriteIni(const QString& path, const QByteArray& text) const;
    QString ReadAppID(const QString& path) const; // the AppID line's value, or a null text

    TfmMain* OpenWindow();
    void CloseWindow(); // closes and destroys the window, as ending the program does
    TfmMain* Window() const { return m_window.get(); }

    template <typename T>
    T* Control(const char* name) const
    {
        return m_window->findChild<T*>(QString::fromLatin1(name));
    }
    // The object names of the pictures that are visible.
    QStringList VisiblePictures() const;
    // Picks list position `index` in cbApp with the keyboard, as a user would.
    void ChooseWithKeys(int index);

    // Waits until `count` markers are there (the programs run on their own) and returns them.
    QList<StartedProgram> WaitForMarkers(int count) const;
    QString MarkerFolder() const;

private slots:
    void init();
    void cleanup();

private:
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<TfmMain> m_window;
};
