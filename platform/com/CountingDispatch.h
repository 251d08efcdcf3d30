#pragma once
// A test double whose life belongs to the test rather than to its reference count. It starts with
// the test's own reference, counts every AddRef and Release, stays alive when the count drops to
// zero, and records a Release beyond zero instead of freeing anything twice. At the end of a test
// RefCount() == 1 means nobody else still holds it, and OverReleases() == 0 that nobody gave back
// more than they took. It is a DispatchObject, so members are declared as on any other object.

#include "platform/com/DispatchObject.h"

#include <vector>

class CountingDispatch : public DispatchObject
{
public:
    explicit CountingDispatch(const MemberTable* members = nullptr) : DispatchObject(members) {}
    ~CountingDispatch() = default;

    ULONG AddRef() override;
    ULONG Release() override;
    // QueryInterface for `riid` fails with `status` (scripts an object lacking an interface).
    void RefuseInterface(IID riid, HRESULT status = E_NOINTERFACE);
    HRESULT QueryInterface(REFIID riid, void** ppv) override;

    ULONG AddRefCalls() const { return m_addRefCalls; }
    ULONG ReleaseCalls() const { return m_releaseCalls; }
    ULONG OverReleases() const { return m_overReleases; }

protected:
    void FinalRelease() override {}

private:
    struct Refusal
    {
        IID riid;
        HRESULT status;
    };
    std::vector<Refusal> m_refusals;
    ULONG m_addRefCalls = 0;
    ULONG m_releaseCalls = 0;
    ULONG m_overReleases = 0;
};
