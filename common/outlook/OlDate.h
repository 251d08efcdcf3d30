/*
 * Binds the shared folder walk to appointments: OlItemUtil takes the record types, folder number,
 * log texts and both static functions from DateKind at compile time. AddItem has ReadProperties
 * fill a zero-filled OlDateRec, then Build derives the CommDateRec that the manager copies.
 */
#pragma once
// The calendar adapter: reads the default Calendar folder (9) into calendar record pairs, with the
// recurrence pattern of every recurring item.

#include "common/outlook/OlItemUtil.h"
#include "common/records/RecordBuilder.h"
#include "common/records/RecordMgr.h"

struct DateKind
{
    using OlRec = OlDateRec;
    using CommRec = CommDateRec;
    using DataMgr = CommDateMgr;

    static constexpr LONG kFolderId = 9;
    // With false, Connect does not copy the folder's outcome into m_bConnected.
    static constexpr bool kFolderDecidesConnected = false;
    // Receives the HRESULT; a null text here would make Connect skip the message.
    static constexpr const char* kFolderFailedText = "Failed to call \"GetDefaultFolder\" method. hr=0x%x";
    static constexpr const char* kFolderOpenedText = "Get Outlook Calendar root folder successfully.";
    static constexpr const char* kNameFailedText = "Failed to get the name of the folder. hr=0x%x";
    static constexpr const char* kNameReadText = "Got the name of the Calendar folder: %s";
    static constexpr const char* kItemsFailedText = "Failed to get Calendar Items property.";
    static constexpr const char* kDeleteFailedText = "Failed to call the \"Delete\" metho to delete Calendar item. hr=0x%x";

    static void ReadProperties(CDispCmd& item, OlDateRec* rec);
    static void Build(const OlDateRec* src, CommDateRec* dst) { BuildCommDate(src, dst); }
};

class OlDateUtil : public OlItemUtil<DateKind>
{
public:
    explicit OlDateUtil(const char* szProfile = nullptr) : OlItemUtil(szProfile) {}
};
