/*
 * Shows a growing list of text lines as a one-column tree view without a header. AppendLines
 * measures the new lines, hands them to the model, sets the column width and scrolls to the end.
 * The model keeps each line as it came and expands tabs only when the view asks for display text,
 * so copied text and toPlainText keep their tabs. The view remembers the longest line and its
 * width, which have to be reset together with the model.
 */
#include "app/windows/LogView.h"

#include <QAbstractListModel>
#include <QAction>
#include <QFontMetrics>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <algorithm>
#include <vector>

class LogModel : public QAbstractListModel
{
public:
    // A line as the view draws it: a tab is four spaces, so that what is measured is what is drawn.
    static QString Shown(const QString& line)
    {
        if (!line.contains(QLatin1Char('\t')))
            return line;
        QString shown = line;
        return shown.replace(QLatin1Char('\t'), QStringLiteral("    "));
    }

    using QAbstractListModel::QAbstractListModel;

    void Append(const QStringList& lines)
    {
        // An empty range must not reach beginInsertRows, whose last row may not lie before its
        // first.
        if (lines.isEmpty())
            return;
        const int first = static_cast<int>(m_lines.size());
        // Row numbers are inclusive: with 10 lines held and 3 arriving, rows 10 to 12 are
        // announced. The lines must go in between the begin and end calls, or the view and the
        // model disagree on the row count.
        beginInsertRows(QModelIndex(), first, first + lines.size() - 1);
        m_lines.insert(m_lines.end(), lines.begin(), lines.end());
        endInsertRows();
    }
    void Clear()
    {
        beginResetModel();
        m_lines.clear();
        endResetModel();
    }
    // Unchecked: the row must be below Count(). The reference holds only until the next Append or
    // Clear.
    const QString& Line(int row) const { return m_lines[static_cast<size_t>(row)]; }
    int Count() const { return static_cast<int>(m_lines.size()); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // A valid parent is a line, and lines have no children; this keeps the tree flat.
        return parent.isValid() ? 0 : Count();
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= Count())
            return QVariant();
        return Shown(Line(index.row()));
    }

private:
    std::vector<QString> m_lines;
};

namespace {

// Room beside a line's text in its cell: the style's margins on either side.
constexpr int kTextMargin = 12;

} // namespace

LogView::LogView(QWidget* parent) : QTreeView(parent), m_model(new LogModel(this))
{
    setModel(m_model);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Lets the view take one row's height for all rows instead of asking for each, which matters
    // in a long log.
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A stretched last section would override the width that setColumnWidth gives the only column.
    header()->setStretchLastSection(false);
    setTextElideMode(Qt::ElideNone);

    auto* copy = new QAction(tr("&Copy"), this);
    copy->setShortcut(QKeySequence::Copy);
    connect(copy, &QAction::triggered, this, [this] { CopySelection(); });
    auto* selectAllLines = new QAction(tr("Select &All"), this);
    connect(selectAllLines, &QAction::triggered, this, [this] { selectAll(); });
    addAction(copy);
    addAction(selectAllLines);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void LogView::AppendLines(const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    // The column is as wide as the longest line so far, so the horizontal scroll bar reaches every
    // line's end and no further. A line too short to be the longest, even in the font's widest
    // characters, is not measured.
    const QFontMetrics metrics = fontMetrics();
    for (const QString& line : lines) {
        // An upper bound that needs no text layout. Each tab is drawn as four characters, hence
        // three more per tab: a tab and two letters count as 6, so with a maxWidth of 10 the line
        // is skipped once m_longest is 60 or more.
        const int widest = (line.size() + 3 * line.count(QLatin1Char('\t'))) * metrics.maxWidth();
        if (widest <= m_longest)
            continue;
        const QString shown = LogModel::Shown(line);
        const int width = metrics.horizontalAdvance(shown);
        if (width > m_longest) {
            m_longest = width;
            m_longestLine = shown;
        }
    }
    m_model->Append(lines);
    setColumnWidth(0, m_longest + kTextMargin);
    scrollToBottom();
}

void LogView::FitColumn()
{
    // Measures the remembered line only, so the cost doesn't grow with the log.
    m_longest = fontMetrics().horizontalAdvance(m_longestLine);
    setColumnWidth(0, m_longest + kTextMargin);
}

void LogView::changeEvent(QEvent* event)
{
    // Lines measured in another font (the one before the window was shown, say) are measured again.
    if (event->type() == QEvent::FontChange)
        FitColumn();
    QTreeView::changeEvent(event);
}

void LogView::showEvent(QShowEvent* event)
{
    FitColumn();
    QTreeView::showEvent(event);
}

void LogView::Clear()
{
    m_model->Clear();
    m_longestLine.clear();
    // Left at its old value, this would keep the column at the previous log's width and make
    // AppendLines skip shorter lines.
    m_longest = 0;
    setColumnWidth(0, 0);
}

int LogView::LineCount() const
{
    return m_model->Count();
}

QString LogView::toPlainText() const
{
    QStringList lines;
    lines.reserve(m_model->Count());
    for (int row = 0; row < m_model->Count(); ++row)
        lines << m_model->Line(row);
    return lines.join(QLatin1Char('\n'));
}

void LogView::keyPressEvent(QKeyEvent* event)
{
    // Handled here because the base class would copy just the current row's display text, not the
    // whole selection.
    if (event->matches(QKeySequence::Copy)) {
        CopySelection();
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void LogView::CopySelection() const
{
    QModelIndexList rows = selectionModel()->selectedRows();
    // selectedRows follows the selection, not the screen: picking row 7 and then row 2 may give 7,
    // 2. Sorting copies the lines in log order.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList lines;
    for (const QModelIndex& row : rows)
        lines << m_model->Line(row.row());
    // With nothing selected, the clipboard keeps what it had.
    if (!lines.isEmpty())
        QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}
