/*
 * Describes the contacts folder to the generic item reader at compile time. AddrKind bundles the
 * record types, the folder number, the log texts and the two conversion steps as static members,
 * and OlAddrUtil instantiates OlItemUtil with it, adding only a constructor.
 */
#pragma once
// The contacts adapter: reads the default Contacts folder (10) into contact record pairs.

#include "common/outlook/OlItemUtil.h"
#include "common/records/RecordBuilder.h"
#include "common/records/RecordMgr.h"

struct AddrKind
{
    using OlRec = OlAddrRec;
    using CommRec = CommAddrRec;
    using DataMgr = CommAddrMgr;

    static constexpr LONG kFolderId = 10;
    static constexpr bool kFolderDecidesConnected = false;
    static constexpr const char* kFolderFailedText = nullptr;
    static constexpr const char* kFolderOpenedText = nullptr;
    // These texts are printf-style formats: a changed conversion must still match the argument
    // supplied where the text is logged.
    static constexpr const char* kNameFailedText = "Failed to get the name of the Contact folder. hr=0x%x";
    static constexpr const char* kNameReadText = "Got the name of the Contacts folder: %s";
    static constexpr const char* kItemsFailedText = "Failed to get the \"Items\" property of the Contact folder. hr=0x%x";
    static constexpr const char* kDeleteFailedText = "Failed to call the \"Delete\" metho to delete Contact item. hr=0x%x";

    static void ReadProperties(CDispCmd& item, OlAddrRec* rec);
    // No custom-field map is ever set, so Custom1 ... Custom9 stay empty.
    static void Build(const OlAddrRec* src, CommAddrRec* dst) { BuildCommAddr(src, dst, nullptr); }
};

class OlAddrUtil : public OlItemUtil<AddrKind>
{
public:
    // Being explicit, it keeps a plain string from turning silently into an adapter.
    explicit OlAddrUtil(const char* szProfile = nullptr) : OlItemUtil(szProfile) {}
};
