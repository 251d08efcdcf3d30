#pragma once
// The pattern the four item adapters share: open the kind's default folder, walk a folder's items
// (and, on request, its sub-folders, depth first) into record pairs, and delete an item through the
// automation object its record keeps. A kind supplies only what differs: its records, its folder
// number, its log texts and how an item's properties are read (see OlAddr, OlDate, OlTask, OlNote).

#include "common/misc/CxDebugUtil.h"
#include "common/misc/DispCmd.h"
#include "common/misc/TextCut.h"
#include "common/outlook/OlComm.h"
#include "common/records/PimRecords.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

template <class Kind> class OlItemUtil : public OlBaseUtil
{
public:
    using OlRec = typename Kind::OlRec;
    using CommRec = typename Kind::CommRec;
    using DataMgr = typename Kind::DataMgr;

    ~OlItemUtil() override { Uninit(); }

    bool Load() override
    {
        OlBaseUtil::Load();
        if (!m_pRootFolder)
            return false;
        return LoadFolder(m_pRootFolder->GetInterface(), m_bIncludeSubFolders);
    }

    void Clear() override
    {
        if (m_pDataMgr)
            m_pDataMgr->Clear();
        OlBaseUtil::Clear();
    }

    void Init() override
    {
        if (!m_pDataMgr)
            m_pDataMgr = new DataMgr;
        m_pRootFolder = nullptr;
        Connect();
    }

    void Uninit() override
    {
        Clear();
        delete m_pDataMgr;
        m_pDataMgr = nullptr;
        Disconnect();
    }

    bool Connect() override
    {
        if (!OlBaseUtil::Connect())
            return false;
        VARIANT folderId;
        VariantInit(&folderId);
        folderId.vt = VT_I4;
        folderId.lVal = Kind::kFolderId;
        VARIANT result;
        VariantInit(&result);
        HRESULT hr =
            m_pNameSpace ? m_pNameSpace->CallMethod(OLESTR("GetDefaultFolder"), &folderId, 1, &result) : E_FAIL;
        bool isFolder = SUCCEEDED(hr) && result.vt == VT_DISPATCH && result.pdispVal;
        if (isFolder) {
            delete m_pRootFolder;
            m_pRootFolder = new CDispCmd(result.pdispVal);
        } else if (Kind::kFolderFailedText) {
            DEBUG_PRINT(DEBUG_CRITICAL, Kind::kFolderFailedText, hr);
        }
        VariantClear(&result); // the wrapper holds its own reference
        if (isFolder && Kind::kFolderOpenedText)
            DEBUG_PRINT(DEBUG_MEDIUM, Kind::kFolderOpenedText);
        m_bFolderOpen = isFolder ? 1 : 0;
        if (Kind::kFolderDecidesConnected)
            m_bConnected = m_bFolderOpen;
        if (!isFolder) {
            Disconnect();
            return false;
        }
        return true;
    }

    void Disconnect() override
    {
        delete m_pRootFolder;
        m_pRootFolder = nullptr;
        OlBaseUtil::Disconnect();
    }

    // Deletes the item in Outlook and, when that succeeded, the record pair; the record must not be
    // used afterwards. On failure the record stays as it was.
    bool DeleteItem(CommRec* rec)
    {
        if (!rec || !m_pDataMgr || !rec->SrcData)
            return false;
        CDispCmd item(rec->SrcData->ItemDisp);
        HRESULT hr = item.CallMethod(OLESTR("Delete"), nullptr, 0, nullptr);
        if (hr != S_OK) {
            DEBUG_PRINT(DEBUG_CRITICAL, Kind::kDeleteFailedText, hr);
            return false;
        }
        return m_pDataMgr->Remove(rec) != 0;
    }

    DataMgr* GetDataMgr() { return m_pDataMgr; }

    // Reads the items of `folder`, then, when asked, every sub-folder below it, depth first. The
    // folders are listed first and their item counts ("Count", an estimate the object model gives
    // without reading the items) summed, so that the progress knows from the start how many items
    // to expect; when a folder cannot tell, none is expected.
    bool LoadFolder(IDispatch* folder, bool includeSubFolders)
    {
        if (!folder || !m_pDataMgr)
            return false;
        std::vector<IDispatch*> folders; // each with a reference of ours
        folder->AddRef();
        folders.push_back(folder);
        if (includeSubFolders)
            ListSubFolders(folder, &folders);

        std::vector<IDispatch*> itemsOf(folders.size(), nullptr); // null: Items failed
        std::vector<HRESULT> itemsFailures(folders.size(), S_OK);
        long expected = 0;
        for (std::size_t i = 0; i < folders.size(); ++i) {
            CDispCmd folderCmd(folders[i]);
            itemsFailures[i] = folderCmd.GetDispatch(OLESTR("Items"), &itemsOf[i]);
            if (FAILED(itemsFailures[i]))
                itemsOf[i] = nullptr;
            LONG count = 0;
            if (expected >= 0 && itemsOf[i] &&
                SUCCEEDED(CDispCmd(itemsOf[i]).GetLong(OLESTR("Count"), &count)) && count >= 0)
                expected = std::min<long>(expected + count, INT_MAX);
            else
                expected = -1;
        }
        ExpectItems(expected > 0 ? int(expected) : 0);

        bool read = true;
        for (std::size_t i = 0; i < folders.size(); ++i) {
            if (i > 0 && LoadCancelled())
                break;
            if (!ReadFolderItems(folders[i], itemsOf[i], itemsFailures[i]) && i == 0) {
                read = false;
                break; // as before: without the top folder's items, no sub-folder is read
            }
        }
        for (std::size_t i = 0; i < folders.size(); ++i) {
            if (itemsOf[i])
                itemsOf[i]->Release();
            folders[i]->Release();
        }
        return read;
    }

    bool ReadItem(IDispatch* item, OlRec* rec)
    {
        if (!item || !rec)
            return false;
        CDispCmd itemCmd(item);
        Kind::ReadProperties(itemCmd, rec);
        return true;
    }

protected:
    explicit OlItemUtil(const char* szProfile) : OlBaseUtil(szProfile) { Init(); }

private:
    // Appends the sub-folders below `folder`, depth first, each with a reference for the caller.
    static void ListSubFolders(IDispatch* folder, std::vector<IDispatch*>* folders)
    {
        IDispatch* subFolders = nullptr;
        const HRESULT hr = CDispCmd(folder).GetDispatch(OLESTR("Folders"), &subFolders);
        if (FAILED(hr) || !subFolders)
            return;
        CDispCmd foldersCmd(subFolders);
        subFolders->Release();
        WalkCollection(foldersCmd, [&](IDispatch* subFolder) {
            folders->push_back(subFolder); // the reference passes to the list
            ListSubFolders(subFolder, folders);
        });
    }

    // Walks the items of one folder into record pairs; false when its Items could not be had
    // (`itemsFailure` tells why).
    bool ReadFolderItems(IDispatch* folder, IDispatch* items, HRESULT itemsFailure)
    {
        CDispCmd folderCmd(folder);
        // At most 30 characters of the folder's name go into the records.
        char folderName[32] = "";
        HRESULT hr = folderCmd.GetString(OLESTR("Name"), folderName, sizeof(folderName) - 1);
        if (FAILED(hr))
            DEBUG_PRINT(DEBUG_CRITICAL, Kind::kNameFailedText, hr);
        else
            DEBUG_PRINT(DEBUG_MEDIUM, Kind::kNameReadText, folderName);
        if (!items) {
            DEBUG_PRINT(DEBUG_CRITICAL, Kind::kItemsFailedText, itemsFailure);
            return false;
        }
        CDispCmd itemsCmd(items);
        WalkCollection(itemsCmd, [&](IDispatch* item) { AddItem(item, folderName); });
        return true;
    }

    // Calls "GetFirst", then "GetNext", handing each object to `visit` with the reference the call
    // returned, until a call fails or returns no object, or the Load is cancelled.
    template <class Visit> static void WalkCollection(CDispCmd& collection, Visit visit)
    {
        for (LPCOLESTR member = OLESTR("GetFirst");; member = OLESTR("GetNext")) {
            if (LoadCancelled())
                return;
            VARIANT result;
            VariantInit(&result);
            HRESULT hr = collection.CallMethod(member, nullptr, 0, &result);
            if (FAILED(hr) || result.vt != VT_DISPATCH || !result.pdispVal) {
                VariantClear(&result);
                return;
            }
            visit(result.pdispVal); // the reference passes to the visitor
        }
    }

    // Reads one item into a record pair and adds it to the collection. The item's reference goes to
    // the record; if no record can hold it, it is given back.
    void AddItem(IDispatch* item, const char* folderName)
    {
        auto* olRec = static_cast<OlRec*>(AllocRecord(sizeof(OlRec)));
        if (!olRec) {
            item->Release();
            return;
        }
        CopyText(olRec->FolderName, folderName, sizeof(olRec->FolderName) - 1);
        if (!ReadItem(item, olRec)) {
            std::free(olRec);
            item->Release();
            return;
        }
        auto* commRec = static_cast<CommRec*>(AllocRecord(sizeof(CommRec)));
        if (commRec) {
            Kind::Build(olRec, commRec);
            olRec->ItemDisp = item;
            commRec->SrcData = olRec;
            commRec->SrcSize = sizeof(OlRec);
            // The collection copies both records; its copy now holds the item's reference. When
            // it could not, the reference is still ours to give back.
            if (m_pDataMgr->Add(commRec))
                ReportItemRead();
            else
                item->Release();
            std::free(commRec);
        } else {
            item->Release();
        }
        std::free(olRec);
    }

    CDispCmd* m_pRootFolder = nullptr;
    DataMgr* m_pDataMgr = nullptr;
    unsigned char m_bFolderOpen = 0;
};
