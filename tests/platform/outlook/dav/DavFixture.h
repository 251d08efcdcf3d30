#pragma once
// The fixture of the server account tests: the stand-in's fixture (a private home, the stand-in
// registered, its diagnostic lines captured) with a Radicale server of its own, a profile "Work"
// naming it, and helpers to seed it and to log on through the object model.

#include "tests/RadicaleServer.h"
#include "tests/platform/outlook/StoreFixture.h"

class DavFixture : public StoreFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes profiles.ini: a local default profile "Outlook" and the server profile "Work" at
    // `url` (the server's root unless given) with user "ann", plus `extra` lines of its section.
    void WriteProfile(const QString& url = QString(), const QString& extra = QString()) const;
    // A namespace logged on to "Work"; `status` is Logon's.
    DispatchRef LogOn(const QString& password = QStringLiteral("secret"), HRESULT* status = nullptr) const;
    static DispatchRef DefaultFolder(const DispatchRef& nameSpace, int number, HRESULT* status = nullptr);
    // The values of Subject (or FullName) of a folder's items, in the order they come.
    static QStringList Subjects(const DispatchRef& folder);
    // The profile's local Deleted Items and the item files in it.
    std::string DeletedItems() const;
    std::vector<std::string> DeletedFiles() const;

    RadicaleServer m_server;
};

// Texts of test items.
std::string Contact(const std::string& uid, const std::string& name,
                    const std::string& extra = std::string());
std::string Event(const std::string& uid, const std::string& summary,
                  const std::string& extra = std::string());
std::string Todo(const std::string& uid, const std::string& summary);
std::string Journal(const std::string& uid, const std::string& summary);
