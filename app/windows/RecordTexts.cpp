/*
 * Wraps formatters that write into caller-supplied buffers, so callers get strings of their own;
 * each buffer holds 16 bytes, terminator included.
 */
#include "app/windows/RecordTexts.h"

#include "common/misc/WinUtil.h"
#include "common/records/RecordBuilder.h"

std::string OleTimeText(DATE date)
{
    char szText[16];
    FormatOleTime(date, szText, sizeof(szText));
    return szText;
}

std::string OleDateText(DATE date)
{
    char szText[16];
    FormatOleDate(date, szText, sizeof(szText));
    return szText;
}

const char* YesNoText(bool value)
{
    return value ? "Yes" : "No";
}

std::string ImportanceLabel(const OlTaskRec* rec)
{
    char szText[16] = "";
    ImportanceText(rec, szText);
    return szText;
}
