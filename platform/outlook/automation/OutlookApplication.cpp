/*
 * Serves as the automation entry point: GetNameSpace checks its argument, creates the namespace
 * object on first use and hands out that same object on later calls.
 */
#include "platform/outlook/automation/OutlookApplication.h"

#include "platform/outlook/automation/OutlookNameSpace.h"

OutlookApplication::OutlookApplication() : DispatchObject(&Members()) {}

OutlookApplication::~OutlookApplication()
{
    // Gives up the reference held since GetNameSpace created the object; it is null if no call got
    // that far.
    if (m_nameSpace)
        m_nameSpace->Release();
}

const MemberTable& OutlookApplication::Members()
{
    static const MemberTable table =
        MemberTable().Method(u"GetNameSpace", &OutlookApplication::GetNameSpace, 1, 1);
    return table;
}

HRESULT OutlookApplication::GetNameSpace(const DISPPARAMS& args, VARIANT* result)
{
    std::u16string type;
    const HRESULT hr = DispatchObject::ArgString(args, 0, &type);
    if (FAILED(hr))
        return hr;
    // Just these two spellings pass; "Mapi" gives E_INVALIDARG.
    if (type != u"MAPI" && type != u"mapi")
        return E_INVALIDARG;
    if (!m_nameSpace)
        m_nameSpace = new OutlookNameSpace();
    return VariantSetDispatch(result, m_nameSpace);
}
