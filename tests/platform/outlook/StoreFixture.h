#pragma once
// The fixture of the stand-in's tests: a private home with its own XDG folders (nothing touches
// the real home), the stand-in registered as "Outlook.Application", its diagnostic lines
// captured, and helpers to lay out store files and walk them through the object model.

#include "tests/platform/outlook/DispatchRef.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <ostream>
#include <string>
#include <vector>

// What a run of the pimstore program gave: its exit status (-1 when it did not end normally) and
// its output.
struct ToolRun
{
    int status = -1;
    QString out;
    QString err;
};

class StoreFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The default store's directory ($XDG_DATA_HOME/pimstore/Outlook).
    std::string Store() const;
    std::string Home() const { return m_home; }
    // Writes `text` to a file under the store (parent folders created).
    void Write(const std::string& relative, const std::string& text) const;
    // Copies a fixture of tests/data/pimstore into the store.
    void CopyFixture(const std::string& fixture, const std::string& relative) const;
    std::string Read(const std::string& relative) const;
    bool Exists(const std::string& relative) const;
    // Item files (not hidden ones) in a store folder, sorted.
    std::vector<std::string> FilesIn(const std::string& relative) const;

    DispatchRef NameSpace() const;
    DispatchRef Folder(int number) const;
    // Every item of a folder (not its sub-folders), in the order GetFirst/GetNext give them.
    static std::vector<DispatchRef> Items(const DispatchRef& folder) { return Walk(folder, u"Items"); }
    static std::vector<DispatchRef> SubFolders(const DispatchRef& folder) { return Walk(folder, u"Folders"); }
    // The Subject of every item of default folder `number`, in walk order.
    QStringList Subjects(int number) const
    {
        QStringList subjects;
        for (const DispatchRef& item : Items(Folder(number)))
            subjects << item.Text(u"Subject");
        return subjects;
    }
    // The objects of a folder's collection, GetFirst then GetNext until none comes.
    static std::vector<DispatchRef> Walk(const DispatchRef& folder, std::u16string_view collectionName);

    // Diagnostic lines the stand-in reported since SetUp (or the last ClearReports).
    const QStringList& Reports() const { return m_reports; }
    void ClearReports() { m_reports.clear(); }
    bool Reported(const QString& part) const;

    static std::string FixturePath(const std::string& fixture);

    // Runs the pimstore program in the fixture's home, as a user would, with `input` on its
    // standard input.
    ToolRun Pimstore(const QStringList& arguments, const QByteArray& input = QByteArray()) const;

private:
    std::string m_home;
    QStringList m_reports;
};

// Texts in test failures as text rather than as code units.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// The body of a vCard 3.0 with the given lines between VERSION and END.
std::string VCard(const std::string& uid, const std::string& lines);
// A VCALENDAR around the given components.
std::string Calendar(const std::string& components);
// UTF-8 text as UTF-16 in either byte order, without a byte-order mark.
std::string Utf16(const std::string& utf8, bool littleEndian);
