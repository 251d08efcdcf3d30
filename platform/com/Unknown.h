#pragma once
// The reference-counted object interfaces of the automation runtime stand-in, and the status
// values that the runtime and the objects it serves report.

// On Windows the system's own declarations are used; what follows stands in for them.
#ifdef _WIN32
#include <windows.h>
#include <objbase.h>
#else

#include <cstdint>

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;
using LONG = std::int32_t;
using SHORT = std::int16_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LCID = std::uint32_t;

// Failure statuses have the top bit set, so they are negative as HRESULTs.
constexpr HRESULT MakeFailure(std::uint32_t code)
{
    return static_cast<HRESULT>(code);
}

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = MakeFailure(0x80004001u);
constexpr HRESULT E_NOINTERFACE = MakeFailure(0x80004002u);
constexpr HRESULT E_POINTER = MakeFailure(0x80004003u);
constexpr HRESULT E_FAIL = MakeFailure(0x80004005u);
constexpr HRESULT E_ACCESSDENIED = MakeFailure(0x80070005u);
constexpr HRESULT E_OUTOFMEMORY = MakeFailure(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = MakeFailure(0x80070057u);
constexpr HRESULT DISP_E_UNKNOWNINTERFACE = MakeFailure(0x80020001u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = MakeFailure(0x80020003u);
constexpr HRESULT DISP_E_PARAMNOTFOUND = MakeFailure(0x80020004u);
constexpr HRESULT DISP_E_TYPEMISMATCH = MakeFailure(0x80020005u);
constexpr HRESULT DISP_E_UNKNOWNNAME = MakeFailure(0x80020006u);
constexpr HRESULT DISP_E_NONAMEDARGS = MakeFailure(0x80020007u);
constexpr HRESULT DISP_E_BADVARTYPE = MakeFailure(0x80020008u);
constexpr HRESULT DISP_E_BADPARAMCOUNT = MakeFailure(0x8002000Eu);
constexpr HRESULT REGDB_E_CLASSNOTREG = MakeFailure(0x80040154u);
constexpr HRESULT CLASS_E_NOAGGREGATION = MakeFailure(0x80040110u);
constexpr HRESULT CO_E_CLASSSTRING = MakeFailure(0x800401F3u);

inline bool SUCCEEDED(HRESULT hr)
{
    return hr >= 0;
}
inline bool FAILED(HRESULT hr)
{
    return hr < 0;
}

// Interface identifiers: the runtime only needs to tell its few interfaces apart.
enum class IID
{
    Null,
    IUnknown,
    IDispatch,
    IRunnableObject,
};
using REFIID = IID;

constexpr IID IID_NULL = IID::Null;
constexpr IID IID_IUnknown = IID::IUnknown;
constexpr IID IID_IDispatch = IID::IDispatch;
constexpr IID IID_IRunnableObject = IID::IRunnableObject;

// Every interface pointer handed out carries one reference that its receiver gives back with
// Release; AddRef takes another. QueryInterface sets *ppv to null when it fails.
struct IUnknown
{
    virtual HRESULT QueryInterface(IID riid, void** ppv) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

// Offered by objects that need to be put into their running state before use; OleRun calls it.
struct IRunnableObject : IUnknown
{
    virtual HRESULT Run() = 0;
};

#endif // _WIN32
