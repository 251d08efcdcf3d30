#pragma once
// A folder's item collection: "GetFirst" starts a walk over the folder's items and returns the
// first as a new item object, "GetNext" the following ones, in the back end's order (a file
// store's in file name order and in order within each file; a server's in address order), and a
// null object after the last. GetFirst fails when the back end cannot read the folder.
// "Count" tells about how many items the walk will give, counted without reading them
// (BackendFolder::ItemCount: an estimate, for progress); it fails with E_NOTIMPL when the back end
// cannot tell cheaply (a server's or the Evolution Data Server's folders).

#include "platform/com/DispatchObject.h"
#include "platform/outlook/backend/Backend.h"

#include <memory>

class OutlookItems : public DispatchObject
{
public:
    explicit OutlookItems(std::shared_ptr<BackendFolder> folder);

    HRESULT GetFirst(const DISPPARAMS& args, VARIANT* result);
    HRESULT GetNext(const DISPPARAMS& args, VARIANT* result);
    HRESULT GetCount(VARIANT* result) const;

private:
    static const MemberTable& Members();
    HRESULT Next(VARIANT* result);

    std::shared_ptr<BackendFolder> m_folder;
    bool m_started = false;
    std::unique_ptr<ItemWalk> m_walk;
};
