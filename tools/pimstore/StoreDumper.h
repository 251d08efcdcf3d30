#pragma once
// `pimstore dump`: reads a default folder and its sub-folders through the stand-in's object model,
// by member name through IDispatch as the cleaner does, and prints one tab-separated line per
// item: the folder path, then the item's main members (or, with every member, Name=value pairs).

#include "platform/com/Dispatch.h"

#include <QString>

#include <cstdio>
#include <string>
#include <vector>

class StoreDumper
{
public:
    StoreDumper() = default;
    ~StoreDumper();
    StoreDumper(const StoreDumper&) = delete;
    StoreDumper& operator=(const StoreDumper&) = delete;

    // Starts "Outlook.Application" and logs on to the profile. The status of the failing call.
    HRESULT Open(const QString& profile, const QString& password);
    // Prints the items of default folder `number`; the count of items printed goes to `items`.
    // E_FAIL when any of its folders could not be read (the others are still printed).
    HRESULT Dump(int number, bool everyMember, std::FILE* out, int* items);

    // The members printed for the items of each default folder, in column order.
    static std::vector<std::u16string> Columns(int number);

private:
    // False when this folder or one below it could not be read.
    bool DumpFolder(IDispatch* folder, const QString& parentPath, int number, bool everyMember,
                    std::FILE* out, int* items, int depth);

    IDispatch* m_application = nullptr;
    IDispatch* m_nameSpace = nullptr;
};
