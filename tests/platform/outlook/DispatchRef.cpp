/*
 * Reads and calls automation members by name: the name is turned into an id with GetIDsOfNames,
 * and the id is then invoked. Typed readers hold the result in a Value that clears it, while
 * Object and CallObject move the interface pointer out of the variant into a new DispatchRef. A
 * reference without an object answers E_POINTER, which the typed readers turn into an empty value.
 */
#include "tests/platform/outlook/DispatchRef.h"

#include <utility>

DispatchRef::DispatchRef(const DispatchRef& other) : m_object(other.m_object)
{
    if (m_object)
        m_object->AddRef();
}

// The parameter is already a counted copy, so after the swap its destructor releases the object
// held before. Self-assignment needs no special case.
DispatchRef& DispatchRef::operator=(DispatchRef other)
{
    std::swap(m_object, other.m_object);
    return *this;
}

DispatchRef::~DispatchRef()
{
    if (m_object)
        m_object->Release();
}

HRESULT DispatchRef::Lookup(std::u16string_view name) const
{
    // The view need not end in a null and GetIDsOfNames takes a writable, null-terminated name,
    // hence the copy.
    std::u16string member(name);
    LPOLESTR names[] = {member.data()};
    DISPID id = DISPID_UNKNOWN;
    return m_object ? m_object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id) : E_POINTER;
}

HRESULT DispatchRef::Invoke(std::u16string_view name, WORD kind, std::vector<VARIANT> args,
                            VARIANT* result) const
{
    if (!m_object)
        return E_POINTER;
    std::u16string member(name);
    LPOLESTR names[] = {member.data()};
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = m_object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (SUCCEEDED(hr)) {
        std::vector<VARIANT> reversed(args.rbegin(), args.rend()); // automation order: last first
        DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, UINT(reversed.size()), 0};
        hr = m_object->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, kind, &params, result, nullptr, nullptr);
    }
    // The reversed list holds the same BSTRs as `args`, so only one of the two is cleared. A
    // failed name lookup reaches this loop too.
    for (VARIANT& arg : args)
        VariantClear(&arg);
    return hr;
}

DispatchRef DispatchRef::Object(std::u16string_view name) const
{
    VARIANT result;
    VariantInit(&result);
    // The status is not needed: a failed lookup leaves the VT_EMPTY set by VariantInit, which ends
    // in the empty reference below.
    Invoke(name, DISPATCH_PROPERTYGET, {}, &result);
    // The variant's reference passes to the DispatchRef, so the variant is not cleared on this
    // path; clearing it would release the object twice.
    if (result.vt == VT_DISPATCH && result.pdispVal)
        return DispatchRef(result.pdispVal);
    VariantClear(&result);
    return DispatchRef();
}

DispatchRef DispatchRef::CallObject(std::u16string_view name, std::vector<VARIANT> args,
                                    HRESULT* status) const
{
    VARIANT result;
    VariantInit(&result);
    const HRESULT hr = Invoke(name, DISPATCH_METHOD, std::move(args), &result);
    // The status lets the caller tell a failed call from one that succeeded without giving an
    // object.
    if (status)
        *status = hr;
    if (result.vt == VT_DISPATCH && result.pdispVal)
        return DispatchRef(result.pdispVal);
    VariantClear(&result);
    return DispatchRef();
}

HRESULT DispatchRef::CallMethod(std::u16string_view name, std::vector<VARIANT> args) const
{
    VARIANT result;
    VariantInit(&result);
    const HRESULT hr = Invoke(name, DISPATCH_METHOD, std::move(args), &result);
    VariantClear(&result);
    return hr;
}

namespace {
// A property's value, cleared when it goes.
struct Value
{
    // A failed read leaves the variant VT_EMPTY, so readers need only check the type.
    Value(const DispatchRef& object, std::u16string_view name)
    {
        VariantInit(&variant);
        object.Invoke(name, DISPATCH_PROPERTYGET, {}, &variant);
    }
    ~Value() { VariantClear(&variant); }
    VARIANT variant;
};
} // namespace

VARTYPE DispatchRef::Type(std::u16string_view name) const
{
    return Value(*this, name).variant.vt;
}

QString DispatchRef::Text(std::u16string_view name) const
{
    const Value value(*this, name);
    if (value.variant.vt != VT_BSTR)
        return QString();
    // The view points into the BSTR; fromUtf16 copies the text before `value` frees it.
    const std::u16string_view view = BstrView(value.variant.bstrVal);
    return QString::fromUtf16(view.data(), int(view.size()));
}

LONG DispatchRef::Long(std::u16string_view name) const
{
    const Value value(*this, name);
    return value.variant.vt == VT_I4 ? value.variant.lVal : 0;
}

bool DispatchRef::Bool(std::u16string_view name) const
{
    const Value value(*this, name);
    return value.variant.vt == VT_BOOL && value.variant.boolVal != VARIANT_FALSE;
}

double DispatchRef::Date(std::u16string_view name) const
{
    const Value value(*this, name);
    // 0.0 is also a real date, 1899-12-30; Type tells the two apart.
    return value.variant.vt == VT_DATE ? value.variant.date : 0.0;
}

// The result is the caller's to clear, or to pass as an argument, which Invoke clears after the
// call.
VARIANT DispatchRef::Text(const QString& text)
{
    VARIANT value;
    VariantInit(&value);
    VariantSetString(&value,
                     std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), text.size()));
    return value;
}

VARIANT DispatchRef::Number(LONG number)
{
    VARIANT value;
    VariantInit(&value);
    VariantSetLong(&value, number);
    return value;
}
