/*
 * Choosing an entry in the list stores its id in the global g_AppID and swaps the picture; the id
 * is loaded during construction and saved during destruction.
 */
#pragma once
// The launcher's one window: pick an application, see its picture, start its cleaner.

#include <QWidget>
#include <memory>

namespace Ui {
class TfmMain;
}

class TfmMain : public QWidget
{
    Q_OBJECT

public:
    explicit TfmMain(QWidget* parent = nullptr);
    ~TfmMain() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();
    void cbAppChange();
    void btnStartClick();
    void btnExitClick();
    void lblAppClick();

    void FillAppList();
    void SelectCurrentApp();
    void ShowAppImage();

    const std::unique_ptr<Ui::TfmMain> m_ui;
    // True while FillAppList rebuilds the list, so that the index changes it causes leave g_AppID
    // alone.
    bool m_bFilling = false;
    bool m_bPlaced = false;
};
