#pragma once
// CDispCmd: calls the members of one automation object by name. The name is looked up at each
// call and the member invoked with the given arguments; typed getters turn the returned variant
// into the plain values the item records store.
//
// Statuses: the object's HRESULT passes through (negative is a failure); the getters return 0
// (S_OK) when a value of the expected type was stored and 1 (S_FALSE) when the call succeeded
// without such a value or the output argument is null.

#include "platform/com/Dispatch.h"

class CDispCmd
{
public:
    // Takes a reference of its own to a non-null object.
    explicit CDispCmd(IDispatch* pDisp);
    ~CDispCmd();
    CDispCmd(const CDispCmd&) = delete;
    CDispCmd& operator=(const CDispCmd&) = delete;

    // The wrapped object, without a new reference.
    IDispatch* GetInterface() const { return m_pDisp; }

    // Looks `szName` up and invokes it. E_INVALIDARG without an object or a name; a failed lookup
    // is logged at DEBUG_CRITICAL, a failed Invoke is not.
    HRESULT Call(LPCOLESTR szName, WORD wFlags, DISPPARAMS* pParams, VARIANT* pResult);
    // `pArgs` holds the arguments last first, as automation orders them.
    HRESULT CallMethod(LPCOLESTR szName, VARIANTARG* pArgs, UINT nArgs, VARIANT* pResult,
                       WORD wFlags = DISPATCH_METHOD, DISPID* pNamedArgs = nullptr, UINT nNamedArgs = 0);
    HRESULT GetProperty(LPCOLESTR szName, VARIANT* pResult);

    // A VT_BSTR converted to UTF-8 and cut to at most nSize - 1 bytes, never inside a character,
    // always terminated. A null string gives the empty text.
    HRESULT GetString(LPCOLESTR szName, char* szBuf, int nSize);
    HRESULT GetLong(LPCOLESTR szName, LONG* pValue);
    // 1 for any non-zero VT_BOOL, else 0.
    HRESULT GetBool(LPCOLESTR szName, unsigned char* pValue);
    HRESULT GetDate(LPCOLESTR szName, DATE* pValue);
    // The caller owns the reference that comes back (null when the property is a null object).
    HRESULT GetDispatch(LPCOLESTR szName, IDispatch** ppDisp);

private:
    // Reads the property and hands a value of type `type` to `store`, which takes it over;
    // otherwise returns the failure status, or S_FALSE for another type.
    template <class Store> HRESULT GetTyped(LPCOLESTR szName, VARTYPE type, Store store);

    IDispatch* m_pDisp;
};
