/*
 * Keeps factories under case-folded ProgIDs and gives each registration a fresh CLSID, through
 * which objects are then made. The Windows build writes the ProgID to the system registry and
 * offers the factory to the runtime as a class object, remembering both so they can be withdrawn.
 * The other build keeps a list behind one mutex and answers CLSIDFromProgID and CoCreateInstance
 * from it. In both, creation ends in MakeObject, which settles who owns the new object's
 * reference.
 */
#include "platform/com/ClassRegistry.h"

#include "platform/com/AsciiFold.h"

#include <mutex>
#include <string>
#include <vector>

namespace {
// Makes one object of the class and asks it for `riid`: the caller gets that interface's one
// reference, and the factory's own is given back.
HRESULT MakeObject(const ClassFactory& factory, REFIID riid, void** ppv)
{
    IUnknown* object = nullptr;
    HRESULT hr = factory(&object);
    if (FAILED(hr)) {
        // A factory may report failure after it has already set the object; its reference is given
        // back here so that the object does not leak.
        if (object)
            object->Release();
        return hr;
    }
    if (!object)
        return E_FAIL;
    // An object that starts with one reference has two after a successful query and one after the
    // Release, which is the caller's. If the query is refused, the same Release drops the last
    // reference and the object goes away.
    hr = object->QueryInterface(riid, ppv);
    object->Release();
    return FAILED(hr) ? hr : S_OK;
}
} // namespace

#ifdef _WIN32

// The registry is the system's: a class is registered as its ProgID among the classes
// (HKEY_CLASSES_ROOT\<ProgID>\CLSID), where CLSIDFromProgID finds it, and as a
// class object of this process (CoRegisterClassObject), from which CoCreateInstance makes its
// objects. The calling thread must have entered the runtime (CoInitialize), as the program does.

namespace {
// Hands the factory's objects to the runtime.
class FactoryObject : public IClassFactory
{
public:
    explicit FactoryObject(ClassFactory factory) : m_factory(std::move(factory)) {}
    virtual ~FactoryObject() = default;

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IClassFactory)
            return E_NOINTERFACE;
        *ppv = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        const ULONG refs = --m_refs;
        if (refs == 0)
            delete this;
        return refs;
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        return MakeObject(m_factory, riid, ppv);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    // The first reference belongs to Register, which gives it back once the runtime has been
    // offered the object.
    ULONG m_refs = 1;
    ClassFactory m_factory;
};

struct RegisteredClass
{
    OleString foldedProgId;
    // Kept as it was given because Remove needs it to name the registry key; comparisons use the
    // folded form.
    OleString progId;
    // The runtime's number for this registration, needed to revoke the class object.
    DWORD cookie;
};

std::vector<RegisteredClass>& Registered()
{
    static std::vector<RegisteredClass> classes;
    return classes;
}

void Remove(const RegisteredClass& entry)
{
    CoRevokeClassObject(entry.cookie);
    RegDeleteTreeW(HKEY_CLASSES_ROOT, entry.progId.c_str());
}
} // namespace

HRESULT ClassRegistry::Register(LPCOLESTR progId, ClassFactory factory, CLSID* clsid)
{
    if (!progId || !*progId || !factory)
        return E_INVALIDARG;
    // The list holds at most one entry for a folded name because the earlier one is taken out
    // first. If a later step fails, the name is therefore left unregistered.
    Unregister(progId);

    CLSID id;
    HRESULT hr = CoCreateGuid(&id);
    if (FAILED(hr))
        return hr;
    OLECHAR idText[40];
    if (!StringFromGUID2(id, idText, 40))
        return E_FAIL;
    HKEY key = nullptr;
    const OleString path = OleString(progId) + L"\\CLSID";
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return E_ACCESSDENIED;
    // REG_SZ data includes its terminating zero: a GUID in braces has 38 characters, so 39 are
    // written, or 78 bytes.
    const DWORD bytes = static_cast<DWORD>((OleStringView(idText).size() + 1) * sizeof(OLECHAR));
    const LONG written = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(idText), bytes);
    RegCloseKey(key);
    if (written != ERROR_SUCCESS)
        return E_ACCESSDENIED;

    auto* object = new FactoryObject(std::move(factory));
    DWORD cookie = 0;
    // Offered inside this process only: another program never reaches the class.
    hr = CoRegisterClassObject(id, object, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    object->Release(); // the runtime holds its own reference while registered
    if (FAILED(hr)) {
        // Without a class object the key would lead to a CLSID that creates nothing, so the key
        // written above is removed again.
        RegDeleteTreeW(HKEY_CLASSES_ROOT, progId);
        return hr;
    }
    Registered().push_back({FoldAscii(progId), progId, cookie});
    if (clsid)
        *clsid = id;
    return S_OK;
}

HRESULT ClassRegistry::Unregister(LPCOLESTR progId)
{
    if (!progId)
        return E_INVALIDARG;
    const OleString folded = FoldAscii(progId);
    std::vector<RegisteredClass>& classes = Registered();
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        if (it->foldedProgId == folded) {
            Remove(*it);
            classes.erase(it);
            return S_OK;
        }
    }
    return S_FALSE;
}

void ClassRegistry::Reset()
{
    // Remove does not touch the list, so the loop can walk it and the entries are dropped together
    // afterwards.
    for (const RegisteredClass& entry : Registered())
        Remove(entry);
    Registered().clear();
}

#else

namespace {
struct RegisteredClass
{
    std::u16string foldedProgId;
    CLSID clsid;
    ClassFactory factory;
};

struct Registry
{
    std::mutex lock;
    std::vector<RegisteredClass> classes;
    // Raised before use, so the first id is 1 and differs from CLSID_NULL. Reset leaves it alone,
    // so that an id obtained before a Reset does not match a class registered after it.
    std::uint32_t lastClsid = 0;
};

Registry& TheRegistry()
{
    // Built on first use, so a class can also be registered while other static objects are still
    // being constructed.
    static Registry registry;
    return registry;
}
} // namespace

HRESULT ClassRegistry::Register(LPCOLESTR progId, ClassFactory factory, CLSID* clsid)
{
    // An empty factory is refused here, which lets CoCreateInstance take an empty one to mean that
    // no class matched.
    if (!progId || !*progId || !factory)
        return E_INVALIDARG;
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    std::u16string folded = FoldAscii(progId);
    // Registering one name twice on a fresh registry gives it id 1 and then id 2. The existing
    // entry is updated in place, and id 1 no longer matches anything.
    CLSID id{++registry.lastClsid};
    bool replaced = false;
    for (RegisteredClass& entry : registry.classes) {
        if (entry.foldedProgId == folded) {
            entry.clsid = id;
            entry.factory = std::move(factory);
            replaced = true;
            break;
        }
    }
    if (!replaced)
        registry.classes.push_back({std::move(folded), id, std::move(factory)});
    if (clsid)
        *clsid = id;
    return S_OK;
}

HRESULT ClassRegistry::Unregister(LPCOLESTR progId)
{
    if (!progId)
        return E_INVALIDARG;
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    std::u16string folded = FoldAscii(progId);
    auto removed = std::erase_if(registry.classes,
                                 [&](const RegisteredClass& entry) { return entry.foldedProgId == folded; });
    return removed ? S_OK : S_FALSE;
}

void ClassRegistry::Reset()
{
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    registry.classes.clear();
}

HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, CLSID* lpclsid)
{
    if (!lpszProgID || !lpclsid)
        return E_INVALIDARG;
    *lpclsid = CLSID_NULL;
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    std::u16string folded = FoldAscii(lpszProgID);
    for (const RegisteredClass& entry : registry.classes) {
        if (entry.foldedProgId == folded) {
            *lpclsid = entry.clsid;
            return S_OK;
        }
    }
    return CO_E_CLASSSTRING;
}

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (pUnkOuter)
        return CLASS_E_NOAGGREGATION;
    // One server kind is enough. CLSCTX_SERVER is 0x1 | 0x4 | 0x10 = 0x15, so CLSCTX_INPROC_SERVER
    // (0x1) passes, while CLSCTX_INPROC_HANDLER (0x2) alone gives 0 and is refused.
    if (!(dwClsContext & CLSCTX_SERVER))
        return REGDB_E_CLASSNOTREG;

    // A copy is taken under the lock, so the factory stays callable even if another thread
    // replaces or unregisters the class before it runs.
    ClassFactory factory;
    {
        Registry& registry = TheRegistry();
        std::lock_guard guard(registry.lock);
        for (const RegisteredClass& entry : registry.classes)
            if (entry.clsid == rclsid)
                factory = entry.factory;
    }
    if (!factory)
        return REGDB_E_CLASSNOTREG;

    // The factory runs outside the lock: a class may well consult the registry while starting.
    return MakeObject(factory, riid, ppv);
}

HRESULT OleRun(IUnknown* pUnknown)
{
    if (!pUnknown)
        return E_INVALIDARG;
    void* runnable = nullptr;
    if (FAILED(pUnknown->QueryInterface(IID_IRunnableObject, &runnable)) || !runnable)
        return S_OK;
    auto* object = static_cast<IRunnableObject*>(runnable);
    // The status is kept until the reference gained from QueryInterface has been given back, so a
    // failed Run leaks nothing.
    HRESULT hr = object->Run();
    object->Release();
    return hr;
}

namespace {
thread_local ULONG t_initializeCount = 0;
} // namespace

HRESULT CoInitialize(void* reserved)
{
    if (reserved)
        return E_INVALIDARG;
    // A nested call that gets S_FALSE is counted too and needs its own CoUninitialize.
    return t_initializeCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    if (t_initializeCount > 0)
        --t_initializeCount;
}

ULONG CoInitializeCount()
{
    return t_initializeCount;
}

#endif // _WIN32
