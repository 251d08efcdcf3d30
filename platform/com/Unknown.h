#pragma once
// The reference-counted object interfaces of the automation runtime stand-in.

#include <cstdint>

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;

inline bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline bool FAILED(HRESULT hr) { return hr < 0; }

// Interface identifiers: the runtime only needs to tell its few interfaces apart.
enum class IID
{
    IUnknown,
    IDispatch,
};

struct IUnknown
{
    virtual HRESULT QueryInterface(IID riid, void** ppv) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};



