#pragma once
// A list's column header whose captions end in "…" where their column is too narrow for them
// (their tool tip shows them whole). The style sheet draws header captions bold and would cut
// them off mid-letter at the column's edge instead.

#include <QHeaderView>

class ElidedHeader : public QHeaderView
{
    Q_OBJECT

public:
    ElidedHeader(Qt::Orientation orientation, QWidget* parent);

    // `caption` as drawn in `width` pixels of a section with the style sheet's padding, in `font`.
    static QString Fitted(const QString& caption, int width, const QFont& font);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};
