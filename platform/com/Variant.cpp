#include "platform/com/Variant.h"

#include "platform/com/Dispatch.h"

void VariantInit(VARIANT* value)
{
    if (!value)
        return;
    value->vt = VT_EMPTY;
    value->date = 0; // the widest member: no stale bytes stay behind
}

namespace {
// Types whose value is held in the variant itself, with nothing to free.
bool IsPlainValue(VARTYPE type)
{
    return type == VT_EMPTY || type == VT_NULL || type == VT_I2 || type == VT_I4 || type == VT_DATE ||
           type == VT_BOOL;
}
} // namespace

HRESULT VariantClear(VARIANT* value)
{
    if (!value)
        return E_INVALIDARG;
    if (value->vt == VT_BSTR)
        SysFreeString(value->bstrVal);
    else if (value->vt == VT_DISPATCH && value->pdispVal)
        value->pdispVal->Release();
    else if (value->vt != VT_DISPATCH && !IsPlainValue(value->vt))
        return DISP_E_BADVARTYPE;
    VariantInit(value);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* source)
{
    if (!dest || !source)
        return E_INVALIDARG;
    if (dest == source)
        return S_OK;
    HRESULT hr = VariantClear(dest);
    if (FAILED(hr))
        return hr;
    if (source->vt == VT_BSTR)
        return VariantSetString(dest, BstrView(source->bstrVal));
    if (source->vt == VT_DISPATCH)
        return VariantSetDispatch(dest, source->pdispVal);
    if (!IsPlainValue(source->vt))
        return DISP_E_BADVARTYPE;
    *dest = *source;
    return S_OK;
}

namespace {
// Empties the variant, then lets `store` fill in the new value of type `type`.
template <class Store> HRESULT Replace(VARIANT* value, VARTYPE type, Store store)
{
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

HRESULT VariantSetString(VARIANT* value, std::u16string_view text)
{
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
