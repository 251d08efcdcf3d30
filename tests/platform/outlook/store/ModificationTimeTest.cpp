// An item without REV or LAST-MODIFIED takes its file's modification time as its
// LastModificationTime. Deleting other items of its file rewrites the file; the survivor's time
// must not change with that, or which copy of a duplicate is the newest would change from one
// cleaning run to the next.

#include "tests/platform/outlook/StoreFixture.h"

#include "platform/outlook/format/OutlookDate.h"

#include <map>

#include <sys/stat.h>

#include <fcntl.h>

namespace {
class ModificationTimeTest : public StoreFixture
{
protected:
    void SetTime(const std::string& relative, std::time_t seconds) const
    {
        const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (Store() + "/" + relative).c_str(), times, 0), 0);
    }

    std::map<QString, QString> Times(int folder) const
    {
        std::map<QString, QString> times;
        for (const DispatchRef& item : Items(Folder(folder)))
            times[item.Text(u"Subject")] = OutlookDate::Format(item.Date(u"LastModificationTime"));
        return times;
    }
};
} // namespace

TEST_F(ModificationTimeTest, ASurvivorKeepsItsTimeWhenItsFileIsRewritten)
{
    struct Case
    {
        const char* file;
        int folder;
        std::string text;
    };
    const auto event = [](const std::string& uid) {
        return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTART:20240301T100000Z\r\nSUMMARY:" + uid + "\r\nEND:VEVENT\r\n";
    };
    const Case cases[] = {
        {"Contacts/export.vcf", 10, VCard("Ann", "FN:Ann\r\n") + VCard("Bob", "FN:Bob\r\n") + VCard("Cy", "FN:Cy\r\n")},
        {"Calendar/export.ics", 9, Calendar(event("Ann") + event("Bob") + event("Cy"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Write(c.file, c.text);
        SetTime(c.file, 1588334400); // 2020-05-01 12:00 UTC
        const std::map<QString, QString> before = Times(c.folder);
        ASSERT_EQ(before.size(), 3u);
        EXPECT_EQ(before.at(QStringLiteral("Bob")), QStringLiteral("2020-05-01 14:00:00"));
        for (const DispatchRef& item : Items(Folder(c.folder))) {
            if (item.Text(u"Subject") == QLatin1String("Ann")) {
                EXPECT_EQ(item.CallMethod(u"Delete"), S_OK);
            }
        }
        ASSERT_EQ(Read(c.file).find("Ann"), std::string::npos) << "the file was not rewritten";
        std::map<QString, QString> after = Times(c.folder);
        EXPECT_EQ(after.size(), 2u);
        EXPECT_EQ(after[QStringLiteral("Bob")], before.at(QStringLiteral("Bob")));
        EXPECT_EQ(after[QStringLiteral("Cy")], before.at(QStringLiteral("Cy")));
    }
}
