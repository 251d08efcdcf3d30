/*
 * Declares a parented widget whose UpdateData takes a save flag.
 */
#pragma once
// The wizard's source page.

#include <QWidget>

class TfmOLSource : public QWidget
{
    Q_OBJECT

public:
    explicit TfmOLSource(QWidget* parent);
    ~TfmOLSource() override;
    bool UpdateData(bool save);
};
