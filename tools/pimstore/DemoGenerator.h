#pragma once
// Writes deterministic sample data into a store: contacts, appointments, tasks and notes that
// look like a real address book and calendar: every original has a name or subject of its own, and
// the duplicates are of the kinds a cleaner meets: exact copies, copies differing in fields the
// default duplicate criteria ignore, and older and newer copies of one item. The same options and
// seed always give the same files.

#include <QString>

#include <cstdint>
#include <string>

struct DemoOptions
{
    int contacts = 200;
    int events = 100;
    int tasks = 50;
    int notes = 30;
    double dupRate = 0.2; // the share of each kind's items that are copies: the duplicates found
    std::uint64_t seed = 1;
};

class DemoGenerator
{
public:
    DemoGenerator(const DemoOptions& options, std::string contacts, std::string calendar, std::string tasks,
                  std::string notes);
    // Writes everything; false with the reason on the first failure.
    bool Write(QString* problem);
    int ItemsWritten() const { return m_written; }

private:
    std::uint64_t Next();
    int Below(int bound) { return bound > 0 ? int(Next() % std::uint64_t(bound)) : 0; }
    bool Save(const std::string& folder, const std::string& name, const std::string& text, QString* problem);
    bool WriteContacts(QString* problem);
    bool WriteEvents(QString* problem);
    bool WriteTasks(QString* problem);
    bool WriteNotes(QString* problem);
    int Duplicates(int count) const;

    DemoOptions m_options;
    std::string m_contacts, m_calendar, m_tasks, m_notes;
    std::uint64_t m_state;
    int m_written = 0;
};
