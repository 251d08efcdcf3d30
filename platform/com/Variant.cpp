/*
 * Clears and copies variants so that each string or object reference has exactly one owner, with
 * the tag deciding how a value is released or duplicated.
 */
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
    // Without this test the clear below would free the very value that is to be copied.
    if (dest == source)
        return S_OK;
    HRESULT hr = VariantClear(dest);
    if (FAILED(hr))
        return hr;
    if (source->vt == VT_BSTR)
        return VariantSetString(dest, BstrView(source->bstrVal));
    if (source->vt == VT_DISPATCH)
        return VariantSetDispatch(dest, source->pdispVal);
    // Only values that own nothing may be copied member for member; a string or object copied so
    // would be released twice. For an unknown type, dest has already been emptied.
    if (!IsPlainValue(source->vt))
        return DISP_E_BADVARTYPE;
    *dest = *source;
    return S_OK;
}
