// The criteria dialog finds each criterion's check box by the name its kind's criteria table gives
// (KindCriteria): every box must be there, on the tab of its kind.

#include "CleanerFixture.h"

#include "app/logic/Apputil.h"
#include "app/logic/DupCriteria.h"
#include "app/logic/KindTraits.h"
#include "app/windows/Dupoption.h"
#include "app/windows/KindPages.h"

#include <QCheckBox>
#include <QTest>

class CriteriaBoxesTest : public CleanerFixture
{
    Q_OBJECT

private slots:
    void everyCriterionHasItsBoxOnItsKindsTab();
};

void CriteriaBoxesTest::everyCriterionHasItsBoxOnItsKindsTab()
{
    g_AppOption.AppFlag = APP_CONTACTS | APP_CALENDAR | APP_TASKS | APP_NOTES;
    TfmDupOption dialog(nullptr);
    int boxes = 0;
    ForEachKind([&]<class OlRec>() {
        const auto* tab = Child<QWidget>(&dialog, KindPages<OlRec>::kTab);
        QVERIFY2(tab, KindPages<OlRec>::kTab);
        for (const Criterion<OlRec>& criterion : KindCriteria<OlRec>::kRows) {
            const auto* box = Child<QCheckBox>(&dialog, criterion.box);
            QVERIFY2(box && tab->isAncestorOf(box), criterion.box);
            ++boxes;
        }
    });
    QCOMPARE(boxes, dialog.findChildren<QCheckBox*>().size() - 1); // all but cbCaseSensitive
}

QTEST_MAIN(CriteriaBoxesTest)
#include "CriteriaBoxesTest.moc"
