#pragma once
// The notes adapter: reads the default Notes folder (12) into note record pairs. Unlike the other
// kinds, an unobtainable Notes folder makes the adapter report itself not connected.

#include "common/outlook/OlItemUtil.h"
#include "common/records/RecordBuilder.h"
#include "common/records/RecordMgr.h"

struct NoteKind
{
    using OlRec = OlNoteRec;
    using CommRec = CommNoteRec;
    using DataMgr = CommNoteMgr;

    static constexpr LONG kFolderId = 12;
    static constexpr bool kFolderDecidesConnected = true;
    static constexpr const char* kFolderFailedText = nullptr;
    static constexpr const char* kFolderOpenedText = nullptr;
    static constexpr const char* kNameFailedText = "Failed to get the name of the folder. hr=0x%x";
    static constexpr const char* kNameReadText = "Got the name of the Notes folder: %s";
    static constexpr const char* kItemsFailedText = "Failed to get the \"Items\" property of the Notes folder. hr=0x%x";
    static constexpr const char* kDeleteFailedText = "Failed to call the \"Delete\" metho to delete notes item. hr=0x%x";

    static void ReadProperties(CDispCmd& item, OlNoteRec* rec);
    static void Build(const OlNoteRec* src, CommNoteRec* dst) { BuildCommNote(src, dst); }
};

class OlNoteUtil : public OlItemUtil<NoteKind>
{
public:
    explicit OlNoteUtil(const char* szProfile = nullptr) : OlItemUtil(szProfile) {}
};
