#pragma once
// The rows of one review list: each row shows one Outlook item record, with a check box in its
// first column. The model keeps only the records' addresses and their ticks; cell texts are made
// when a row is drawn, so filling a list of 100,000 records costs one pass over an array.

#include <QAbstractTableModel>
#include <vector>

// One column of a list: its caption and width in pixels.
struct RecordColumn
{
    const char* caption;
    int width;
};

class RecordListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The text of one cell of a record.
    using CellText = QString (*)(const void* record, int column);

    RecordListModel(const RecordColumn* columns, int columnCount, CellText cellText, QObject* parent);

    // Replaces every row: one per record, ticked or not.
    void Fill(std::vector<void*> records, bool ticked);
    void SetAllTicked(bool ticked);

    void* Record(int row) const { return m_records[static_cast<size_t>(row)]; }
    bool IsTicked(int row) const { return m_ticked[static_cast<size_t>(row)] != 0; }
    int Count() const { return static_cast<int>(m_records.size()); }
    const RecordColumn& Column(int column) const { return m_columns[column]; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const RecordColumn* m_columns;
    int m_columnCount;
    CellText m_cellText;
    std::vector<void*> m_records;
    std::vector<char> m_ticked;
};
