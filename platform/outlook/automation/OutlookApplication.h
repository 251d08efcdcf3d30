#pragma once
// The stand-in's "Outlook.Application": "GetNameSpace"("MAPI") gives its one namespace.

#include "platform/com/DispatchObject.h"

class OutlookApplication : public DispatchObject
{
public:
    OutlookApplication();

    HRESULT GetNameSpace(const DISPPARAMS& args, VARIANT* result);

protected:
    ~OutlookApplication() override;

private:
    static const MemberTable& Members();

    IDispatch* m_nameSpace = nullptr;
};
