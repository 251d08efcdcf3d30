/*
 * Wraps one IDispatch object and reaches its members by name. Everything goes through Call, which
 * asks the object for the member's id and then invokes it, so no id is kept between calls. The
 * typed getters share GetTyped, which reads the property into a local variant, checks its type and
 * passes a match to a small lambda. Each lambda must free or hand on whatever the variant owns,
 * because GetTyped clears it only on a mismatch.
 */
#include "common/misc/DispCmd.h"

#include "common/misc/CxDebugUtil.h"
#include "common/misc/TextCut.h"
#include "platform/portable/OleText.h"

#include <string>

CDispCmd::CDispCmd(IDispatch* pDisp) : m_pDisp(pDisp)
{
    if (m_pDisp)
        m_pDisp->AddRef();
}

CDispCmd::~CDispCmd()
{
    if (m_pDisp)
        m_pDisp->Release();
    m_pDisp = nullptr;
}

HRESULT CDispCmd::Call(LPCOLESTR szName, WORD wFlags, DISPPARAMS* pParams, VARIANT* pResult)
{
    if (!m_pDisp || !szName || !*szName)
        return E_INVALIDARG;

    DISPID id = DISPID_UNKNOWN;
    // GetIDsOfNames takes an array of non-const names, hence the cast and the array of one.
    LPOLESTR names[] = {const_cast<LPOLESTR>(szName)};
    HRESULT hr = m_pDisp->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) {
        DEBUG_PRINT(DEBUG_CRITICAL, "Failed to call IDispatch->GetIDsOfNames, Name=%S, hr=0x%08x", szName,
                    static_cast<unsigned>(hr));
        return hr;
    }
    // A missing block means no arguments.
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    return m_pDisp->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, wFlags, pParams ? pParams : &none, pResult,
                           nullptr, nullptr);
}

HRESULT CDispCmd::CallMethod(LPCOLESTR szName, VARIANTARG* pArgs, UINT nArgs, VARIANT* pResult, WORD wFlags,
                             DISPID* pNamedArgs, UINT nNamedArgs)
{
    DISPPARAMS params{pArgs, pNamedArgs, nArgs, nNamedArgs};
    return Call(szName, wFlags, &params, pResult);
}

HRESULT CDispCmd::GetProperty(LPCOLESTR szName, VARIANT* pResult)
{
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    return Call(szName, DISPATCH_PROPERTYGET, &none, pResult);
}

template <class Store> HRESULT CDispCmd::GetTyped(LPCOLESTR szName, VARTYPE type, Store store)
{
    VARIANT value;
    VariantInit(&value);
    HRESULT hr = GetProperty(szName, &value);
    if (FAILED(hr))
        return hr;
    // The match is exact: a 16-bit VT_I2 number read through GetLong ends here, and the caller's
    // output keeps its old content.
    if (value.vt != type) {
        // No conversion between types: a value of another type counts as no value.
        VariantClear(&value);
        return S_FALSE;
    }
    store(value);
    return S_OK;
}

HRESULT CDispCmd::GetString(LPCOLESTR szName, char* szBuf, int nSize)
{
    // Without room for the terminating zero there is nowhere to store even the empty text.
    if (!szBuf || nSize <= 0)
        return S_FALSE;
    // With nSize 5 and the five-byte text "abcé", 4 bytes may be kept; the cut would split the
    // "é", so "abc" is stored.
    return GetTyped(szName, VT_BSTR, [&](VARIANT& value) {
        std::string text = WideToUtf8(BstrView(value.bstrVal));
        VariantClear(&value); // the wide string is freed once converted
        CopyText(szBuf, text.c_str(), static_cast<std::size_t>(nSize) - 1);
    });
}

HRESULT CDispCmd::GetLong(LPCOLESTR szName, LONG* pValue)
{
    if (!pValue)
        return S_FALSE;
    return GetTyped(szName, VT_I4, [&](VARIANT& value) { *pValue = value.lVal; });
}

HRESULT CDispCmd::GetBool(LPCOLESTR szName, unsigned char* pValue)
{
    if (!pValue)
        return S_FALSE;
    // Automation's true is -1, so the test is against 0 and the stored byte becomes 1.
    return GetTyped(szName, VT_BOOL, [&](VARIANT& value) { *pValue = value.boolVal != 0 ? 1 : 0; });
}

HRESULT CDispCmd::GetDate(LPCOLESTR szName, DATE* pValue)
{
    if (!pValue)
        return S_FALSE;
    return GetTyped(szName, VT_DATE, [&](VARIANT& value) { *pValue = value.date; });
}

HRESULT CDispCmd::GetDispatch(LPCOLESTR szName, IDispatch** ppDisp)
{
    if (!ppDisp)
        return S_FALSE;
    *ppDisp = nullptr;
    // The variant's reference passes to the caller.
    return GetTyped(szName, VT_DISPATCH, [&](VARIANT& value) { *ppDisp = value.pdispVal; });
}
