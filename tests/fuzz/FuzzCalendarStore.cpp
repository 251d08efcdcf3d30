// The stand-in's reading of an iCalendar store file (.ics): events, to-dos, journals, their
// recurrence and time zones (FuzzStore.h).

#include "FuzzStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzStoreFile(FileKind::Calendar, data, size);
    return 0;
}
