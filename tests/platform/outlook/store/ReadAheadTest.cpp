// Reading a folder ahead of the walk on worker threads gives the walk exactly what reading each
// file on the walk's own thread gives: the same items, with the same values, in the same order,
// and the same reports in the same order; a file that changes after it was read ahead reads as it
// stands when the walk reaches it.

#include "tests/platform/outlook/StoreFixture.h"

#include "platform/outlook/store/FileOps.h"
#include "platform/outlook/store/FolderReadAhead.h"
#include "platform/outlook/automation/OutlookItem.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>

namespace {
// Every member's value of an item, as the object model gives it, one line each.
QStringList Values(const DispatchRef& item)
{
    auto* object = dynamic_cast<OutlookItem*>(item.get());
    if (!object)
        return {QStringLiteral("not an item")};
    QStringList lines;
    for (std::size_t i = 0; i < OutlookMembers::Count(); ++i) {
        const MemberId id = MemberId(i);
        if (!OutlookMembers::Has(id, object->Class()))
            continue;
        VARIANT value;
        VariantInit(&value);
        const HRESULT status = OutlookItem::Value(object->Values(), id, &value);
        QString text;
        if (value.vt == VT_BSTR)
            text = QString::fromUtf16(BstrView(value.bstrVal).data(), int(BstrView(value.bstrVal).size()));
        else if (value.vt == VT_I4)
            text = QString::number(value.lVal);
        else if (value.vt == VT_BOOL)
            text = QString::number(value.boolVal);
        else if (value.vt == VT_DATE)
            text = QString::number(value.date, 'g', 17);
        lines << QStringLiteral("%1 %2 %3=%4")
                     .arg(QString::number(status), QString::number(value.vt),
                          QString::fromUtf16(OutlookMembers::Info(id).name.data(),
                                             int(OutlookMembers::Info(id).name.size())),
                          text);
        VariantClear(&value);
    }
    return lines;
}

class ReadAheadTest : public StoreFixture
{
protected:
    void TearDown() override
    {
        FolderReadAhead::SetThreads(-1);
        StoreFixture::TearDown();
    }

    // Every item of a folder with every value, then the reports of the walk.
    std::vector<QStringList> Read(int folder)
    {
        ClearReports();
        std::vector<QStringList> read;
        for (const DispatchRef& item : Items(Folder(folder)))
            read.push_back(Values(item));
        read.push_back(Reports());
        return read;
    }

    // More files than the workers may read ahead at once, good ones and bad ones, vdir files and
    // files of many items.
    void LayOutFolders()
    {
        for (int i = 0; i < 400; ++i) {
            const std::string n = std::to_string(1000 + i);
            switch (i % 50) {
            case 7:
                Write("Contacts/" + n + ".vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Cut sho");
                break;
            case 19:
                Write("Contacts/" + n + ".vcf", VCard("a" + n, "FN:First " + n + "\r\n") +
                                                    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\xff\r\nEND:VCARD\r\n" +
                                                    VCard("b" + n, "FN:Second " + n + "\r\n"));
                break;
            case 33:
                Write("Contacts/" + n + ".vcf", "");
                break;
            default:
                Write("Contacts/" + n + ".vcf",
                      VCard("c" + n, "N:Doe" + n + ";John;;;\r\nFN:John Doe" + n + "\r\nEMAIL;TYPE=WORK:j" + n +
                                         "@example.org\r\nTEL;TYPE=CELL:+1 555 " + n + "\r\nBDAY:1980-03-22\r\n"));
            }
            const std::string day = std::to_string(10 + i % 18);
            std::string event = "BEGIN:VEVENT\r\nUID:e" + n + "\r\nSUMMARY:Meeting " + n + "\r\nDTSTART:202403" + day +
                                "T090000Z\r\nDTEND:202403" + day + "T100000Z\r\n";
            if (i % 10 == 0)
                event += "RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=5\r\n";
            event += "END:VEVENT\r\n";
            if (i % 10 == 0) // an exception of the recurring event travels with it
                event += "BEGIN:VEVENT\r\nUID:e" + n + "\r\nRECURRENCE-ID:202403" + day +
                         "T090000Z\r\nSUMMARY:Moved\r\nDTSTART:202403" + day + "T110000Z\r\nEND:VEVENT\r\n";
            if (i % 50 == 21)
                event = "BEGIN:VEVENT\r\nSUMMARY:No end\r\n";
            Write("Calendar/" + n + ".ics", Calendar(event));
        }
    }
};
} // namespace

TEST_F(ReadAheadTest, WorkersGiveTheSameItemsValuesAndReportsInTheSameOrder)
{
    LayOutFolders();
    for (const int folder : {10, 9}) {
        SCOPED_TRACE(folder);
        FolderReadAhead::SetThreads(0);
        const std::vector<QStringList> alone = Read(folder);
        ASSERT_GT(alone.size(), 350u);
        ASSERT_FALSE(alone.back().isEmpty()); // the bad files were reported
        for (const int threads : {1, 3}) {
            SCOPED_TRACE(threads);
            FolderReadAhead::SetThreads(threads);
            EXPECT_EQ(Read(folder), alone);
        }
    }
}

// The workers have read every file before three of them change; the walk then reads those again,
// and takes the others' file objects as the files' one objects.
TEST_F(ReadAheadTest, AFileChangedAfterItWasReadAheadReadsAsItStands)
{
    for (int i = 0; i < 20; ++i)
        Write("Contacts/" + std::to_string(1000 + i) + ".vcf",
              VCard(std::to_string(i), "FN:Before\r\n") + (i == 3 ? VCard("x", "FN:Before\r\n") : ""));
    FolderReadAhead::SetThreads(2);
    FolderReadAhead reader(StoreFolder(Store() + "/Contacts").ItemFiles());
    for (int wait = 0; reader.Ready() < 20 && wait < 10000; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(reader.Ready(), 20u);
    Write("Contacts/1019.vcf", VCard("19", "FN:After the change\r\n"));
    Write("Contacts/1010.vcf", VCard("10", "FN:Changed\r\nNOTE:longer now\r\n"));
    std::filesystem::remove(Store() + "/Contacts/1005.vcf");

    QStringList names;
    while (reader.More()) {
        FolderReadAhead::FileItems next = reader.TakeNext();
        for (const ParsedItem& item : next.items) {
            const std::u16string_view name = item.values.Text(MemberId::FullName);
            names << QString::fromUtf16(name.data(), int(name.size()));
        }
        EXPECT_EQ(StoreFile::Open(next.file->Path(), next.file->Kind()), next.file);
    }
    ASSERT_EQ(names.size(), 20);
    EXPECT_EQ(names[10], QStringLiteral("Changed"));
    EXPECT_EQ(names.back(), QStringLiteral("After the change"));
    EXPECT_EQ(names.count(QStringLiteral("Before")), 18);
    EXPECT_TRUE(Reported(QStringLiteral("1005.vcf")));
}

// Asking for files ahead of their reads opens what lies among them without waiting on it: a FIFO
// named like an item file, a missing file and a directory are passed over, and the walk reads the
// folder as before. The first file is put out of memory first, as on a cold cache, so that the
// files are really asked for.
TEST_F(ReadAheadTest, AskingAheadOnAColdCachePassesOverWhatIsNoFile)
{
    const std::string contacts = Store() + "/Contacts";
    for (int i = 0; i < 5; ++i)
        Write("Contacts/" + std::to_string(1000 + i) + ".vcf", VCard(std::to_string(i), "FN:Ann\r\n"));
    ASSERT_EQ(::mkfifo((contacts + "/1005.vcf").c_str(), 0600), 0);
    std::filesystem::create_directory(contacts + "/1006.vcf.d");
    const std::string first = contacts + "/1000.vcf";
    const int fd = ::open(first.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    char byte;
    iovec buffer{&byte, 1};
    const bool cold = ::preadv2(fd, &buffer, 1, 0, RWF_NOWAIT) < 0 && errno == EAGAIN;
    ::close(fd);
    if (!cold)
        GTEST_SKIP() << "this file system keeps the file in memory";

    FileOps::AskAhead({first, contacts + "/1005.vcf", contacts + "/missing.vcf", contacts + "/1006.vcf.d",
                       contacts + "/1004.vcf"});
    FolderReadAhead::SetThreads(2);
    EXPECT_EQ(Items(Folder(10)).size(), 5u);
}
