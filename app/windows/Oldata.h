#pragma once
// The wizard's second step: reads the chosen kinds' items, finds their duplicates and lists them
// ticked, one tab per kind. The user unticks what must stay, may list every item, change the
// criteria or the case rule and scan again, and open any item in its viewer. Leaving forward marks
// the ticked records for deletion.

#include <QWidget>
#include <memory>
#include <tuple>

namespace Ui {
class TfmOLData;
}
class QCheckBox;
class QTreeView;
class RecordListModel;
template <class OlRec> class KindListModel;
struct OlAddrRec;
struct OlDateRec;
struct OlTaskRec;
struct OlNoteRec;

class TfmOLData : public QWidget
{
    Q_OBJECT

public:
    explicit TfmOLData(QWidget* parent);
    ~TfmOLData() override;

    // false: reads, scans and lists the chosen kinds; true: marks the ticked records Selected and
    // makes sure each is in its kind's duplicate list. Both return true.
    bool UpdateData(bool save);

    // The rows of a kind's list (0 contacts, 1 calendar, 2 tasks, 3 notes), for tests.
    RecordListModel* ListModel(int kind) const;

private:
    void btnRefreshClick();
    void btnSelAllClick();
    void btnClearClick();
    void btnOptionClick();
    void cbCaseClick();
    void cbAllClick(int kind);
    template <class OlRec> void lvDblClick();

    bool IsShown(int kind) const;
    void ScanAndFill();
    template <class OlRec> void FillList(bool dupsOnly);
    template <class OlRec> void Leave();
    template <class OlRec> KindListModel<OlRec>* Model() const
    {
        return std::get<KindListModel<OlRec>*>(m_models);
    }

    const std::unique_ptr<Ui::TfmOLData> m_ui;
    std::tuple<KindListModel<OlAddrRec>*, KindListModel<OlDateRec>*, KindListModel<OlTaskRec>*,
               KindListModel<OlNoteRec>*>
        m_models{};
    QTreeView* m_lists[4] = {};
    QCheckBox* m_allBoxes[4] = {};
};
