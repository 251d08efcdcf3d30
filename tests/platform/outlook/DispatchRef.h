#pragma once
// Test access to automation objects by member name, as the cleaner reaches them: an owning
// reference with typed property reads and method calls.

#include "platform/com/Dispatch.h"

#include <QString>

#include <string_view>
#include <vector>

class DispatchRef
{
public:
    DispatchRef() = default;
    explicit DispatchRef(IDispatch* owned) : m_object(owned) {}
    DispatchRef(const DispatchRef& other);
    DispatchRef& operator=(DispatchRef other);
    ~DispatchRef();

    IDispatch* get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    // The status of looking the name up (S_OK or DISP_E_UNKNOWNNAME).
    HRESULT Lookup(std::u16string_view name) const;
    // Invokes a member; `args` in call order. The result variant is the caller's to clear.
    HRESULT Invoke(std::u16string_view name, WORD kind, std::vector<VARIANT> args, VARIANT* result) const;

    // A property or method returning an object; empty when the call fails or returns none.
    DispatchRef Object(std::u16string_view name) const;
    DispatchRef CallObject(std::u16string_view name, std::vector<VARIANT> args = {},
                           HRESULT* status = nullptr) const;
    HRESULT CallMethod(std::u16string_view name, std::vector<VARIANT> args = {}) const;

    // Property reads; the type read is `Type`, and a value of another type gives the empty value.
    VARTYPE Type(std::u16string_view name) const;
    QString Text(std::u16string_view name) const;
    LONG Long(std::u16string_view name) const;
    bool Bool(std::u16string_view name) const;
    double Date(std::u16string_view name) const;

    static VARIANT Text(const QString& text);
    static VARIANT Number(LONG value);

private:
    IDispatch* m_object = nullptr;
};
