#pragma once
// The in-process registry of automation classes by ProgID, and the three calls that start an
// automation server from it: CLSIDFromProgID, CoCreateInstance and OleRun. ProgIDs compare
// without regard to case.
//
//     ClassRegistry::Register(OLESTR("Outlook.Application"), [](IUnknown** object) {
//         *object = new Application();
//         return S_OK;
//     });
//
// On Windows the three calls are the system's, and ClassRegistry puts a class where they find it:
// its ProgID among the classes and its class object in this process (ClassRegistry.cpp).

// On Windows the system's own declarations are used; what follows stands in for them.
#ifdef _WIN32
#include <windows.h>
#include <objbase.h>
#include <ole2.h>
#else

#include "platform/com/Bstr.h"
#include "platform/com/Unknown.h"

struct CLSID
{
    std::uint32_t value;
    friend bool operator==(const CLSID&, const CLSID&) = default;
};
using REFCLSID = const CLSID&;
constexpr CLSID CLSID_NULL{0};

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

// Entering and leaving the runtime on a thread, as a program does at its start and end. The
// registry serves every thread without it; the calls are counted per thread, so that a program
// written for the real runtime pairs them as it must there. CoInitialize gives S_OK on the thread's
// first call and S_FALSE on a nested one; `reserved` must be null (E_INVALIDARG).
HRESULT CoInitialize(void* reserved);
// Gives back one CoInitialize of this thread; without one outstanding it does nothing.
void CoUninitialize();
// How many CoInitialize calls of this thread are not yet given back; tests check the pairing.
ULONG CoInitializeCount();

// CO_E_CLASSSTRING for a ProgID that is not registered; *clsid is then CLSID_NULL.
HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, CLSID* lpclsid);
// Creates an object of the class and asks it for `riid`. The context must name one of the server
// kinds; aggregation is not offered (CLASS_E_NOAGGREGATION).
HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, void** ppv);
// Puts the object into its running state: asks it for IRunnableObject and runs it. An object
// without that interface is running already.
HRESULT OleRun(IUnknown* pUnknown);

#endif // _WIN32

#include "platform/portable/OleText.h"

#include <functional>

// Makes one new object and hands the caller its one reference through *object, or returns the
// failure status that CoCreateInstance then reports.
using ClassFactory = std::function<HRESULT(IUnknown** object)>;

class ClassRegistry
{
public:
    // Registers (or replaces) the class of `progId`. Each registration gets a new CLSID, so an
    // identifier obtained before a class was replaced or removed no longer creates anything.
    static HRESULT Register(LPCOLESTR progId, ClassFactory factory, CLSID* clsid = nullptr);
    // Registers a class whose objects are made with `new T()`.
    template <class T> static HRESULT Register(LPCOLESTR progId)
    {
        return Register(progId, [](IUnknown** object) {
            *object = new T();
            return S_OK;
        });
    }
    // S_FALSE when the ProgID was not registered.
    static HRESULT Unregister(LPCOLESTR progId);
    // Forgets every class: tests start from an empty registry.
    static void Reset();
};
