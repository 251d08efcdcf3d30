#pragma once
// A read-only log of text lines, as long as a run makes it: appending a line costs the same however
// many lines it already holds, and only the lines on screen are ever laid out. Lines can be
// selected and copied (Ctrl+C, or the context menu).

#include <QStringList>
#include <QTreeView>

class LogModel;

class LogView : public QTreeView
{
    Q_OBJECT

public:
    explicit LogView(QWidget* parent = nullptr);

    void AppendLines(const QStringList& lines);
    void Clear();
    int LineCount() const;
    // The whole log, lines joined with "\n".
    QString toPlainText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CopySelection() const;
    // Makes the column as wide as the longest line in the font the view has now.
    void FitColumn();

    LogModel* m_model;
    QString m_longestLine; // as drawn
    int m_longest = 0;     // its pixels
};
