/*
 * Counts every AddRef and Release before passing it to DispatchObject, and answers chosen
 * interface queries with a scripted failure.
 */
#include "platform/com/CountingDispatch.h"

ULONG CountingDispatch::AddRef()
{
    ++m_addRefCalls;
    return DispatchObject::AddRef();
}

ULONG CountingDispatch::Release()
{
    ++m_releaseCalls;
    // Checked before the base class is called: the Release from 1 to 0 is legitimate, and the next
    // is recorded.
    if (RefCount() == 0) {
        ++m_overReleases;
        return 0;
    }
    return DispatchObject::Release();
}

void CountingDispatch::RefuseInterface(IID riid, HRESULT status)
{
    m_refusals.push_back({riid, status});
}

HRESULT CountingDispatch::QueryInterface(REFIID riid, void** ppv)
{
    // The first entry for an interface wins; refusing it again with another status changes
    // nothing.
    for (const Refusal& refusal : m_refusals) {
        if (refusal.riid == riid) {
            if (ppv)
                *ppv = nullptr;
            return refusal.status;
        }
    }
    return DispatchObject::QueryInterface(riid, ppv);
}
