#pragma once
// The short texts the review lists and the cleaning log show for an Outlook item record's values.

#include "common/records/PimRecords.h"

#include <string>

// "%02d:%02d:%02d" and "%02d/%02d/%04d" (month/day/year) of an OLE Automation date.
std::string OleTimeText(DATE date);
std::string OleDateText(DATE date);

// "Yes" or "No".
const char* YesNoText(bool value);

// "Low", "Normal" or "High".
std::string ImportanceLabel(const OlTaskRec* rec);
