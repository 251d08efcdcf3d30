#pragma once
// OlBaseUtil: base of the four item-kind adapters. It owns the one connection to Outlook that the
// whole process shares (the application object, its automation interface and the "MAPI"
// namespace). The first connect starts Outlook automation, later ones reuse it, and the connect
// that brings the use count back to zero gives everything back.
//
// Each instance holds copies of the shared objects; whichever instance ends the last use gives
// the shared objects back.

#include "common/misc/DispCmd.h"

class OlBaseUtil
{
public:
    // `szProfile` may be null. The constructor runs Init; being the base constructor, it runs the
    // base Init and so the base Connect.
    explicit OlBaseUtil(const char* szProfile);
    OlBaseUtil(const OlBaseUtil&) = delete;
    OlBaseUtil& operator=(const OlBaseUtil&) = delete;

    // The virtual operations, in this order; each adapter overrides all seven.
    virtual ~OlBaseUtil();
    virtual bool Load();
    virtual void Clear();
    virtual void Init();
    virtual void Uninit();
    virtual bool Connect();
    virtual void Disconnect();

    // The profile and password the user chose; a null or empty text empties the field, a longer
    // one is cut to 255 bytes. With a profile chosen, the start sequence logs on to it.
    static void SetProfile(const char* szProfile);
    static void SetPassword(const char* szPassword);

    unsigned char IsConnected() const { return m_bConnected; }
    void SetIncludeSubFolders(unsigned char bInclude) { m_bIncludeSubFolders = bInclude; }

    // Called after every item a Load has read, with the number this Load has read so far and the
    // number its folders told it to expect before their items were read (0: unknown), so that a
    // window can show how far a long read has come. Null (the default) reports nothing.
    using LoadProgress = void (*)(int itemsRead, int itemsExpected);
    static void SetLoadProgress(LoadProgress progress);

    // Asked between items and between folders: true stops the Load where it is, keeping what was
    // read. Null (the default) never stops.
    using LoadCancel = bool (*)();
    static void SetLoadCancel(LoadCancel cancel);
    static bool LoadCancelled();

    // The shared state, for the Outlook objects of the program and for tests.
    static int GetUseCount();
    static bool IsStarted();
    static const char* GetProfile();

protected:
    void ReportItemRead();
    // What the folders of the current Load told of their items (0: unknown), reported at once.
    void ExpectItems(int itemsExpected);

    CDispCmd* m_pApp;
    CDispCmd* m_pNameSpace;
    IUnknown* m_pUnknown;
    char m_szProfile[256];
    unsigned char m_bConnected;
    unsigned char m_bIncludeSubFolders;

private:
    // The steps of the start sequence; each logs its outcome and returns false on failure.
    bool CreateApplication();
    bool OpenNameSpace();
    bool LogonToProfile();
    void CopySharedObjects();

    // The uses of the connection this instance took and has not given back: an instance never
    // gives back another instance's use, so a failed adapter going away cannot end the
    // connection under one that still works.
    int m_nUses = 0;
    int m_nItemsRead = 0;     // by the current Load
    int m_nItemsExpected = 0; // by the current Load, as its folders told; 0 unknown
};
