/*
 * Keeps record pointers and ticks in two parallel arrays and serves them to the view. FillRows
 * replaces both arrays at once, while SetAllTicked and setData change ticks only and announce it
 * through dataChanged. The model does not own the records: whoever frees them must refill it
 * first.
 */
#include "app/windows/RecordListModel.h"

RecordListModel::RecordListModel(std::span<const RecordColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(columns)
{
}

// The reset makes attached views drop their old indexes and selection; both arrays change inside
// it, so their sizes agree when the views read again.
void RecordListModel::FillRows(std::vector<void*> records, bool ticked)
{
    beginResetModel();
    m_records = std::move(records);
    m_ticked.assign(m_records.size(), ticked ? 1 : 0);
    endResetModel();
}

void RecordListModel::SetAllTicked(bool ticked)
{
    // With no rows, index(0, 0) would be invalid and there is no range to announce.
    if (m_records.empty())
        return;
    m_ticked.assign(m_records.size(), ticked ? 1 : 0);
    emit dataChanged(index(0, 0), index(Count() - 1, 0), {Qt::CheckStateRole});
}

int RecordListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : Count();
}

int RecordListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= Count())
        return QVariant();
    if (role == Qt::DisplayRole)
        return CellText(index.row(), index.column());
    if (role == Qt::CheckStateRole && index.column() == 0)
        return IsTicked(index.row()) ? Qt::Checked : Qt::Unchecked;
    return QVariant();
}

bool RecordListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole || index.row() >= Count())
        return false;
    // Only Checked counts as a tick; a partially checked value is stored as unticked.
    m_ticked[static_cast<size_t>(index.row())] = value.toInt() == Qt::Checked ? 1 : 0;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags RecordListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The tip shows a caption whole where its column is too narrow for it.
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::ToolTipRole) && section >= 0 &&
        section < columnCount())
        return QString::fromLatin1(Column(section).caption);
    return QVariant();
}
