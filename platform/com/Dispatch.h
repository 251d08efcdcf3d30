#pragma once
// IDispatch: an automation object whose members are called by name. The caller looks a name up
// once with GetIDsOfNames and calls the member by its number with Invoke.

// On Windows the system's own declarations are used; what follows stands in for them.
#ifdef _WIN32
#include <windows.h>
#include <oleauto.h>
#else

#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"

using DISPID = LONG;

constexpr DISPID DISPID_UNKNOWN = -1;

constexpr LCID LOCALE_USER_DEFAULT = 0x400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x800;

// Call kinds of Invoke (a flag word).
constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

// The arguments of one call. By the automation convention the array holds them last argument
// first; named arguments are not used by this runtime's objects.
struct DISPPARAMS
{
    VARIANTARG* rgvarg;
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

// Exception details of a failed call; the runtime's objects never fill one, callers pass null.
struct EXCEPINFO;

struct IDispatch : IUnknown
{
    // riid must be IID_NULL. The first name is the member, further names would be its named
    // arguments. A name the object lacks gives DISP_E_UNKNOWNNAME and DISPID_UNKNOWN.
    virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                                  DISPID* rgDispId) = 0;
    // pVarResult, pExcepInfo and puArgErr may be null. The result variant is overwritten, so the
    // caller hands in an empty one and owns what comes back.
    virtual HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                           VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) = 0;
};

#endif // _WIN32
