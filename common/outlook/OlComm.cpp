/*
 * Keeps a single Outlook automation session for the whole process and lends its objects to each
 * OlBaseUtil instance. The first Connect creates the application, opens the MAPI namespace and
 * logs on; later ones only add a use and copy the pointers. The last Disconnect releases
 * everything, and a later Connect starts afresh. Profile and password therefore have to be set
 * before the first connection, as the logon happens only then. The session and the two load hooks
 * are plain globals without locking.
 */
#include "common/outlook/OlComm.h"

#include "common/misc/CxDebugUtil.h"
#include "common/misc/TextCut.h"
#include "platform/com/ClassRegistry.h"
#include "platform/portable/OleText.h"
#include "platform/portable/WipeMemory.h"

#include <cstring>
#include <new>
#include <string>

namespace {
constexpr std::size_t kTextLimit = 255;

// The one connection of the process, shared by every instance.
struct SharedConnection
{
    // True only after all three start steps have succeeded; the pointers below can already be set
    // while it is still false.
    bool bStarted = false;
    int nUseCount = 0;
    CDispCmd* pApp = nullptr;
    CDispCmd* pNameSpace = nullptr;
    IUnknown* pUnknown = nullptr;
    char szProfile[kTextLimit + 1] = {};
    char szPassword[kTextLimit + 1] = {};
};

SharedConnection g_shared;

// Makes the status unsigned to match %08x, so E_FAIL prints as 0x80004005.
unsigned Hex(HRESULT hr)
{
    return static_cast<unsigned>(hr);
}

// Stores `text` cut to 255 bytes; the old content is wiped first, since it may be a password.
void StoreText(char* field, const char* text)
{
    WipeMemory(field, kTextLimit + 1);
    CopyText(field, text ? text : "", kTextLimit);
}

// A BSTR argument holding a secret is wiped before its memory goes back.
void FreeSecret(BSTR text)
{
    if (text)
        WipeMemory(text, SysStringByteLen(text));
    SysFreeString(text);
}

// The intermediate wide copy is wiped as well, since the text may be the password. The caller owns
// the returned string.
BSTR AllocFromUtf8(const char* text)
{
    OleString wide = Utf8ToWide(text);
    BSTR result = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    WipeMemory(wide.data(), wide.size() * sizeof(OLECHAR));
    return result;
}
} // namespace

OlBaseUtil::OlBaseUtil(const char* szProfile)
    : m_pApp(nullptr), m_pNameSpace(nullptr), m_pUnknown(nullptr), m_szProfile{}, m_bConnected(0),
      m_bIncludeSubFolders(0)
{
    CopyText(m_szProfile, szProfile ? szProfile : "", kTextLimit);
    if (g_shared.bStarted)
        CopySharedObjects();
    // A failed start does not throw; it leaves m_bConnected at 0 and the instance holding no use.
    Init();
}

OlBaseUtil::~OlBaseUtil()
{
    // Runs the base versions: the adapter's part is gone by now.
    Clear();
    Uninit();
}

bool OlBaseUtil::Load()
{
    Clear();
    m_nItemsRead = 0;
    m_nItemsExpected = 0;
    return true;
}

namespace {
// Shared by all instances; null means that no hook is set.
OlBaseUtil::LoadProgress g_loadProgress = nullptr;
OlBaseUtil::LoadCancel g_loadCancel = nullptr;
} // namespace

void OlBaseUtil::SetLoadCancel(LoadCancel cancel)
{
    g_loadCancel = cancel;
}

bool OlBaseUtil::LoadCancelled()
{
    return g_loadCancel && g_loadCancel();
}

void OlBaseUtil::SetLoadProgress(LoadProgress progress)
{
    g_loadProgress = progress;
}

void OlBaseUtil::ReportItemRead()
{
    // Counted before the hook runs, so the first item is reported as 1.
    ++m_nItemsRead;
    if (g_loadProgress)
        g_loadProgress(m_nItemsRead, m_nItemsExpected);
}

void OlBaseUtil::ExpectItems(int itemsExpected)
{
    // A negative count is taken as 0, and the hook hears of the new total at once, before another
    // item is read.
    m_nItemsExpected = itemsExpected > 0 ? itemsExpected : 0;
    if (g_loadProgress)
        g_loadProgress(m_nItemsRead, m_nItemsExpected);
}

void OlBaseUtil::Clear() {}

void OlBaseUtil::Init()
{
    m_bIncludeSubFolders = 0;
    m_bConnected = Connect() ? 1 : 0;
}

void OlBaseUtil::Uninit()
{
    Clear();
    Disconnect();
}

void OlBaseUtil::CopySharedObjects()
{
    m_pApp = g_shared.pApp;
    m_pNameSpace = g_shared.pNameSpace;
    m_pUnknown = g_shared.pUnknown;
}

bool OlBaseUtil::Connect()
{
    // The use is taken before the start is attempted, because the Disconnect on the failure path
    // gives one back and does nothing at a count of 0.
    ++g_shared.nUseCount;
    ++m_nUses;
    if (g_shared.bStarted) {
        CopySharedObjects();
        return true;
    }

    DEBUG_PRINT(DEBUG_MEDIUM, "Outlook automation started.");
    // The order matters: the namespace is obtained from the application object, and the logon is a
    // call on the namespace. The first failure skips the remaining steps.
    if (!CreateApplication() || !OpenNameSpace() || !LogonToProfile()) {
        // Gives back what this attempt obtained and the use it took; an adapter drops its folder.
        Disconnect();
        return false;
    }

    m_bConnected = 1;
    g_shared.bStarted = true;
    CopySharedObjects();
    DEBUG_PRINT(DEBUG_MEDIUM, "Outlook Automation Succeeded.");
    return true;
}

bool OlBaseUtil::CreateApplication()
{
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(OLESTR("Outlook.Application"), &clsid);
    if (FAILED(hr)) {
        DEBUG_PRINT(DEBUG_CRITICAL, "Can not get the CLSID of Outlook.Application, hr=0x%08x", Hex(hr));
        return false;
    }
    DEBUG_PRINT(DEBUG_MEDIUM, "Get Outlook.Application CLSID succeeded.");

    void* unknown = nullptr;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_IUnknown, &unknown);
    if (FAILED(hr) || !unknown) {
        DEBUG_PRINT(DEBUG_CRITICAL, "Failed to execute CoCreateInstance, hr=0x%08x", Hex(hr));
        return false;
    }
    // Stored in the shared state at once, so that Disconnect releases it if a later step fails.
    g_shared.pUnknown = static_cast<IUnknown*>(unknown);
    DEBUG_PRINT(DEBUG_MEDIUM, "CoCreateInstance succeeded.");

    hr = OleRun(g_shared.pUnknown);
    if (FAILED(hr)) {
        DEBUG_PRINT(DEBUG_CRITICAL, "Failed to execute OleRun, hr=0x%08x", Hex(hr));
        return false;
    }
    DEBUG_PRINT(DEBUG_MEDIUM, "Microsoft Outlook started successfully.");

    void* dispatch = nullptr;
    hr = g_shared.pUnknown->QueryInterface(IID_IDispatch, &dispatch);
    if (FAILED(hr) || !dispatch) {
        DEBUG_PRINT(DEBUG_CRITICAL, "Failed to query IDispatch interface of Outlook App, hr=0x%08x", Hex(hr));
        return false;
    }
    DEBUG_PRINT(DEBUG_MEDIUM, "Got Outlook IDispatch interface successfully.");

    // The wrapper takes its own reference; the one the query gave is handed back.
    auto* pDisp = static_cast<IDispatch*>(dispatch);
    g_shared.pApp = new (std::nothrow) CDispCmd(pDisp);
    pDisp->Release();
    return g_shared.pApp != nullptr;
}

bool OlBaseUtil::OpenNameSpace()
{
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_BSTR;
    arg.bstrVal = SysAllocString(OLESTR("MAPI"));
    VARIANT result;
    VariantInit(&result);
    HRESULT hr = g_shared.pApp->CallMethod(OLESTR("GetNameSpace"), &arg, 1, &result);
    VariantClear(&arg);
    if (FAILED(hr) || result.vt != VT_DISPATCH || !result.pdispVal) {
        DEBUG_PRINT(DEBUG_CRITICAL, "Failed to call Outlook.Application GetNameSpace method, hr=0x%08x",
                    Hex(hr));
        VariantClear(&result);
        return false;
    }
    DEBUG_PRINT(DEBUG_MEDIUM, "Get Outlook MAPI namespace object successfully.");

    g_shared.pNameSpace = new (std::nothrow) CDispCmd(result.pdispVal);
    // Drops the reference held by the result; the wrapper has taken its own and keeps the
    // namespace alive.
    VariantClear(&result);
    return g_shared.pNameSpace != nullptr;
}

bool OlBaseUtil::LogonToProfile()
{
    // Without a chosen profile Outlook's own (default) profile stays open.
    if (!g_shared.szProfile[0])
        return true;

    // Arguments stand last first: the password, then the profile name.
    VARIANT args[2];
    VariantInit(&args[0]);
    VariantInit(&args[1]);
    args[0].vt = VT_BSTR;
    args[0].bstrVal = AllocFromUtf8(g_shared.szPassword);
    args[1].vt = VT_BSTR;
    args[1].bstrVal = AllocFromUtf8(g_shared.szProfile);
    VARIANT result;
    VariantInit(&result);
    HRESULT hr = g_shared.pNameSpace->CallMethod(OLESTR("Logon"), args, 2, &result);
    VariantClear(&result);
    // This wipes and frees the password string, so args[0] must not go through VariantClear too,
    // which would free it a second time. The profile name is no secret and is cleared the usual
    // way.
    FreeSecret(args[0].bstrVal);
    VariantClear(&args[1]);
    if (FAILED(hr)) {
        DEBUG_PRINT(DEBUG_CRITICAL, "Failed to log on to Outlook profile %s, hr=0x%08x", g_shared.szProfile,
                    Hex(hr));
        return false;
    }
    DEBUG_PRINT(DEBUG_MEDIUM, "Logged on to Outlook profile %s.", g_shared.szProfile);
    return true;
}

// Gives back one use; the session ends when the count reaches 0. With two connected instances the
// first call lowers the count from 2 to 1 and returns, and the second releases the objects. The
// check of m_nUses keeps an instance that holds no use, such as one whose start failed, from
// taking away another's.
void OlBaseUtil::Disconnect()
{
    if (g_shared.nUseCount == 0 || m_nUses == 0)
        return;
    --m_nUses;
    if (--g_shared.nUseCount > 0)
        return;

    // The shared objects are the ones this instance holds copies of; a failed start has only
    // the shared ones, so those are what is given back.
    delete g_shared.pNameSpace;
    // The application wrapper goes after the namespace obtained from it, and the reference from
    // CoCreateInstance goes last, the reverse of the order in which they were acquired.
    delete g_shared.pApp;
    if (g_shared.pUnknown)
        g_shared.pUnknown->Release();
    m_pNameSpace = nullptr;
    m_pApp = nullptr;
    m_pUnknown = nullptr;
    g_shared.pNameSpace = nullptr;
    g_shared.pApp = nullptr;
    g_shared.pUnknown = nullptr;
    g_shared.bStarted = false;
    g_shared.nUseCount = 0;
}

void OlBaseUtil::SetProfile(const char* szProfile)
{
    // Changes only the stored name: a running session stays logged on as it was. Null or empty
    // text makes the next start skip the logon.
    StoreText(g_shared.szProfile, szProfile);
}

void OlBaseUtil::SetPassword(const char* szPassword)
{
    StoreText(g_shared.szPassword, szPassword);
}

int OlBaseUtil::GetUseCount()
{
    return g_shared.nUseCount;
}

bool OlBaseUtil::IsStarted()
{
    return g_shared.bStarted;
}

const char* OlBaseUtil::GetProfile()
{
    // Points into the shared buffer, so the text changes with the next SetProfile.
    return g_shared.szProfile;
}
