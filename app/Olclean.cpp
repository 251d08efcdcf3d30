/*
 * Runs the deletions chosen on the review page. UpdateData(false) resets the log and counters and
 * starts a one-shot timer; when it fires, the run walks the duplicate lists of the kinds switched
 * on, deletes the records flagged Selected and logs each result. The kKinds table supplies what
 * differs per kind, with records passed as untyped pointers. Log lines gather in m_pendingLines
 * and reach the widget in batches through FlushLog.
 */
#include "app/Olclean.h"

#include "ui_Olclean.h"

#include "app/Apputil.h"
#include "app/BusyState.h"
#include "app/DupRules.h"
#include "app/RecordTexts.h"
#include "common/misc/CxList.h"
#include "common/misc/TextCut.h"
#include "common/outlook/OlAddr.h"
#include "common/outlook/OlDate.h"
#include "common/outlook/OlNote.h"
#include "common/outlook/OlTask.h"

#include <QTimer>
#include <cstdio>
#include <string>

namespace {

const char* const kRuler = "================================================================================";
// A log line of its own that shows as one empty line.
const char* const kEmptyLine = "\r\n";
// Limit for a whole field line, with tab and label counted in: a Subject line spends 10 bytes
// before its value starts.
constexpr std::size_t kFieldLineLimit = 255;

// One line of an item's log block: its label and how its value is read from the record.
struct LogField
{
    const char* label;
    // `rec` must point to the record type the table was written for; the cast in As is unchecked.
    std::string (*value)(const void* rec);
};

// What the run does the same way for every kind, and what differs.
struct CleanKind
{
    int flag;
    const char* heading;
    const char* summary;
    // Fetched by a call at each use, since the global list pointer may be null or change after
    // this table is built.
    CxList* (*dupList)();
    const LogField* fields;
    int fieldCount;
    std::uint32_t (*flags)(const void* rec);
    bool (*deleteItem)(void* rec);
};

template <class OlRec> std::uint32_t FlagsOf(const void* rec)
{
    return static_cast<const OlRec*>(rec)->Flags;
}

// Deletes the item through its kind's adapter, which also frees the record pair on success.
template <class OlRec, class Util> bool DeleteThrough(Util* util, void* rec)
{
    // A missing adapter counts as a failed deletion, so the log still gets a result line for the
    // item.
    return util && util->DeleteItem(static_cast<OlRec*>(rec)->Owner);
}

template <class OlRec> const OlRec* As(const void* rec)
{
    return static_cast<const OlRec*>(rec);
}

const LogField kAddrFields[] = {
    {"First Name", [](const void* r) { return std::string(As<OlAddrRec>(r)->FirstName); }},
    {"Last Name", [](const void* r) { return std::string(As<OlAddrRec>(r)->LastName); }},
    {"E-mail", [](const void* r) { return std::string(As<OlAddrRec>(r)->Email1Address); }},
    {"Business Phone", [](const void* r) { return std::string(As<OlAddrRec>(r)->BusinessTelephoneNumber); }},
    {"Mobile Phone", [](const void* r) { return std::string(As<OlAddrRec>(r)->MobileTelephoneNumber); }},
    {"Company", [](const void* r) { return std::string(As<OlAddrRec>(r)->CompanyName); }},
};
const LogField kDateFields[] = {
    {"Subject", [](const void* r) { return std::string(As<OlDateRec>(r)->Subject); }},
    {"Location", [](const void* r) { return std::string(As<OlDateRec>(r)->Location); }},
    {"Start Time", [](const void* r) { return OleTimeText(As<OlDateRec>(r)->Start); }},
    {"End Time", [](const void* r) { return OleTimeText(As<OlDateRec>(r)->End); }},
    {"All Day Event", [](const void* r) { return std::string(YesNoText(As<OlDateRec>(r)->AllDayEvent)); }},
};
const LogField kTaskFields[] = {
    {"Subject", [](const void* r) { return std::string(As<OlTaskRec>(r)->Subject); }},
    {"Due Date",
     [](const void* r) {
         // A due date at or near zero means none, so the log says N/A instead of a date.
         const DATE due = As<OlTaskRec>(r)->DueDate;
         return IsZeroDate(due) ? std::string("N/A") : OleDateText(due);
     }},
    {"Importance", [](const void* r) { return ImportanceLabel(As<OlTaskRec>(r)); }},
};
const LogField kNoteFields[] = {
    {"Subject", [](const void* r) { return std::string(As<OlNoteRec>(r)->Subject); }},
};

// The position in this table is also the index into m_nDeleted, and each field count must equal
// the length of its field array.
const CleanKind kKinds[4] = {
    {APP_CONTACTS, "Deleting contact item ...", "\t%d duplicate contact items deleted.",
     [] { return g_pAddrDupList; }, kAddrFields, 6, FlagsOf<OlAddrRec>,
     [](void* r) { return DeleteThrough<OlAddrRec>(g_pAddrUtil, r); }},
    {APP_CALENDAR, "Deleting calendar item ...", "\t%d duplicate calendar items deleted.",
     [] { return g_pDateDupList; }, kDateFields, 5, FlagsOf<OlDateRec>,
     [](void* r) { return DeleteThrough<OlDateRec>(g_pDateUtil, r); }},
    {APP_TASKS, "Deleting task item ...", "\t%d duplicate task items deleted.", [] { return g_pTaskDupList; },
     kTaskFields, 3, FlagsOf<OlTaskRec>, [](void* r) { return DeleteThrough<OlTaskRec>(g_pTaskUtil, r); }},
    {APP_NOTES, "Deleting note item ...", "\t%d duplicate note items deleted.", [] { return g_pNoteDupList; },
     kNoteFields, 1, FlagsOf<OlNoteRec>, [](void* r) { return DeleteThrough<OlNoteRec>(g_pNoteUtil, r); }},
};

} // namespace

TfmOLClean::TfmOLClean(QWidget* parent)
    : QWidget(parent), m_ui(new Ui::TfmOLClean), m_tmStart(new QTimer(this))
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Widget);
    m_tmStart->setObjectName(QStringLiteral("tmStart"));
    m_tmStart->setSingleShot(true);
    m_tmStart->setInterval(1000);
    connect(m_tmStart, &QTimer::timeout, this, [this] { tmStartTimer(); });
}

TfmOLClean::~TfmOLClean() = default;

bool TfmOLClean::UpdateData(bool save)
{
    if (save)
        return true;
    m_ui->memLog->Clear();
    m_pendingLines.clear();
    AppendLine("Start deleting duplicate records ...");
    AppendLine(kRuler);
    AppendLine(kEmptyLine);
    for (int& deleted : m_nDeleted)
        deleted = 0;
    FlushLog();
    // Starting the timer instead of deleting here lets this call return first, so the page can be
    // drawn before the run begins.
    m_tmStart->start();
    m_ui->pbDel->setValue(0);
    return true;
}

void TfmOLClean::tmStartTimer()
{
    m_tmStart->stop();
    BusyState busy;

    // The total takes in every listed record, ticked or not, and m_nDone does the same, so the bar
    // also advances past records that DeleteEntry skips.
    m_nDone = 0;
    m_nTotal = 0;
    for (const CleanKind& kind : kKinds) {
        CxList* dupList = kind.dupList();
        if ((g_AppOption.AppFlag & kind.flag) && dupList)
            m_nTotal += static_cast<int>(dupList->GetCount());
    }

    for (int k = 0; k < 4; ++k) {
        const CleanKind& kind = kKinds[k];
        CxList* dupList = kind.dupList();
        if (!(g_AppOption.AppFlag & kind.flag) || !dupList)
            continue;
        // Finish or the close box stops the run after the item in hand.
        for (void* rec = dupList->GetFirst(); rec && !BusyState::Cancelled(); rec = dupList->GetNext()) {
            DeleteEntry(k, rec);
            ++m_nDone;
            // With 3 of 7 done the bar shows 42. The long long factor keeps the product from
            // overflowing int on huge lists.
            if (m_nTotal > 0)
                m_ui->pbDel->setValue(static_cast<int>(100LL * m_nDone / m_nTotal));
            if (BusyState::Due()) {
                // The log goes to the widget before Pump, and the loop condition checks for a
                // cancel straight after.
                FlushLog();
                BusyState::Pump();
            }
        }
    }

    // This closing part runs after a cancel too; the summary then shows the counts reached, with 0
    // for kinds that were off.
    AppendLine(kRuler);
    AppendLine("Deleting duplicates finished:");
    for (int k = 0; k < 4; ++k) {
        char szLine[64];
        std::snprintf(szLine, sizeof(szLine), kKinds[k].summary, m_nDeleted[k]);
        AppendLine(szLine);
    }
    AppendLine(kEmptyLine);
    FlushLog();
    m_ui->pbDel->setValue(100);
}

// Deletes one listed record if it carries Selected, the flag the review page sets for ticked rows.
// Others are passed over without a log line.
void TfmOLClean::DeleteEntry(int k, void* rec)
{
    const CleanKind& kind = kKinds[k];
    if (!rec || !(kind.flags(rec) & Selected))
        return;

    AppendLine(kind.heading);
    for (int i = 0; i < kind.fieldCount; ++i) {
        const LogField& field = kind.fields[i];
        const std::string value = field.value(rec);
        std::string line = std::string("\t") + field.label + ": " + (value.empty() ? "<empty>" : value);
        line.resize(Utf8CutLength(line.c_str(), kFieldLineLimit));
        AppendLine(line.c_str());
    }
    // The record is freed by a successful deletion; nothing reads it afterwards.
    if (kind.deleteItem(rec)) {
        AppendLine("Deletion succeeded.");
        ++m_nDeleted[k];
    } else {
        AppendLine("Deletion failed.");
    }
    AppendLine(kEmptyLine);
}

// Compares the pointer, not the text, so callers must pass kEmptyLine itself to get an empty line.
void TfmOLClean::AppendLine(const char* text)
{
    m_pendingLines.append(text == kEmptyLine ? QString() : QString::fromUtf8(text));
}

void TfmOLClean::FlushLog()
{
    if (m_pendingLines.isEmpty())
        return;
    m_ui->memLog->AppendLines(m_pendingLines);
    m_pendingLines.clear();
}
