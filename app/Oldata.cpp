/*
 * Shows the duplicates found and lets the user tick what is to be deleted. UpdateData(false)
 * empties the lists, reloads the records of the kinds switched on, then scans and fills;
 * UpdateData(true) writes the ticks into the records' Selected flag and the duplicate lists, which
 * the cleaning page reads. The kKinds table holds what differs per kind, and one index, 0 to 3,
 * picks the kind in the table, the tabs, the lists and the models alike. Loading and comparing
 * check BusyState for a cancel between kinds.
 */
#include "app/Oldata.h"

#include "ui_Oldata.h"

#include "app/Addrdetail.h"
#include "app/Apputil.h"
#include "app/BusyState.h"
#include "app/Datedetail.h"
#include "app/DupRules.h"
#include "app/Dupoption.h"
#include "app/FastDupScan.h"
#include "app/Main.h"
#include "app/Notedetail.h"
#include "app/RecordListModel.h"
#include "app/RecordTexts.h"
#include "app/RowKeys.h"
#include "app/Tododetail.h"
#include "common/misc/CxList.h"
#include "common/outlook/OlAddr.h"
#include "common/outlook/OlDate.h"
#include "common/outlook/OlNote.h"
#include "common/outlook/OlTask.h"
#include "resources/Modal.h"

#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTreeView>
#include <unordered_set>
#include <vector>

// What the review page does the same way for every kind, and what differs: names, texts, columns,
// and the kind's adapter, scan, walk and viewer.
struct ReviewKind
{
    int flag;
    const char* tab;
    // Object names of the kind's widgets, found with findChild, so they must equal those in the
    // form.
    const char* list;
    const char* allBox;
    const char* countLabel;
    const char* tabCaption;  // "Contacts", as in "Contacts (%d Dups)"
    // Used as a printf format with one int, so it must keep exactly one %d.
    const char* countFormat; // "%d Contact records in total"
    const char* readingText; // the step label while the kind is read
    const RecordColumn* columns;
    int columnCount;
    RecordListModel::CellText cellText;
    OlBaseUtil* (*adapter)();
    int (*recordCount)();
    bool (*scan)();
    CxList* (*dupList)();
    void* (*first)();
    void* (*next)();
    // Returns a reference, so that Leave can set and clear bits in place.
    std::uint32_t& (*flags)(void* rec);
    void (*openViewer)(QWidget* owner, void* rec);
};

namespace {

template <class Util> int RecordCount(Util* util)
{
    return util && util->GetDataMgr() ? util->GetDataMgr()->GetCount() : 0;
}

template <class OlRec> std::uint32_t& FlagsOf(void* rec)
{
    return static_cast<OlRec*>(rec)->Flags;
}

// Opens a kind's viewer on the common record that holds `rec`.
template <class Viewer, class OlRec> void OpenViewer(QWidget* owner, void* rec)
{
    // Owner leads from the source record to the common one that the viewers take; without it no
    // window opens.
    auto* commRec = static_cast<OlRec*>(rec)->Owner;
    if (!commRec)
        return;
    Viewer viewer(owner);
    viewer.SetRecord(commRec);
    Modal::Exec(viewer);
}

QString Text(const char* text)
{
    return QString::fromUtf8(text);
}
QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

// Caption and width in pixels. The order must match the case numbers in AddrCell, and the length
// the column count in kKinds.
constexpr RecordColumn kAddrColumns[] = {{"First Name", 80},      {"Last Name", 80},     {"Email 1", 100},
                                         {"Business Phone", 100}, {"Mobile Phone", 100}, {"Company", 100}};
constexpr RecordColumn kDateColumns[] = {
    {"Subject", 200}, {"Start Time", 80}, {"End Time", 80}, {"All Day Event", 100}, {"Location", 150}};
constexpr RecordColumn kTaskColumns[] = {
    {"Subject", 200}, {"Importance", 80}, {"Due Date", 80}, {"Body", 240}};
constexpr RecordColumn kNoteColumns[] = {{"Notes", 600}};

QString AddrCell(const void* record, int column)
{
    const auto* rec = static_cast<const OlAddrRec*>(record);
    switch (column) {
    case 0:
        return Text(rec->FirstName);
    case 1:
        return Text(rec->LastName);
    case 2:
        return Text(rec->Email1Address);
    case 3:
        return Text(rec->BusinessTelephoneNumber);
    case 4:
        return Text(rec->MobileTelephoneNumber);
    case 5:
        return Text(rec->CompanyName);
    default:
        return QString();
    }
}

QString DateCell(const void* record, int column)
{
    const auto* rec = static_cast<const OlDateRec*>(record);
    switch (column) {
    case 0:
        return Text(rec->Subject);
    case 1:
        return Text(OleTimeText(rec->Start));
    case 2:
        return Text(OleTimeText(rec->End));
    case 3:
        return Text(YesNoText(rec->AllDayEvent));
    case 4:
        return Text(rec->Location);
    default:
        return QString();
    }
}

QString TaskCell(const void* record, int column)
{
    const auto* rec = static_cast<const OlTaskRec*>(record);
    switch (column) {
    case 0:
        return Text(rec->Subject);
    case 1:
        return Text(ImportanceLabel(rec));
    case 2:
        return Text(OleDateText(rec->DueDate));
    case 3:
        return Text(rec->Body);
    default:
        return QString();
    }
}

QString NoteCell(const void* record, int column)
{
    const auto* rec = static_cast<const OlNoteRec*>(record);
    return column == 0 ? Text(rec->Subject) : QString();
}

// The order must match the tab order in the form, because the index is also used as the tab index.
// The lambdas read the global pointers at each call, so the table stays right when adapters or
// lists are created or replaced later.
const ReviewKind kKinds[4] = {
    {APP_CONTACTS, "tAddr", "lvAddr", "cbAddrAll", "lblAddrCount", "Contacts", "%d Contact records in total",
     "Reading contacts", kAddrColumns, 6, AddrCell, [] { return static_cast<OlBaseUtil*>(g_pAddrUtil); },
     [] { return RecordCount(g_pAddrUtil); }, FastScanAddr, [] { return g_pAddrDupList; },
     [] { return static_cast<void*>(FirstAddr()); }, [] { return static_cast<void*>(NextAddr()); },
     FlagsOf<OlAddrRec>, OpenViewer<TfmAddrDetail, OlAddrRec>},
    {APP_CALENDAR, "tDate", "lvDate", "cbDateAll", "lblDateCount", "Calendar", "%d Calendar records in total",
     "Reading calendar items", kDateColumns, 5, DateCell,
     [] { return static_cast<OlBaseUtil*>(g_pDateUtil); }, [] { return RecordCount(g_pDateUtil); },
     FastScanDate, [] { return g_pDateDupList; }, [] { return static_cast<void*>(FirstDate()); },
     [] { return static_cast<void*>(NextDate()); }, FlagsOf<OlDateRec>, OpenViewer<TfmDateDetail, OlDateRec>},
    {APP_TASKS, "tTask", "lvTask", "cbTaskAll", "lblTaskCount", "Tasks", "%d Task records in total",
     "Reading tasks", kTaskColumns, 4, TaskCell, [] { return static_cast<OlBaseUtil*>(g_pTaskUtil); },
     [] { return RecordCount(g_pTaskUtil); }, FastScanTask, [] { return g_pTaskDupList; },
     [] { return static_cast<void*>(FirstTask()); }, [] { return static_cast<void*>(NextTask()); },
     FlagsOf<OlTaskRec>, OpenViewer<TfmTodoDetail, OlTaskRec>},
    {APP_NOTES, "tNote", "lvNote", "cbNoteAll", "lblNoteCount", "Notes", "%d Note records in total",
     "Reading notes", kNoteColumns, 1, NoteCell, [] { return static_cast<OlBaseUtil*>(g_pNoteUtil); },
     [] { return RecordCount(g_pNoteUtil); }, FastScanNote, [] { return g_pNoteDupList; },
     [] { return static_cast<void*>(FirstNote()); }, [] { return static_cast<void*>(NextNote()); },
     FlagsOf<OlNoteRec>, OpenViewer<TfmNoteDetail, OlNoteRec>},
};

// While a kind is read: what the step label says, refreshed as the items come in.
const char* g_szReading = "";

// Progress callback for the adapters' Load. It receives only the count, so the text comes from
// g_szReading: "Reading tasks" and 250 show as "Reading tasks ... 250 read". BusyState::Due limits
// how often the label changes.
void ShowItemsRead(int itemsRead)
{
    if (!BusyState::Due())
        return;
    if (fmMain)
        fmMain->ShowProgress(
            QStringLiteral("%1 ... %2 read").arg(QString::fromLatin1(g_szReading)).arg(itemsRead));
    BusyState::Pump();
}

} // namespace

TfmOLData::TfmOLData(QWidget* parent) : QWidget(parent), m_ui(new Ui::TfmOLData)
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Widget);

    for (int kind = 0; kind < 4; ++kind) {
        const ReviewKind& k = kKinds[kind];
        m_lists[kind] = findChild<QTreeView*>(QString::fromLatin1(k.list));
        m_allBoxes[kind] = findChild<QCheckBox*>(QString::fromLatin1(k.allBox));
        // The page is the model's parent and deletes it; a view does not own its model.
        m_models[kind] = new RecordListModel(k.columns, k.columnCount, k.cellText, this);
        QTreeView* list = m_lists[kind];
        list->setModel(m_models[kind]);
        // Otherwise the last column would grow to the list's edge and ignore its table width.
        list->header()->setStretchLastSection(false);
        // The captions are drawn bold: measured bold, one too wide for its column ends in "...".
        QFont bold = list->header()->font();
        bold.setBold(true);
        list->header()->setFont(bold);
        for (int column = 0; column < k.columnCount; ++column)
            list->setColumnWidth(column, k.columns[column].width);
        // `kind` is captured by value, as the handler runs long after the loop variable is gone.
        connect(list, &QTreeView::doubleClicked, this, [this, kind] { lvDblClick(kind); });
        OpenRowOnKeys(list, [this, kind] { lvDblClick(kind); });
        connect(m_allBoxes[kind], &QCheckBox::clicked, this, [this, kind] { cbAllClick(kind); });
    }
    connect(m_ui->btnRefresh, &QPushButton::clicked, this, [this] { btnRefreshClick(); });
    connect(m_ui->btnSelAll, &QPushButton::clicked, this, [this] { btnSelAllClick(); });
    connect(m_ui->btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
    connect(m_ui->btnOption, &QPushButton::clicked, this, [this] { btnOptionClick(); });
    // `clicked` comes from the user only, so setting the box from the settings runs no handler.
    connect(m_ui->cbCase, &QCheckBox::clicked, this, [this] { cbCaseClick(); });
}

TfmOLData::~TfmOLData() = default;

bool TfmOLData::UpdateData(bool save)
{
    if (save) {
        Leave();
        return true;
    }

    BusyState busy;
    // The records the lists showed are about to be read again: no row may point at them meanwhile.
    for (RecordListModel* model : m_models)
        model->Fill({}, false);
    // Tab visibility records which kinds take part: IsShown reads it back, so it has to be set
    // before the loading and scanning loops.
    for (int kind = 0; kind < 4; ++kind)
        m_ui->pData->setTabVisible(kind, (g_AppOption.AppFlag & kKinds[kind].flag) != 0);
    m_ui->cbCase->setChecked(g_AppOption.CaseSensitive);

    // These hooks are static, shared by all adapters, so they are set once for the loop and
    // removed after it; a later Load elsewhere then does not report to this page.
    OlBaseUtil::SetLoadProgress(ShowItemsRead);
    OlBaseUtil::SetLoadCancel(BusyState::Cancelled);
    for (int kind = 0; kind < 4; ++kind) {
        if (!IsShown(kind) || BusyState::Cancelled())
            continue;
        OlBaseUtil* adapter = kKinds[kind].adapter();
        if (!adapter)
            continue;
        // Set before Load, since ShowItemsRead builds its text from it during the load.
        g_szReading = kKinds[kind].readingText;
        if (fmMain)
            fmMain->ShowProgress(QString::fromLatin1(g_szReading) + QStringLiteral(" ..."));
        BusyState::Pump();
        adapter->Clear();
        adapter->Load();
    }
    OlBaseUtil::SetLoadProgress(nullptr);
    OlBaseUtil::SetLoadCancel(nullptr);
    // After a cancel the lists stay empty, as nothing has been compared; the call still returns
    // true.
    if (!BusyState::Cancelled())
        ScanAndFill();
    return true;
}

bool TfmOLData::IsShown(int kind) const
{
    return m_ui->pData->isTabVisible(kind);
}

// Compares each visible kind again and shows its duplicates. After a cancel the remaining scans
// are skipped, but the visible lists are still filled from whatever their duplicate lists hold.
void TfmOLData::ScanAndFill()
{
    for (int kind = 0; kind < 4; ++kind) {
        if (!IsShown(kind) || BusyState::Cancelled())
            continue;
        if (fmMain)
            fmMain->ShowProgress(tr("Comparing %1 ...").arg(QString::fromLatin1(kKinds[kind].tabCaption)));
        BusyState::Pump();
        kKinds[kind].scan();
    }
    for (int kind = 0; kind < 4; ++kind) {
        if (IsShown(kind))
            FillList(kind, true);
    }
}

// Rebuilds one list from the duplicate list or, with dupsOnly false, from a walk over all records
// of the kind. Without a duplicate list it leaves the tab as it was.
void TfmOLData::FillList(int kind, bool dupsOnly)
{
    const ReviewKind& k = kKinds[kind];
    CxList* dupList = k.dupList();
    if (!dupList)
        return;

    std::vector<void*> records;
    if (dupsOnly) {
        records.reserve(dupList->GetCount());
        for (void* rec = dupList->GetFirst(); rec; rec = dupList->GetNext())
            records.push_back(rec);
    } else {
        records.reserve(static_cast<size_t>(k.recordCount()));
        for (void* rec = k.first(); rec; rec = k.next())
            records.push_back(rec);
    }
    m_models[kind]->Fill(std::move(records), dupsOnly);

    // The caption counts duplicates even when all records are listed: 0 gives "Contacts (0 Dup)",
    // 1 gives "Contacts (1 Dup)" and 2 gives "Contacts (2 Dups)".
    const int dups = static_cast<int>(dupList->GetCount());
    m_ui->pData->setTabText(kind, QStringLiteral("%1 (%2 %3)")
                                      .arg(QString::fromLatin1(k.tabCaption))
                                      .arg(dups)
                                      .arg(dups > 1 ? QStringLiteral("Dups") : QStringLiteral("Dup")));
    if (auto* label = findChild<QLabel*>(QString::fromLatin1(k.countLabel)))
        label->setText(QString::asprintf(k.countFormat, k.recordCount()));
}

// Carries the ticks over to the cleaning page, which walks only the duplicate list and deletes
// only records with Selected. A ticked record that is not listed yet is therefore added, while an
// unticked one stays listed with the flag off. Example: with A and B listed and rows A ticked, B
// unticked and C ticked, the list becomes A, B, C, and only A and C are flagged for deletion.
void TfmOLData::Leave()
{
    for (int kind = 0; kind < 4; ++kind) {
        if (!IsShown(kind))
            continue;
        const ReviewKind& k = kKinds[kind];
        CxList* dupList = k.dupList();
        // What the list holds, looked up in constant time: a list of 100,000 rows is left in one pass.
        std::unordered_set<void*> listed;
        if (dupList) {
            listed.reserve(dupList->GetCount());
            for (void* rec = dupList->GetFirst(); rec; rec = dupList->GetNext())
                listed.insert(rec);
        }
        const RecordListModel* model = m_models[kind];
        for (int row = 0; row < model->Count(); ++row) {
            void* rec = model->Record(row);
            if (!rec)
                continue;
            if (model->IsTicked(row)) {
                k.flags(rec) |= Selected;
                // insert reports true only for a record not yet in the set, so none is added
                // twice.
                if (dupList && listed.insert(rec).second)
                    dupList->Add(rec);
            } else {
                k.flags(rec) &= ~static_cast<std::uint32_t>(Selected);
            }
        }
    }
}

void TfmOLData::btnRefreshClick()
{
    // Compares the records already in memory; nothing is read again through the adapters.
    BusyState busy;
    ScanAndFill();
}

void TfmOLData::btnSelAllClick()
{
    // Ticks change in the models only; the records' flags follow when Leave runs.
    for (int kind = 0; kind < 4; ++kind) {
        if (IsShown(kind))
            m_models[kind]->SetAllTicked(true);
    }
}

void TfmOLData::btnClearClick()
{
    for (int kind = 0; kind < 4; ++kind) {
        if (IsShown(kind))
            m_models[kind]->SetAllTicked(false);
    }
}

void TfmOLData::btnOptionClick()
{
    TfmDupOption fmDupOption(this);
    fmDupOption.UpdateData(false);
    // 1 is QDialog::Accepted; any other result leaves the lists as they are.
    if (Modal::Exec(fmDupOption) == 1) {
        m_ui->cbCase->setChecked(g_AppOption.CaseSensitive);
        BusyState busy;
        ScanAndFill();
    }
}

void TfmOLData::cbCaseClick()
{
    // Stored before the scan, because CompareText takes its case rule from g_AppOption.
    g_AppOption.CaseSensitive = m_ui->cbCase->isChecked();
    BusyState busy;
    ScanAndFill();
}

void TfmOLData::cbAllClick(int kind)
{
    BusyState busy;
    // A ticked box means all records, so dupsOnly is its opposite. Nothing is compared again; only
    // the rows are rebuilt.
    FillList(kind, !m_allBoxes[kind]->isChecked());
}

void TfmOLData::lvDblClick(int kind)
{
    const QModelIndexList selected = m_lists[kind]->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    // With several rows selected, only the first opens; a row without a record opens nothing.
    if (void* rec = m_models[kind]->Record(selected.first().row()))
        kKinds[kind].openViewer(this, rec);
}
