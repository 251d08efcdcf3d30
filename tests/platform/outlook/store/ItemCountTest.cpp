// Items.Count, counted from the folder's files without parsing them, equals what the walk of the
// folder gives on a folder of vdir files and multi-item exports: exports large enough to be
// scanned, with text that looks like a BEGIN line inside a line, items of the other calendar
// kinds beside the folder's own, and a sub-folder.

#include "tests/platform/outlook/StoreFixture.h"

#include "platform/outlook/store/FileBackend.h"

namespace {
// A file of `items` components made by `make(i)`, grown past the size below which a file counts
// as one item, so that its components are counted.
template <class Make> std::string LargeExport(Make make)
{
    std::string text;
    for (int i = 0; text.size() <= std::size_t(FileFolder::kOneItemBytes) * 2; ++i)
        text += make(i);
    return text;
}

std::string Padding()
{
    // Text that must not count: BEGIN lines inside a line, not at its start.
    return "NOTE:x BEGIN:VCARD BEGIN:VEVENT BEGIN:VTODO " + std::string(300, 'p') + "\r\n";
}

struct CountCase
{
    const char* name;
    int number;
    const char* subFolder; // empty: the default folder itself
};

void PrintTo(const CountCase& count, std::ostream* out)
{
    *out << count.name;
}

class ItemCountTest : public StoreFixture, public ::testing::WithParamInterface<CountCase>
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        for (int i = 0; i < 5; ++i)
            Write("Contacts/" + std::to_string(i) + ".vcf",
                  VCard("c" + std::to_string(i), "FN:Own " + std::to_string(i) + "\r\n"));
        Write("Contacts/export.vcf", LargeExport([](int i) {
                  return VCard("e" + std::to_string(i),
                               "FN:Exported " + std::to_string(i) + "\r\n" + Padding());
              }));
        Write("Contacts/Imported/more.vcf", LargeExport([](int i) {
                  return VCard("m" + std::to_string(i), "FN:More " + std::to_string(i) + "\r\n" + Padding());
              }));
        for (int i = 0; i < 3; ++i)
            Write("Calendar/" + std::to_string(i) + ".ics",
                  Calendar("BEGIN:VEVENT\r\nUID:v" + std::to_string(i) +
                           "\r\nDTSTART:20260101T100000Z\r\nSUMMARY:Event\r\nEND:VEVENT\r\n"));
        for (int i = 0; i < 2; ++i)
            Write("Tasks/" + std::to_string(i) + ".ics",
                  Calendar("BEGIN:VTODO\r\nUID:t" + std::to_string(i) + "\r\nSUMMARY:Task\r\nEND:VTODO\r\n"));
        // Events and tasks in one export of the calendar: each folder shows its own kind.
        Write("Calendar/export.ics", Calendar(LargeExport([](int i) {
                  const std::string uid = std::to_string(i);
                  return i % 3 == 0 ? "BEGIN:VTODO\r\nUID:et" + uid + "\r\nSUMMARY:Task\r\n" + Padding() +
                                          "END:VTODO\r\n"
                                    : "BEGIN:VEVENT\r\nUID:ee" + uid +
                                          "\r\nDTSTART:20260101T100000Z\r\nSUMMARY:Event\r\n" + Padding() +
                                          "END:VEVENT\r\n";
              })));
    }

    DispatchRef CaseFolder() const
    {
        const DispatchRef folder = Folder(GetParam().number);
        if (!*GetParam().subFolder)
            return folder;
        for (const DispatchRef& sub : SubFolders(folder))
            if (sub.Text(u"Name") == QLatin1String(GetParam().subFolder))
                return sub;
        return DispatchRef();
    }
};

TEST_P(ItemCountTest, CountEqualsTheItemsTheWalkGives)
{
    const DispatchRef folder = CaseFolder();
    ASSERT_TRUE(folder);
    const DispatchRef items = folder.Object(u"Items");
    ASSERT_TRUE(items);
    VARIANT count;
    VariantInit(&count);
    ASSERT_EQ(items.Invoke(u"Count", DISPATCH_PROPERTYGET, {}, &count), S_OK);
    ASSERT_EQ(count.vt, VT_I4);
    const std::size_t walked = Items(folder).size();
    EXPECT_GT(walked, 5u); // the export's items are among them
    EXPECT_EQ(std::size_t(count.lVal), walked);
}

// A file scanned in chunks counts the same wherever a chunk ends: at a line start, inside a BEGIN
// line's marker, just after it, or inside a long line.
class ChunkEndTest : public StoreFixture, public ::testing::WithParamInterface<int>
{
};

TEST_P(ChunkEndTest, CountEqualsTheItemsTheWalkGives)
{
    // The BEGIN line of item "x" starts GetParam() bytes before the first chunk ends (after it,
    // when negative).
    const std::size_t target = FileFolder::kScanChunk - std::size_t(GetParam());
    std::string text;
    for (int i = 0; text.size() + 3000 < target; ++i)
        text += VCard("b" + std::to_string(i), "FN:Before " + std::to_string(i) + "\r\n" + Padding());
    const std::string filler = VCard("f", "FN:Filler\r\nNOTE:\r\n");
    ASSERT_LT(text.size() + filler.size(), target);
    text += VCard("f", "FN:Filler\r\nNOTE:" + std::string(target - text.size() - filler.size(), 'p') + "\r\n");
    ASSERT_EQ(text.size(), target);
    if (target > FileFolder::kScanChunk + 20) {
        // The next chunk starts inside the filler's line, with text that would count at a line start.
        const std::string marker = "BEGIN:VCARD";
        ASSERT_EQ(text.substr(FileFolder::kScanChunk, marker.size()), std::string(marker.size(), 'p'));
        text.replace(FileFolder::kScanChunk, marker.size(), marker);
    }
    text += VCard("x", "FN:At the end of a chunk\r\n");
    for (int i = 0; i < 50; ++i)
        text += VCard("a" + std::to_string(i), "FN:After " + std::to_string(i) + "\r\n" + Padding());
    Write("Contacts/export.vcf", text);

    const DispatchRef folder = Folder(10);
    VARIANT count;
    VariantInit(&count);
    ASSERT_EQ(folder.Object(u"Items").Invoke(u"Count", DISPATCH_PROPERTYGET, {}, &count), S_OK);
    EXPECT_EQ(std::size_t(count.lVal), Items(folder).size());
}

// The chunk ends at x's line start (0), inside "BEGIN:VCARD" (5), after it, before its line break
// (12), and inside the filler's long line (-100), so that the next chunk starts inside a line.
INSTANTIATE_TEST_SUITE_P(Offsets, ChunkEndTest, ::testing::Values(0, 5, 12, -100));

INSTANTIATE_TEST_SUITE_P(Folders, ItemCountTest,
                         ::testing::Values(CountCase{"Contacts", 10, ""},
                                           CountCase{"ContactsSubFolder", 10, "Imported"},
                                           CountCase{"Calendar", 9, ""}, CountCase{"Tasks", 13, ""}),
                         [](const ::testing::TestParamInfo<CountCase>& info) {
                             return std::string(info.param.name);
                         });
} // namespace
