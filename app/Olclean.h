/*
 * Declares the widget whose UpdateData(false) prepares and schedules a deletion run.
 */
#pragma once
// The wizard's cleaning page.

#include <QWidget>

class TfmOLClean : public QWidget
{
    Q_OBJECT

public:
    explicit TfmOLClean(QWidget* parent);
    ~TfmOLClean() override;
    bool UpdateData(bool save);
};
