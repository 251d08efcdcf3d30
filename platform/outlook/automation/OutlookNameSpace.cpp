/*
 * Opens a profile and hands out its default folders. Logon and the first GetDefaultFolder both go
 * through Open, which checks the password, picks the server, the Evolution Data Server or the
 * local files as back end, and sets m_undo and m_backend together. Later calls work on m_backend.
 * An Open that fails changes neither member, so a profile opened before stays in use.
 */
#include "platform/outlook/automation/OutlookNameSpace.h"

#include "platform/outlook/automation/OutlookFolder.h"
#include "platform/outlook/base/StandinLog.h"
#include "platform/outlook/dav/DavBackend.h"
#include "platform/outlook/eds/EdsBackend.h"
#include "platform/outlook/store/FileBackend.h"
#include "platform/outlook/store/PasswordHash.h"

namespace {
// An optional text argument: missing or empty variants are the empty text.
HRESULT OptionalText(const DISPPARAMS& args, UINT index, QString* text)
{
    // A missing, empty or null argument succeeds with empty text, while any type other than a
    // string, such as a number, is a type mismatch.
    const VARIANT* arg = DispatchObject::Arg(args, index);
    text->clear();
    if (!arg || arg->vt == VT_EMPTY || arg->vt == VT_NULL)
        return S_OK;
    if (arg->vt != VT_BSTR)
        return DISP_E_TYPEMISMATCH;
    const std::u16string_view view = BstrView(arg->bstrVal);
    *text = QString::fromUtf16(view.data(), int(view.size()));
    return S_OK;
}
} // namespace

OutlookNameSpace::OutlookNameSpace() : DispatchObject(&Members()) {}

const MemberTable& OutlookNameSpace::Members()
{
    // Outlook's Logon also takes ShowDialog and NewSession; they are accepted and have no effect.
    static const MemberTable table =
        MemberTable()
            .Method(u"Logon", &OutlookNameSpace::Logon, 0, 4)
            .Method(u"GetDefaultFolder", &OutlookNameSpace::GetDefaultFolder, 1, 1)
            .Property(u"CurrentProfileName", &OutlookNameSpace::GetCurrentProfileName);
    return table;
}

// A null password means that nobody logged on, which differs from an empty one: Logon passes the
// address of its text even when the argument was left out. So an empty password is still checked
// against the hash, while null is refused for a profile with a hash and for a server account.
HRESULT OutlookNameSpace::Open(const QString& name, const QString* password)
{
    ProfileList profiles;
    QString problem;
    if (!profiles.Load(&problem)) {
        StandinLog::Report(problem);
        return E_FAIL;
    }
    const Profile* profile = profiles.Find(name);
    if (!profile) {
        StandinLog::Report(QStringLiteral("no profile named \"%1\"").arg(name));
        return E_FAIL;
    }
    if (!profile->passwordHash.isEmpty()) {
        if (!password) {
            StandinLog::Report(
                QStringLiteral("profile \"%1\" needs a password: log on first").arg(profile->name));
            return E_ACCESSDENIED;
        }
        if (!PasswordHash::Verify(*password, profile->passwordHash)) {
            StandinLog::Report(QStringLiteral("wrong password for profile \"%1\"").arg(profile->name));
            return E_ACCESSDENIED;
        }
    }
    if (profile->IsServer()) {
        if (!password) {
            StandinLog::Report(QStringLiteral("profile \"%1\" is a server account: log on with its password")
                                   .arg(profile->name));
            return E_ACCESSDENIED;
        }
        std::shared_ptr<DavAccount> account;
        const HRESULT hr = DavAccount::Open(*profile, *password, &account);
        if (FAILED(hr))
            return hr;
        // RunUndo keeps only a weak pointer to the current run, so m_undo must own it or a later
        // undo would find nothing. This has to come before the move below, which leaves account
        // null.
        RunUndo::SetCurrent(m_undo = std::make_shared<RunUndo>(account->LocalStore(), account));
        m_backend = std::make_shared<DavBackend>(std::move(account));
        return S_OK;
    }
    if (profile->eds) {
        std::shared_ptr<EdsAccount> account = EdsAccount::Open(*profile);
        if (!account)
            return E_FAIL;
        RunUndo::SetCurrent(m_undo = std::make_shared<RunUndo>(account->LocalStore(), nullptr));
        m_backend = std::make_shared<EdsBackend>(std::move(account));
        return S_OK;
    }
    auto store = std::make_shared<PimStore>(*profile);
    RunUndo::SetCurrent(m_undo = std::make_shared<RunUndo>(store, nullptr));
    m_backend = std::make_shared<FileBackend>(std::move(store));
    return S_OK;
}

HRESULT OutlookNameSpace::Logon(const DISPPARAMS& args, VARIANT*)
{
    QString profile;
    QString password;
    HRESULT hr = OptionalText(args, 0, &profile);
    if (SUCCEEDED(hr))
        hr = OptionalText(args, 1, &password);
    if (FAILED(hr))
        return hr;
    return Open(profile, &password);
}

HRESULT OutlookNameSpace::GetDefaultFolder(const DISPPARAMS& args, VARIANT* result)
{
    LONG number = 0;
    const HRESULT hr = DispatchObject::ArgLong(args, 0, &number);
    if (FAILED(hr))
        return hr;
    // The number is checked before anything opens, so a wrong one does not open the default
    // profile.
    if (!PimStore::IsDefaultFolder(number))
        return E_INVALIDARG;
    if (!m_backend) {
        // Without a log-on there is no password to pass, so this succeeds only for a profile that
        // has no hash and is no server account.
        const HRESULT opened = Open(QString(), nullptr);
        if (FAILED(opened))
            return opened;
    }
    std::shared_ptr<BackendFolder> folder = m_backend->DefaultFolder(number);
    if (!folder)
        return E_FAIL;
    return VariantAttachDispatch(result, new OutlookFolder(std::move(folder)));
}

HRESULT OutlookNameSpace::GetCurrentProfileName(VARIANT* result)
{
    // Asking for the name does not open a profile; before one is open the name is empty.
    const QString name = m_backend ? m_backend->ProfileName() : QString();
    return VariantSetString(
        result, std::u16string_view(reinterpret_cast<const char16_t*>(name.utf16()), name.size()));
}
