#pragma once
// A folder's item collection: "GetFirst" and "GetNext" each return a new item object, in file
// name order and in order within each file, and a null object after the last. Files are read
// ahead of the walk on worker threads (FolderReadAhead); item objects are made on the walk's own
// thread as it reaches them.

#include "platform/com/DispatchObject.h"
#include "platform/outlook/FolderReadAhead.h"
#include "platform/outlook/ItemParser.h"
#include "platform/outlook/PimStore.h"
#include "platform/outlook/StoreFolder.h"

#include <deque>
#include <memory>

class OutlookItems : public DispatchObject
{
public:
    OutlookItems(std::shared_ptr<PimStore> store, StoreFolder folder);

    HRESULT GetFirst(const DISPPARAMS& args, VARIANT* result);
    HRESULT GetNext(const DISPPARAMS& args, VARIANT* result);

private:
    static const MemberTable& Members();
    HRESULT Next(VARIANT* result);

    std::shared_ptr<PimStore> m_store;
    StoreFolder m_folder;
    bool m_inDeletedItems;
    bool m_started = false;
    std::unique_ptr<FolderReadAhead> m_reader;
    std::shared_ptr<StoreFile> m_file; // the file being read
    bool m_fileShared = false;         // its items share its state
    std::deque<ParsedItem> m_pending;
};
