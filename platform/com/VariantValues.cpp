/*
 * Stores typed values through Replace, which releases the old value before the new tag and value
 * are written.
 */
#include "platform/com/Variant.h"

#include "platform/com/Dispatch.h"

namespace {
// Empties the variant, then lets `store` fill in the new value of type `type`.
template <class Store> HRESULT Replace(VARIANT* value, VARTYPE type, Store store)
{
    // When the clear fails, store has not run, so the caller still owns what it meant to hand over
    // and must release it itself.
    HRESULT hr = VariantClear(value);
    if (FAILED(hr))
        return hr;
    value->vt = type;
    store(*value);
    return S_OK;
}
} // namespace

HRESULT VariantSetLong(VARIANT* value, LONG number)
{
    return Replace(value, VT_I4, [number](VARIANT& v) { v.lVal = number; });
}

HRESULT VariantSetBool(VARIANT* value, bool flag)
{
    return Replace(value, VT_BOOL, [flag](VARIANT& v) { v.boolVal = flag ? VARIANT_TRUE : VARIANT_FALSE; });
}

HRESULT VariantSetDate(VARIANT* value, DATE date)
{
    return Replace(value, VT_DATE, [date](VARIANT& v) { v.date = date; });
}

HRESULT VariantSetString(VARIANT* value, OleStringView text)
{
    // Copying before the clear lets text be a view of the string that this variant holds.
    BSTR copy = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (!copy)
        return E_OUTOFMEMORY;
    HRESULT hr = Replace(value, VT_BSTR, [copy](VARIANT& v) { v.bstrVal = copy; });
    if (FAILED(hr))
        SysFreeString(copy);
    return hr;
}

HRESULT VariantSetDispatch(VARIANT* value, IDispatch* object)
{
    // The reference is taken before the clear, which may give back the last other reference to the
    // same object.
    if (object)
        object->AddRef();
    HRESULT hr = VariantAttachDispatch(value, object);
    if (FAILED(hr) && object)
        object->Release();
    return hr;
}

HRESULT VariantAttachDispatch(VARIANT* value, IDispatch* object)
{
    return Replace(value, VT_DISPATCH, [object](VARIANT& v) { v.pdispVal = object; });
}
