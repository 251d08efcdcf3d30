#pragma once
// The rows of one review list: each row shows one Outlook item record, with a check box in its
// first column. The model keeps only the records' addresses and their ticks; cell texts are made
// when a row is drawn, so filling a list of 100,000 records costs one pass over an array.

#include <QAbstractTableModel>
#include <span>
#include <vector>

// One column of a list: its caption and width in pixels.
struct RecordColumn
{
    const char* caption;
    int width;
};

// The rows of any kind, as the view and the tests read them; KindListModel fills them.
class RecordListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    RecordListModel(std::span<const RecordColumn> columns, QObject* parent);

    void SetAllTicked(bool ticked);

    void* Record(int row) const { return m_records[static_cast<size_t>(row)]; }
    bool IsTicked(int row) const { return m_ticked[static_cast<size_t>(row)] != 0; }
    int Count() const { return static_cast<int>(m_records.size()); }
    const RecordColumn& Column(int column) const { return m_columns[static_cast<size_t>(column)]; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

protected:
    // Replaces every row: one per record, ticked or not.
    void FillRows(std::vector<void*> records, bool ticked);
    // The text of one cell of the record of `row`.
    virtual QString CellText(int row, int column) const = 0;

private:
    std::span<const RecordColumn> m_columns;
    std::vector<void*> m_records;
    std::vector<char> m_ticked;
};

// The rows of one kind's list: each row holds one of the kind's Outlook item records.
template <class OlRec> class KindListModel final : public RecordListModel
{
public:
    using Cell = QString (*)(const OlRec& rec, int column);

    KindListModel(std::span<const RecordColumn> columns, Cell cell, QObject* parent)
        : RecordListModel(columns, parent), m_cell(cell)
    {
    }

    void Fill(const std::vector<OlRec*>& records, bool ticked)
    {
        FillRows(std::vector<void*>(records.begin(), records.end()), ticked);
    }

    OlRec* At(int row) const { return static_cast<OlRec*>(Record(row)); }

private:
    QString CellText(int row, int column) const override { return m_cell(*At(row), column); }

    Cell m_cell;
};
