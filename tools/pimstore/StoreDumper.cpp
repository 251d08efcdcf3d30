/*
 * Prints the items of an Outlook default folder and the folders below it through late-bound
 * IDispatch calls. Open must succeed before Dump, as it obtains the application and the name space
 * that Dump asks for the folder; the object holds both until it is destroyed. Dump hands the root
 * folder to DumpFolder, which prints a line per item and then calls itself for the sub-folders.
 * Call resolves a member name and invokes it; CallForObject builds on it for members that return
 * objects, Property for values shown as text. Folders, collections and items are released by the
 * function that asked for them.
 */
#include "tools/pimstore/StoreDumper.h"

#include "platform/com/ClassRegistry.h"
#include "platform/outlook/base/TerminalText.h"
#include "platform/outlook/format/OutlookDate.h"
#include "platform/outlook/format/OutlookMembers.h"

namespace {
// Sub-folders deeper than this are not followed (the store refuses loops already; this guards
// against absurd nesting).
constexpr int kMaxDepth = 64;

// Looks the member's id up by name on each call and then invokes it, so a name the object does not
// know fails before anything runs. `args` stand in reverse order, as Invoke expects; `result` may
// be null when the caller wants no value.
HRESULT Call(IDispatch* object, std::u16string_view name, WORD kind, VARIANT* args, UINT count,
             VARIANT* result)
{
    // GetIDsOfNames wants a writable, null-terminated string; a string_view promises neither, so
    // the name is copied.
    std::u16string member(name);
    LPOLESTR names[] = {member.data()};
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr))
        return hr;
    DISPPARAMS params{args, nullptr, count, 0};
    return object->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, kind, &params, result, nullptr, nullptr);
}

// The object a call returns, or null; the caller releases it.
IDispatch* CallForObject(IDispatch* object, std::u16string_view name, WORD kind, VARIANT* args = nullptr,
                         UINT count = 0, HRESULT* status = nullptr)
{
    VARIANT result;
    VariantInit(&result);
    const HRESULT hr = Call(object, name, kind, args, count, &result);
    if (status)
        *status = hr;
    // A call can succeed and still give no object. The status then reports success beside a null
    // result, which is why Open and Dump fall back to E_FAIL. Clearing the variant frees whatever
    // else came back.
    if (FAILED(hr) || result.vt != VT_DISPATCH || !result.pdispVal) {
        VariantClear(&result);
        return nullptr;
    }
    return result.pdispVal; // the variant's reference passes to the caller
}

// A property as the object model reports it, as text: dates as "YYYY-MM-DD HH:MM:SS" (empty for
// Outlook's "no date"), bools as 1 or 0. False when the item has no such member.
bool Property(IDispatch* item, std::u16string_view name, QString* text)
{
    VARIANT value;
    VariantInit(&value);
    const HRESULT hr = Call(item, name, DISPATCH_PROPERTYGET, nullptr, 0, &value);
    // Cleared before the status is tested, so a failed read leaves an empty text and not the
    // caller's previous value.
    text->clear();
    if (FAILED(hr))
        return false;
    // Other variant types, an empty variant among them, give an empty text but still count as a
    // member the item has.
    switch (value.vt) {
    case VT_BSTR: {
        const std::u16string_view view = BstrView(value.bstrVal);
        *text = TerminalText::Escape(QString::fromUtf16(view.data(), int(view.size())));
        break;
    }
    case VT_I4:
        *text = QString::number(value.lVal);
        break;
    case VT_BOOL:
        *text = value.boolVal ? QStringLiteral("1") : QStringLiteral("0");
        break;
    case VT_DATE:
        *text = OutlookDate::Format(value.date);
        break;
    default:
        break;
    }
    VariantClear(&value);
    return true;
}

void Print(std::FILE* out, const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), out);
}
} // namespace

StoreDumper::~StoreDumper()
{
    // Released in the reverse of the order Open obtained them. Either may be null when Open
    // stopped early or was never called.
    if (m_nameSpace)
        m_nameSpace->Release();
    if (m_application)
        m_application->Release();
}

// The numbers are Outlook's default folders: 10 contacts, 9 calendar, 13 tasks, 12 notes. Deleted
// Items (3) can hold every kind of item and takes the short default list.
std::vector<std::u16string> StoreDumper::Columns(int number)
{
    switch (number) {
    case 10:
        return {u"Class",
                u"EntryID",
                u"FullName",
                u"FirstName",
                u"MiddleName",
                u"LastName",
                u"Email1Address",
                u"CompanyName",
                u"BusinessTelephoneNumber",
                u"MobileTelephoneNumber",
                u"LastModificationTime"};
    case 9:
        return {u"Class",    u"EntryID",     u"Subject",
                u"Start",    u"End",         u"AllDayEvent",
                u"Location", u"IsRecurring", u"LastModificationTime"};
    case 13:
        return {u"Class",           u"EntryID",    u"Subject",
                u"DueDate",         u"Importance", u"Status",
                u"PercentComplete", u"Complete",   u"LastModificationTime"};
    case 12:
        return {u"Class", u"EntryID", u"Subject", u"Color", u"LastModificationTime"};
    default:
        return {u"Class", u"EntryID", u"Subject", u"LastModificationTime"};
    }
}

HRESULT StoreDumper::Open(const QString& profile, const QString& password)
{
    CLSID clsid;
    // Each step runs only if the one before succeeded, so `hr` ends as the status of the first
    // that failed.
    HRESULT hr = CLSIDFromProgID(u"Outlook.Application", &clsid);
    IUnknown* unknown = nullptr;
    if (SUCCEEDED(hr))
        hr =
            CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_IUnknown, reinterpret_cast<void**>(&unknown));
    if (SUCCEEDED(hr))
        hr = OleRun(unknown);
    if (SUCCEEDED(hr))
        hr = unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&m_application));
    // QueryInterface took a reference of its own, so this one is dropped on success and on failure
    // alike.
    if (unknown)
        unknown->Release();
    if (FAILED(hr))
        return hr;

    VARIANT mapi;
    VariantInit(&mapi);
    VariantSetString(&mapi, u"MAPI");
    m_nameSpace = CallForObject(m_application, u"GetNameSpace", DISPATCH_METHOD, &mapi, 1, &hr);
    VariantClear(&mapi);
    if (!m_nameSpace)
        return FAILED(hr) ? hr : E_FAIL;

    // Arguments stand last first.
    VARIANT args[2];
    VariantInit(&args[0]);
    VariantInit(&args[1]);
    // Logon takes the profile first and the password second, so the profile goes into the higher
    // index.
    VariantSetString(&args[1],
                     std::u16string_view(reinterpret_cast<const char16_t*>(profile.utf16()), profile.size()));
    VariantSetString(
        &args[0], std::u16string_view(reinterpret_cast<const char16_t*>(password.utf16()), password.size()));
    hr = Call(m_nameSpace, u"Logon", DISPATCH_METHOD, args, 2, nullptr);
    VariantClear(&args[0]);
    VariantClear(&args[1]);
    return hr;
}

// Needs a successful Open, since the name space is used unchecked. `items` is set to zero once the
// folder is found and stays untouched when it is not.
HRESULT StoreDumper::Dump(int number, bool everyMember, std::FILE* out, int* items)
{
    VARIANT arg;
    VariantInit(&arg);
    VariantSetLong(&arg, number);
    HRESULT hr = S_OK;
    IDispatch* folder = CallForObject(m_nameSpace, u"GetDefaultFolder", DISPATCH_METHOD, &arg, 1, &hr);
    if (!folder)
        return FAILED(hr) ? hr : E_FAIL;
    *items = 0;
    const bool read = DumpFolder(folder, QString(), number, everyMember, out, items, 0);
    folder->Release();
    return read ? S_OK : E_FAIL;
}

bool StoreDumper::DumpFolder(IDispatch* folder, const QString& parentPath, int number, bool everyMember,
                             std::FILE* out, int* items, int depth)
{
    bool read = true;
    QString name;
    // The result is ignored: a folder without a readable name adds an empty part to the path.
    Property(folder, u"Name", &name);
    const QString path = parentPath.isEmpty() ? name : parentPath + QLatin1Char('/') + name;

    if (IDispatch* collection = CallForObject(folder, u"Items", DISPATCH_PROPERTYGET)) {
        HRESULT status = S_OK;
        IDispatch* item = CallForObject(collection, u"GetFirst", DISPATCH_METHOD, nullptr, 0, &status);
        // A folder that could not be read is no empty folder.
        read = SUCCEEDED(status);
        while (item) {
            QStringList fields{path};
            if (everyMember) {
                for (std::size_t i = 0; i < OutlookMembers::Count(); ++i) {
                    const MemberInfo& info = OutlookMembers::Info(MemberId(i));
                    QString value;
                    // Members the item lacks are left out here, so lines differ in length; the
                    // Name= prefix tells the fields apart.
                    if (Property(item, info.name, &value))
                        fields << QString::fromUtf16(info.name.data(), int(info.name.size())) +
                                      QLatin1Char('=') + value;
                }
            } else {
                for (const std::u16string& column : Columns(number)) {
                    QString value;
                    // A missing member still adds an empty field, which keeps the later columns in
                    // place for mixed items.
                    Property(item, column, &value);
                    fields << value;
                }
            }
            Print(out, fields.join(QLatin1Char('\t')));
            ++*items;
            item->Release();
            item = CallForObject(collection, u"GetNext", DISPATCH_METHOD);
        }
        collection->Release();
    }
    // The root has depth 0, so a folder at depth 64 still prints its items but its sub-folders are
    // not opened.
    if (depth >= kMaxDepth)
        return read;
    if (IDispatch* subFolders = CallForObject(folder, u"Folders", DISPATCH_PROPERTYGET)) {
        IDispatch* sub = CallForObject(subFolders, u"GetFirst", DISPATCH_METHOD);
        while (sub) {
            // The call stands left of && so that it runs even after an earlier folder failed; the
            // other way round, one failure would skip all the folders that follow.
            read = DumpFolder(sub, path, number, everyMember, out, items, depth + 1) && read;
            sub->Release();
            sub = CallForObject(subFolders, u"GetNext", DISPATCH_METHOD);
        }
        subFolders->Release();
    }
    return read;
}
