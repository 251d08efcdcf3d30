#pragma once
// The wizard's review page.

#include <QWidget>

class TfmOLData : public QWidget
{
    Q_OBJECT

public:
    explicit TfmOLData(QWidget* parent);
    ~TfmOLData() override;
    bool UpdateData(bool save);
};
