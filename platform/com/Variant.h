#pragma once
// VARIANT: the tagged value that automation calls take and return.

// On Windows the system's own declarations are used; what follows stands in for them.
#ifdef _WIN32
#include <windows.h>
#include <oleauto.h>
#else

#include "platform/com/Bstr.h"

struct IDispatch;

using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
using DATE = double; // OLE Automation date: days since 1899-12-30, the fraction is the time of day

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

enum VARENUM : VARTYPE
{
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_BOOL = 11,
};

// A VARIANT owns what it holds: its string, or one reference to its object. VariantClear gives
// that back and leaves the variant empty.
struct VARIANT
{
    VARTYPE vt;
    union {
        LONG lVal;
        SHORT iVal;
        VARIANT_BOOL boolVal;
        DATE date;
        BSTR bstrVal;
        IDispatch* pdispVal;
    };
};
using VARIANTARG = VARIANT;

void VariantInit(VARIANT* value);
// DISP_E_BADVARTYPE for a type the runtime does not know; the variant is then left as it was.
HRESULT VariantClear(VARIANT* value);
// Clears `dest`, then copies `source` into it: a new string, another reference to an object.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* source);

#endif // _WIN32

#include "platform/portable/OleText.h"

// Storing values, over the stand-in's VARIANT here and the system's on Windows (VariantValues.cpp):
// each clears the variant first. VariantSetString copies the text (E_OUTOFMEMORY when it cannot);
// VariantSetDispatch takes a new reference to the object and VariantAttachDispatch takes over the
// caller's reference (on failure nothing is taken). A null object is stored as a null VT_DISPATCH.
HRESULT VariantSetLong(VARIANT* value, LONG number);
HRESULT VariantSetBool(VARIANT* value, bool flag);
HRESULT VariantSetDate(VARIANT* value, DATE date);
HRESULT VariantSetString(VARIANT* value, OleStringView text);
HRESULT VariantSetDispatch(VARIANT* value, IDispatch* object);
HRESULT VariantAttachDispatch(VARIANT* value, IDispatch* object);
