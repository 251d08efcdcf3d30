#include "app/windows/ElidedHeader.h"

#include <QPainter>
#include <QStyleOptionHeader>

namespace {
// The style sheet's horizontal padding of a section on each side, and its right border.
constexpr int kPadding = 6;
constexpr int kBorder = 1;
} // namespace

ElidedHeader::ElidedHeader(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent)
{
    // As a tree view's own header: columns may be moved, captions sit left.
    setSectionsMovable(true);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Captions are drawn bold: measured bold.
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
}

QString ElidedHeader::Fitted(const QString& caption, int width, const QFont& font)
{
    return QFontMetrics(font).elidedText(caption, Qt::ElideRight, width - 2 * kPadding - kBorder);
}

void ElidedHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid() || !model())
        return;
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = logicalIndex;
    option.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.text = Fitted(model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString(), rect.width(),
                         font());
    const int visual = visualIndex(logicalIndex);
    option.position = count() == 1                 ? QStyleOptionHeader::OnlyOneSection
                      : visual == 0               ? QStyleOptionHeader::Beginning
                      : visual == count() - 1     ? QStyleOptionHeader::End
                                                  : QStyleOptionHeader::Middle;
    painter->save();
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    painter->restore();
}
