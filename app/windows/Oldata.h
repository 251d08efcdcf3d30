#pragma once
// The wizard's second step: reads the chosen kinds' items, finds their duplicates and lists them
// ticked, one tab per kind. The user unticks what must stay, may list every item, change the
// criteria or the case rule and scan again, and open any item in its viewer. Leaving forward marks
// the ticked records for deletion.

#include <QWidget>
#include <memory>

namespace Ui {
class TfmOLData;
}
class QCheckBox;
class QTreeView;
class RecordListModel;
struct ReviewKind;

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
    RecordListModel* ListModel(int kind) const { return m_models[kind]; }

private:
    void btnRefreshClick();
    void btnSelAllClick();
    void btnClearClick();
    void btnOptionClick();
    void cbCaseClick();
    void cbAllClick(int kind);
    void lvDblClick(int kind);

    bool IsShown(int kind) const;
    void ScanAndFill();
    void FillList(int kind, bool dupsOnly);
    void Leave();

    const std::unique_ptr<Ui::TfmOLData> m_ui;
    RecordListModel* m_models[4] = {};
    QTreeView* m_lists[4] = {};
    QCheckBox* m_allBoxes[4] = {};
};
