// Items answer a name passed at an address they have seen before exactly as they answer it at a
// new one: the same member, or the same refusal, whatever the text there was before and whatever
// class of item was asked.

#include "tests/platform/outlook/StoreFixture.h"

#include <algorithm>
#include <string>

namespace {
class NameLookupTest : public StoreFixture
{
};

struct Lookup
{
    HRESULT status;
    DISPID id;
    bool operator==(const Lookup&) const = default;
};

Lookup LookUp(IDispatch* item, char16_t* name)
{
    LPOLESTR names[] = {name};
    Lookup result{E_FAIL, DISPID_UNKNOWN};
    result.status = item->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &result.id);
    return result;
}
} // namespace

TEST_F(NameLookupTest, AReusedNameBufferIsLookedUpAsANewOne)
{
    Write("Contacts/1.vcf", VCard("c", "FN:Ann Smith\r\nEMAIL:ann@example.org\r\n"));
    Write("Contacts/2.ics", Calendar("BEGIN:VEVENT\r\nUID:e\r\nDTSTART:20240301T100000Z\r\nSUMMARY:Talk\r\n"
                                     "END:VEVENT\r\n"));
    const std::vector<DispatchRef> items = Items(Folder(10));
    ASSERT_EQ(items.size(), 2u);
    IDispatch* contact = items[0].get();
    IDispatch* event = items[1].get();
    const struct
    {
        IDispatch* item;
        std::u16string name;
    } cases[] = {
        {contact, u"FullName"},      {contact, u"fullNAME"},     {event, u"FullName"}, {event, u"Start"},
        {contact, u"Start"},         {contact, u"Email1Address"}, {contact, u"Email1Addres"},
        {contact, u"Email1Address"}, {event, u"Subject"},        {contact, u"Subject"}, {contact, u"FullName"},
    };
    char16_t reused[64];
    for (int round = 0; round < 2; ++round) {
        for (const auto& lookup : cases) {
            SCOPED_TRACE(QString::fromStdU16String(lookup.name).toStdString());
            std::fill(std::begin(reused), std::end(reused), u'\0');
            std::copy(lookup.name.begin(), lookup.name.end(), reused);
            std::u16string fresh = lookup.name;
            EXPECT_EQ(LookUp(lookup.item, reused), LookUp(lookup.item, fresh.data()));
        }
    }
    EXPECT_EQ(items[0].Text(u"FullName"), QStringLiteral("Ann Smith"));
    EXPECT_EQ(items[1].Text(u"Subject"), QStringLiteral("Talk"));
}
