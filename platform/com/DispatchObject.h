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
//
// The objects also serve over the real IDispatch on Windows, so that tests of the code that calls
// them run there too: the interfaces' further members are answered as an object without type
// information or a running class would answer them.

#include "platform/com/MemberTable.h"
#include "platform/com/Variant.h"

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

    void AddProperty(OleStringView name, std::function<HRESULT(VARIANT* result)> getter);
    void AddMethod(OleStringView name,
                   std::function<HRESULT(const DISPPARAMS& args, VARIANT* result)> method, UINT minArgs = 0,
                   UINT maxArgs = 0);
    // What OleRun reports for this object; without a handler it succeeds.
    void SetRunHandler(std::function<HRESULT()> handler);

    // IUnknown: IUnknown and IDispatch give this object, IRunnableObject its run hook.
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // IDispatch. A property answers DISPATCH_PROPERTYGET, a method DISPATCH_METHOD; any other call
    // kind gives DISP_E_MEMBERNOTFOUND, and named arguments DISP_E_NONAMEDARGS.
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                          DISPID* rgDispId) override;
    HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                   VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;
#ifdef _WIN32
    HRESULT GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
#endif

    ULONG RefCount() const { return m_refs; }
    // Objects of this base alive in the process; a test compares it before and after to find leaks.
    static long LiveCount();

    // The argument at `index` in call order (0 is the first), or null when there are fewer.
    static const VARIANT* Arg(const DISPPARAMS& args, UINT index);
    // Typed arguments: DISP_E_TYPEMISMATCH when the argument has another type (VT_I2 widens to a
    // LONG; a null string is the empty string), DISP_E_PARAMNOTFOUND when it is missing.
    static HRESULT ArgLong(const DISPPARAMS& args, UINT index, LONG* value);
    static HRESULT ArgString(const DISPPARAMS& args, UINT index, OleString* value);

protected:
    virtual ~DispatchObject();

    // Runs when the last reference is given back; frees the object.
    virtual void FinalRelease();
    // The object's part of OleRun.
    virtual HRESULT OnRun();

private:
    // Handed out for IRunnableObject; shares the object's identity and reference count.
    struct RunnablePart : IRunnableObject
    {
        explicit RunnablePart(DispatchObject& owner) : m_owner(owner) {}
        HRESULT QueryInterface(REFIID riid, void** ppv) override { return m_owner.QueryInterface(riid, ppv); }
        ULONG AddRef() override { return m_owner.AddRef(); }
        ULONG Release() override { return m_owner.Release(); }
#ifdef _WIN32
        HRESULT Run(LPBINDCTX) override { return m_owner.OnRun(); }
        HRESULT GetRunningClass(LPCLSID) override { return E_NOTIMPL; }
        BOOL IsRunning() override { return TRUE; }
        HRESULT LockRunning(BOOL, BOOL) override { return S_OK; }
        HRESULT SetContainedObject(BOOL) override { return S_OK; }
#else
        HRESULT Run() override { return m_owner.OnRun(); }
#endif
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
