#pragma once
// Base of every automation object of the stand-ins and the test doubles: reference counting,
// QueryInterface, and GetIDsOfNames/Invoke served from member tables, so an object class only
// declares its members. Names are matched without regard to case; a name the object lacks fails
// the lookup with DISP_E_UNKNOWNNAME.
//
// Two kinds of member table: the class's shared one, handed to the constructor (for objects that
// exist in numbers, such as items), and this object's own, filled with AddProperty/AddMethod (for
// scripted doubles). The object's own members are looked up first. Members are declared before
// the object is handed out; declaring one from inside a call is not supported.
//
// Like the automation objects of a single-threaded apartment, an object is used from one thread:
// its reference count is not atomic.

#include "platform/com/MemberTable.h"

#include <functional>
#include <memory>
#include <string>

class DispatchObject : public IDispatch
{
public:
    // The object starts with one reference, its creator's. `members` must outlive the object.
    explicit DispatchObject(const MemberTable* members = nullptr);
    DispatchObject(const DispatchObject&) = delete;
    DispatchObject& operator=(const DispatchObject&) = delete;

    void AddProperty(std::u16string_view name, std::function<HRESULT(VARIANT* result)> getter);
    void AddMethod(std::u16string_view name,
                   std::function<HRESULT(const DISPPARAMS& args, VARIANT* result)> method, UINT minArgs = 0,
                   UINT maxArgs = 0);
    // What OleRun reports for this object; without a handler it succeeds.
    void SetRunHandler(std::function<HRESULT()> handler);

    // IUnknown: IUnknown and IDispatch give this object, IRunnableObject its run hook.
    HRESULT QueryInterface(IID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // IDispatch. A property answers DISPATCH_PROPERTYGET, a method DISPATCH_METHOD; any other call
    // kind gives DISP_E_MEMBERNOTFOUND, and named arguments DISP_E_NONAMEDARGS.
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                          DISPID* rgDispId) override;
    HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                   VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

    ULONG RefCount() const { return m_refs; }
    // Objects of this base alive in the process; a test compares it before and after to find leaks.
    static long LiveCount();

    // The argument at `index` in call order (0 is the first), or null when there are fewer.
    static const VARIANT* Arg(const DISPPARAMS& args, UINT index);
    // Typed arguments: DISP_E_TYPEMISMATCH when the argument has another type (VT_I2 widens to a
    // LONG; a null string is the empty string), DISP_E_PARAMNOTFOUND when it is missing.
    static HRESULT ArgLong(const DISPPARAMS& args, UINT index, LONG* value);
    static HRESULT ArgString(const DISPPARAMS& args, UINT index, std::u16string* value);

protected:
    ~DispatchObject() override;

    // Runs when the last reference is given back; frees the object.
    virtual void FinalRelease();
    // The object's part of OleRun.
    virtual HRESULT OnRun();

private:
    // Handed out for IRunnableObject; shares the object's identity and reference count.
    struct RunnablePart : IRunnableObject
    {
        explicit RunnablePart(DispatchObject& owner) : m_owner(owner) {}
        HRESULT QueryInterface(IID riid, void** ppv) override { return m_owner.QueryInterface(riid, ppv); }
        ULONG AddRef() override { return m_owner.AddRef(); }
        ULONG Release() override { return m_owner.Release(); }
        HRESULT Run() override { return m_owner.OnRun(); }
        DispatchObject& m_owner;
    };

    const MemberTable::Member* FindMember(DISPID id) const;
    MemberTable& OwnMembers();

    ULONG m_refs = 1;
    const MemberTable* m_sharedMembers;
    std::unique_ptr<MemberTable> m_ownMembers;
    std::function<HRESULT()> m_runHandler;
    RunnablePart m_runnable{*this};
};
