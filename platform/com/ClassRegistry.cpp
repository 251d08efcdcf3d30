#include "platform/com/ClassRegistry.h"

#include "platform/com/AsciiFold.h"

#include <mutex>
#include <string>
#include <vector>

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
    std::uint32_t lastClsid = 0;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}
} // namespace

HRESULT ClassRegistry::Register(LPCOLESTR progId, ClassFactory factory, CLSID* clsid)
{
    if (!progId || !*progId || !factory)
        return E_INVALIDARG;
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    std::u16string folded = FoldAscii(progId);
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
    if (!(dwClsContext & CLSCTX_SERVER))
        return REGDB_E_CLASSNOTREG;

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
    IUnknown* object = nullptr;
    HRESULT hr = factory(&object);
    if (FAILED(hr)) {
        if (object)
            object->Release();
        return hr;
    }
    if (!object)
        return E_FAIL;
    hr = object->QueryInterface(riid, ppv);
    object->Release();
    return FAILED(hr) ? hr : S_OK;
}

HRESULT OleRun(IUnknown* pUnknown)
{
    if (!pUnknown)
        return E_INVALIDARG;
    void* runnable = nullptr;
    if (FAILED(pUnknown->QueryInterface(IID_IRunnableObject, &runnable)) || !runnable)
        return S_OK;
    auto* object = static_cast<IRunnableObject*>(runnable);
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
