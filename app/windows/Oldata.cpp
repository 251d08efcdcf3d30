/*
 * Ties the record adapters, the duplicate scan and the per-kind list models together.
 * UpdateData(false) empties the models, loads the chosen kinds and hands over to ScanAndFill,
 * which runs FastScan and then FillList. The buttons rescan or refill from the records already
 * loaded, without loading again. UpdateData(true) goes the other way: Leave turns the ticks into
 * the Selected flag and completes the duplicate list. The models hold bare record pointers, so
 * they must be emptied before an adapter is cleared.
 */
#include "app/windows/Oldata.h"

#include "ui_Oldata.h"

#include "app/logic/Apputil.h"
#include "app/logic/DupRules.h"
#include "app/logic/FastDupScan.h"
#include "app/logic/KindTraits.h"
#include "app/windows/Addrdetail.h"
#include "app/windows/BusyState.h"
#include "app/windows/Datedetail.h"
#include "app/windows/Dupoption.h"
#include "app/windows/ElidedHeader.h"
#include "app/windows/KindPages.h"
#include "app/windows/Main.h"
#include "app/windows/Notedetail.h"
#include "app/windows/ReadingProgress.h"
#include "app/windows/RecordListModel.h"
#include "app/windows/RecordTexts.h"
#include "app/windows/RowKeys.h"
#include "app/windows/Tododetail.h"
#include "common/misc/CxList.h"
#include "common/outlook/OlAddr.h"
#include "common/outlook/OlDate.h"
#include "common/outlook/OlNote.h"
#include "common/outlook/OlTask.h"
#include "resources/Modal.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTreeView>
#include <unordered_set>
#include <vector>

namespace {

template <class Util> int RecordCount(Util* util)
{
    return util && util->GetDataMgr() ? util->GetDataMgr()->GetCount() : 0;
}

// While a kind is read: what the step label says, refreshed as the items come in, and since when
// the kind is read, for the estimate of the time left.
const char* g_szReading = "";
QElapsedTimer g_readingTime;

// The load passes only two counts; the kind's text and start time reach this function through the
// two variables above, which must be set before Load.
void ShowItemsRead(int itemsRead, int itemsExpected)
{
    if (!BusyState::Due())
        return;
    if (fmMain)
        fmMain->ShowProgress(ReadingProgress::Text(QString::fromLatin1(g_szReading), itemsRead, itemsExpected,
                                                   g_readingTime.elapsed()));
    BusyState::Pump();
}

} // namespace

TfmOLData::TfmOLData(QWidget* parent) : QWidget(parent), m_ui(new Ui::TfmOLData)
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Widget);

    // Runs once per record type. kIndex places a kind's widgets in the arrays and is also its tab
    // number, so the form's tab order must match it.
    ForEachKind([this]<class OlRec>() {
        using Pages = KindPages<OlRec>;
        constexpr int kind = KindTraits<OlRec>::kIndex;
        auto* model = new KindListModel<OlRec>(Pages::kColumns, Pages::Cell, this);
        std::get<KindListModel<OlRec>*>(m_models) = model;
        // Widgets are found by object name, so the names in KindPages must match those in the
        // form; the list is used right below.
        m_lists[kind] = findChild<QTreeView*>(QString::fromLatin1(Pages::kList));
        m_allBoxes[kind] = findChild<QCheckBox*>(QString::fromLatin1(Pages::kAllBox));
        QTreeView* list = m_lists[kind];
        list->setModel(model);
        // A caption too wide for its column ends in "…"; its tool tip shows it whole.
        list->setHeader(new ElidedHeader(Qt::Horizontal, list));
        list->header()->setStretchLastSection(false);
        // Widths belong to the header's sections, so they are set only once the model has supplied
        // the columns and the new header is in place.
        for (int column = 0; column < model->columnCount(); ++column)
            list->setColumnWidth(column, model->Column(column).width);
        connect(list, &QTreeView::doubleClicked, this, [this] { lvDblClick<OlRec>(); });
        OpenRowOnKeys(list, [this] { lvDblClick<OlRec>(); });
        connect(m_allBoxes[kind], &QCheckBox::clicked, this, [this] { cbAllClick(kind); });
    });
    connect(m_ui->btnRefresh, &QPushButton::clicked, this, [this] { btnRefreshClick(); });
    connect(m_ui->btnSelAll, &QPushButton::clicked, this, [this] { btnSelAllClick(); });
    connect(m_ui->btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
    connect(m_ui->btnOption, &QPushButton::clicked, this, [this] { btnOptionClick(); });
    // `clicked` comes from the user only, so setting the box from the settings runs no handler.
    connect(m_ui->cbCase, &QCheckBox::clicked, this, [this] { cbCaseClick(); });
}

// Defined here because unique_ptr needs the complete Ui::TfmOLData to delete it, and the header
// only declares that class.
TfmOLData::~TfmOLData() = default;

RecordListModel* TfmOLData::ListModel(int kind) const
{
    RecordListModel* model = nullptr;
    WithKind(kind, [&]<class OlRec>() { model = Model<OlRec>(); });
    return model;
}

bool TfmOLData::UpdateData(bool save)
{
    if (save) {
        ForEachKind([this]<class OlRec>() { Leave<OlRec>(); });
        return true;
    }

    BusyState busy;
    // The records the lists showed are about to be read again: no row may point at them meanwhile.
    ForEachKind([this]<class OlRec>() { Model<OlRec>()->Fill({}, false); });
    // Tab visibility is set before the load because IsShown reads it as the record of which kinds
    // were chosen.
    ForEachKind([this]<class OlRec>() {
        m_ui->pData->setTabVisible(KindTraits<OlRec>::kIndex,
                                   (g_AppOption.AppFlag & KindTraits<OlRec>::kAppFlag) != 0);
    });
    m_ui->cbCase->setChecked(g_AppOption.CaseSensitive);

    OlBaseUtil::SetLoadProgress(ShowItemsRead);
    OlBaseUtil::SetLoadCancel(BusyState::Cancelled);
    ForEachKind([this]<class OlRec>() {
        if (!IsShown(KindTraits<OlRec>::kIndex) || BusyState::Cancelled())
            return;
        OlBaseUtil* adapter = KindTraits<OlRec>::Util();
        if (!adapter)
            return;
        g_szReading = KindPages<OlRec>::kReadingText;
        if (fmMain)
            fmMain->ShowProgress(QString::fromLatin1(g_szReading) + QStringLiteral(" ..."));
        BusyState::Pump();
        adapter->Clear();
        g_readingTime.start();
        adapter->Load();
    });
    OlBaseUtil::SetLoadProgress(nullptr);
    OlBaseUtil::SetLoadCancel(nullptr);
    // After a cancel no scan runs and the lists stay empty, as Fill left them above; the result is
    // still true.
    if (!BusyState::Cancelled())
        ScanAndFill();
    return true;
}

bool TfmOLData::IsShown(int kind) const
{
    return m_ui->pData->isTabVisible(kind);
}

// Scans the shown kinds first, then fills their lists. A cancel stops further scans but not the
// filling, so each shown list is refilled from whatever its duplicate list then holds.
void TfmOLData::ScanAndFill()
{
    ForEachKind([this]<class OlRec>() {
        if (!IsShown(KindTraits<OlRec>::kIndex) || BusyState::Cancelled())
            return;
        if (fmMain)
            fmMain->ShowProgress(tr("Comparing %1 ...").arg(QString::fromLatin1(KindPages<OlRec>::kTabCaption)));
        BusyState::Pump();
        FastScan<OlRec>();
    });
    ForEachKind([this]<class OlRec>() {
        if (IsShown(KindTraits<OlRec>::kIndex))
            FillList<OlRec>(true);
    });
}

// dupsOnly decides both the rows and their ticks: true lists the duplicates, all ticked; false
// lists every record, all unticked, duplicates included. Ticks set by hand are lost either way.
// Without a duplicate list the rows and caption stay as they were.
template <class OlRec> void TfmOLData::FillList(bool dupsOnly)
{
    using Kind = KindTraits<OlRec>;
    using Pages = KindPages<OlRec>;
    const DupListOf<OlRec> dupList(Kind::Dups());
    if (!dupList)
        return;

    std::vector<OlRec*> records;
    if (dupsOnly) {
        records.reserve(dupList.Count());
        for (OlRec* rec = dupList.First(); rec; rec = dupList.Next())
            records.push_back(rec);
    } else {
        records.reserve(static_cast<size_t>(RecordCount(Kind::Util())));
        for (OlRec* rec = ReferenceScan<OlRec>::First(); rec; rec = ReferenceScan<OlRec>::Next())
            records.push_back(rec);
    }
    Model<OlRec>()->Fill(records, dupsOnly);

    // The caption counts duplicates even when all records are listed: 3 give "(3 Dups)", while 1
    // and 0 give "(1 Dup)" and "(0 Dup)".
    const int dups = static_cast<int>(dupList.Count());
    m_ui->pData->setTabText(Kind::kIndex,
                            QStringLiteral("%1 (%2 %3)")
                                .arg(QString::fromLatin1(Pages::kTabCaption))
                                .arg(dups)
                                .arg(dups > 1 ? QStringLiteral("Dups") : QStringLiteral("Dup")));
    // kCountFormat goes to a printf-style call, so it must take exactly one int.
    if (auto* label = findChild<QLabel*>(QString::fromLatin1(Pages::kCountLabel)))
        label->setText(QString::asprintf(Pages::kCountFormat, RecordCount(Kind::Util())));
}

// Copies the ticks into the records. An unticked record loses Selected but stays in the duplicate
// list, so membership alone does not mean it was ticked. Records without a row keep their flags.
template <class OlRec> void TfmOLData::Leave()
{
    if (!IsShown(KindTraits<OlRec>::kIndex))
        return;
    const DupListOf<OlRec> dupList(KindTraits<OlRec>::Dups());
    // What the list holds, looked up in constant time: a list of 100,000 rows is left in one pass.
    std::unordered_set<OlRec*> listed;
    if (dupList) {
        listed.reserve(dupList.Count());
        for (OlRec* rec = dupList.First(); rec; rec = dupList.Next())
            listed.insert(rec);
    }
    const KindListModel<OlRec>* model = Model<OlRec>();
    for (int row = 0; row < model->Count(); ++row) {
        OlRec* rec = model->At(row);
        if (!rec)
            continue;
        if (model->IsTicked(row)) {
            rec->Flags |= Selected;
            // insert reports true only for a record not yet in the set, so nothing is added twice:
            // with A and B in the duplicate list and A and C ticked, only C is added.
            if (dupList && listed.insert(rec).second)
                dupList.Add(rec);
        } else {
            rec->Flags &= ~static_cast<std::uint32_t>(Selected);
        }
    }
}

void TfmOLData::btnRefreshClick()
{
    BusyState busy;
    ScanAndFill();
}

void TfmOLData::btnSelAllClick()
{
    ForEachKind([this]<class OlRec>() {
        if (IsShown(KindTraits<OlRec>::kIndex))
            Model<OlRec>()->SetAllTicked(true);
    });
}

void TfmOLData::btnClearClick()
{
    ForEachKind([this]<class OlRec>() {
        if (IsShown(KindTraits<OlRec>::kIndex))
            Model<OlRec>()->SetAllTicked(false);
    });
}

void TfmOLData::btnOptionClick()
{
    TfmDupOption fmDupOption(this);
    fmDupOption.UpdateData(false);
    // Any result but 1 leaves lists and ticks alone. After 1 the case box is set again, since the
    // dialog may have changed that setting.
    if (Modal::Exec(fmDupOption) == 1) {
        m_ui->cbCase->setChecked(g_AppOption.CaseSensitive);
        BusyState busy;
        ScanAndFill();
    }
}

void TfmOLData::cbCaseClick()
{
    g_AppOption.CaseSensitive = m_ui->cbCase->isChecked();
    BusyState busy;
    ScanAndFill();
}

void TfmOLData::cbAllClick(int kind)
{
    BusyState busy;
    // A checked box means every record, hence the negation for dupsOnly. The duplicate list is
    // reused without a new scan.
    WithKind(kind, [&]<class OlRec>() { FillList<OlRec>(!m_allBoxes[kind]->isChecked()); });
}

template <class OlRec> void TfmOLData::lvDblClick()
{
    const QModelIndexList selected = m_lists[KindTraits<OlRec>::kIndex]->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    // The viewer shows the common record that holds the Outlook item record.
    OlRec* rec = Model<OlRec>()->At(selected.first().row());
    if (!rec || !rec->Owner)
        return;
    typename KindPages<OlRec>::Viewer viewer(this);
    viewer.SetRecord(rec->Owner);
    Modal::Exec(viewer);
}
