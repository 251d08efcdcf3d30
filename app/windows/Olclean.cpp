/*
 * Deletes the selected duplicates of the enabled kinds and logs each step. UpdateData(false)
 * clears the last run's results and starts a one-shot timer; its handler counts the entries,
 * deletes kind by kind, writes the totals and emits RunEnded, which Undo emits again. Log lines
 * gather in m_pendingLines and show only after FlushLog. The deletion counts and the two run flags
 * decide whether CanUndo offers an undo.
 */
#include "app/windows/Olclean.h"

#include "ui_Olclean.h"

#include "app/logic/Apputil.h"
#include "app/logic/DupRules.h"
#include "app/logic/KindTraits.h"
#include "app/windows/BusyState.h"
#include "app/windows/KindPages.h"
#include "app/windows/RecordTexts.h"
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
constexpr std::size_t kFieldLineLimit = 255;

// One slot for the whole program, not per page. Until SetUndoHook fills it, it tests false and
// CanUndo stays false.
TfmOLClean::UndoHook& UndoHookSlot()
{
    static TfmOLClean::UndoHook undo;
    return undo;
}

} // namespace

void TfmOLClean::SetUndoHook(UndoHook undo)
{
    UndoHookSlot() = std::move(undo);
}

bool TfmOLClean::CanUndo() const
{
    int deleted = 0;
    for (const int n : m_nDeleted)
        deleted += n;
    // Counts of 2, 0, 1 and 0 make 3 deletions, enough for an undo; a run that deleted nothing
    // offers none.
    return m_bRunEnded && !m_bUndone && deleted > 0 && UndoHookSlot();
}

void TfmOLClean::Undo()
{
    if (!CanUndo())
        return;
    BusyState busy;
    AppendLine("Undoing the cleaning run ...");
    AppendLine(kRuler);
    // Flushing and pumping before the hook runs gets the heading on screen first, since the hook
    // holds up this thread until it returns.
    FlushLog();
    BusyState::Pump();
    QStringList lines;
    const bool ok = UndoHookSlot()(&lines);
    for (const QString& line : lines)
        m_pendingLines.append(line);
    AppendLine(kRuler);
    AppendLine(ok ? "Undo finished: every deleted item is back."
                  : "Undo finished: not every item could be put back.");
    AppendLine(kEmptyLine);
    FlushLog();
    // Set whatever the hook returned, so a run is undone at most once. It must precede the signal,
    // because the main window asks CanUndo when it receives it.
    m_bUndone = true;
    emit RunEnded();
}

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
    m_bRunEnded = false;
    m_bUndone = false;
    FlushLog();
    // The run starts from the timer and not from this call, so the page can show before the
    // deleting begins.
    m_tmStart->start();
    m_ui->pbDel->setValue(0);
    return true;
}

void TfmOLClean::tmStartTimer()
{
    m_tmStart->stop();
    BusyState busy;

    m_nDone = 0;
    m_nTotal = 0;
    // Counted before anything is deleted, so the progress bar has a fixed total. The conditions
    // match those in DeleteKind; otherwise the bar would count kinds that are skipped.
    ForEachKind([this]<class OlRec>() {
        CxList* dupList = KindTraits<OlRec>::Dups();
        if ((g_AppOption.AppFlag & KindTraits<OlRec>::kAppFlag) && dupList)
            m_nTotal += static_cast<int>(dupList->GetCount());
    });

    ForEachKind([this]<class OlRec>() { DeleteKind<OlRec>(); });

    AppendLine(kRuler);
    AppendLine("Deleting duplicates finished:");
    ForEachKind([this]<class OlRec>() {
        char szLine[64];
        std::snprintf(szLine, sizeof(szLine), KindPages<OlRec>::kCleanSummary,
                      m_nDeleted[KindTraits<OlRec>::kIndex]);
        AppendLine(szLine);
    });
    AppendLine(kEmptyLine);
    FlushLog();
    // Also completes the bar after a cancelled run or one with no entries, where the loop never
    // reached 100.
    m_ui->pbDel->setValue(100);
    // Set before the signal, as the main window's handler calls CanUndo, which needs it.
    m_bRunEnded = true;
    emit RunEnded();
}

template <class OlRec> void TfmOLClean::DeleteKind()
{
    const DupListOf<OlRec> dupList(KindTraits<OlRec>::Dups());
    if (!(g_AppOption.AppFlag & KindTraits<OlRec>::kAppFlag) || !dupList)
        return;
    // Finish or the close box stops the run after the item in hand.
    for (OlRec* rec = dupList.First(); rec && !BusyState::Cancelled(); rec = dupList.Next()) {
        DeleteEntry(rec);
        // Unselected entries count too, because m_nTotal holds the whole list's length.
        ++m_nDone;
        // The long long factor keeps the product from overflowing an int; 3 of 8 entries give 37.
        if (m_nTotal > 0)
            m_ui->pbDel->setValue(static_cast<int>(100LL * m_nDone / m_nTotal));
        if (BusyState::Due()) {
            FlushLog();
            BusyState::Pump();
        }
    }
}

template <class OlRec> void TfmOLClean::DeleteEntry(OlRec* rec)
{
    using Pages = KindPages<OlRec>;
    // An entry the user didn't select is kept and leaves no trace in the log.
    if (!rec || !(rec->Flags & Selected))
        return;

    AppendLine(Pages::kCleanHeading);
    for (const LogField<OlRec>& field : Pages::kLogFields) {
        const std::string value = field.value(*rec);
        std::string line = std::string("\t") + field.label + ": " + (value.empty() ? "<empty>" : value);
        // The limit covers tab, label and value together; Utf8CutLength picks the length so that
        // the cut suits UTF-8 text.
        line.resize(Utf8CutLength(line.c_str(), kFieldLineLimit));
        AppendLine(line.c_str());
    }
    // Deleted through the kind's adapter, which also frees the record pair on success; nothing
    // reads the record afterwards.
    auto* adapter = KindTraits<OlRec>::Util();
    // A kind without an adapter takes the failure branch, so it is logged as failed and not
    // counted.
    if (adapter && adapter->DeleteItem(rec->Owner)) {
        AppendLine("Deletion succeeded.");
        ++m_nDeleted[KindTraits<OlRec>::kIndex];
    } else {
        AppendLine("Deletion failed.");
    }
    AppendLine(kEmptyLine);
}

void TfmOLClean::AppendLine(const char* text)
{
    // Compares addresses, not characters: only kEmptyLine itself gives an empty row, so callers
    // must pass that constant and not a literal with the same text.
    m_pendingLines.append(text == kEmptyLine ? QString() : QString::fromUtf8(text));
}

void TfmOLClean::FlushLog()
{
    if (m_pendingLines.isEmpty())
        return;
    m_ui->memLog->AppendLines(m_pendingLines);
    m_pendingLines.clear();
}
