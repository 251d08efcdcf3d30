// One event, to-do or journal mapped onto an Outlook appointment, task or note, in memory: the
// first such component the component scanner finds in the input, framed as a calendar of its
// own, goes as the stand-in's reading gives it through the checks in front of KCalendarCore, the
// character sets, KCalendarCore and the incidence mapper (its recurrence included). Time zones
// have their own program (FuzzCalendarZones.cpp): the component is given without them. Besides
// not crashing, leaking or hanging: the text KCalendarCore is given is UTF-8, each component
// maps to its own kind of item, and the values are bounded and their dates dates (FuzzValues.h).

#include "FuzzValues.h"

#include "platform/outlook/format/ComponentScanner.h"
#include "platform/outlook/format/IncidenceMapper.h"
#include "platform/outlook/format/ParseGuard.h"
#include "platform/outlook/format/TextCharsets.h"

#include <KCalendarCore/ICalFormat>
#include <KCalendarCore/MemoryCalendar>

#include <QTimeZone>

namespace {
ItemClass ClassOf(BlockKind kind)
{
    switch (kind) {
    case BlockKind::Event:
        return ItemClass::Appointment;
    case BlockKind::Todo:
        return ItemClass::Task;
    default:
        return ItemClass::Note;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzQuietLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const Block& block : ComponentScanner::ScanCalendar(text).blocks) {
        if (block.problem || (block.kind != BlockKind::Event && block.kind != BlockKind::Todo &&
                              block.kind != BlockKind::Journal))
            continue;
        const std::string_view component = text.substr(block.begin, block.end - block.begin);
        if (ParseGuard::RecurrenceProblem(component))
            return 0;
        std::string utf8;
        if (TextCharsets::ToUtf8(component, &utf8))
            return 0;
        FUZZ_CHECK(ComponentScanner::IsUtf8(utf8));
        std::string framed = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + utf8;
        if (framed.back() != '\n')
            framed += "\r\n"; // a component at the end of its file without a line break
        framed += "END:VCALENDAR\r\n";

        KCalendarCore::ICalFormat format;
        KCalendarCore::MemoryCalendar::Ptr calendar(new KCalendarCore::MemoryCalendar(QTimeZone::utc()));
        if (!format.fromRawString(calendar, QByteArray::fromRawData(framed.data(), int(framed.size()))))
            return 0;
        const KCalendarCore::Incidence::List incidences = calendar->rawIncidences();
        if (incidences.isEmpty())
            return 0;
        ItemValues values;
        const char* problem = nullptr;
        const ItemClass itemClass = IncidenceMapper::Map(*incidences.front(), utf8, &values, &problem);
        FUZZ_CHECK(itemClass == ClassOf(block.kind));
        if (!problem)
            FuzzCheckValues(values, size);
        return 0;
    }
    return 0;
}
