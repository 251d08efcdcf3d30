// The wizard while it is busy and just after: input that arrives during a job is dropped, a page
// takes no click before the user has seen it, Cancel and Finish are heard during every job and end
// the program promptly, and the step label tells what is going on.

#include "WizardFixture.h"

#include "app/windows/BusyState.h"
#include "app/windows/Olclean.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/DispatchObject.h"
#include "platform/com/Variant.h"
#include "resources/Modal.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

const QString kSourceText =
    QStringLiteral("Please select the appropriate Outlook applications that you need to clean.");

// A generous bound that only a job which does not stop would break.
constexpr int kPromptlyMs = 5000;

// An Outlook whose Contacts folder holds `count` equal contacts (so all but one are duplicates),
// each read taking `readMs` and each Delete `deleteMs`; the other folders are empty. It counts the
// Deletes begun and ended.
struct SlowOutlook
{
    SlowOutlook(int items, int readTime, int deleteTime) : count(items), readMs(readTime), deleteMs(deleteTime) {}

    int count;
    int readMs;
    int deleteMs;
    int deletesBegun = 0;
    int deletesEnded = 0;
    std::function<void()> firstDelete; // runs when the first Delete begins

    DispatchObject* Item()
    {
        auto* item = new DispatchObject;
        item->AddProperty(OLESTR("FirstName"), [this](VARIANT* r) {
            std::this_thread::sleep_for(std::chrono::milliseconds(readMs));
            return VariantSetString(r, OLESTR("Ann"));
        });
        item->AddProperty(OLESTR("LastName"), [](VARIANT* r) { return VariantSetString(r, OLESTR("Lee")); });
        item->AddProperty(OLESTR("Email1Address"),
                          [](VARIANT* r) { return VariantSetString(r, OLESTR("ann@example.com")); });
        item->AddProperty(OLESTR("LastModificationTime"), [](VARIANT* r) { return VariantSetDate(r, 45000.0); });
        item->AddMethod(OLESTR("Delete"), [this](const DISPPARAMS&, VARIANT*) {
            if (deletesBegun++ == 0 && firstDelete)
                firstDelete();
            std::this_thread::sleep_for(std::chrono::milliseconds(deleteMs));
            ++deletesEnded;
            return S_OK;
        });
        return item;
    }

    DispatchObject* Items(int items)
    {
        auto* collection = new DispatchObject;
        auto position = std::make_shared<int>(0);
        auto next = [this, items, position](VARIANT* result) -> HRESULT {
            if (*position >= items)
                return S_OK;
            ++*position;
            return VariantAttachDispatch(result, Item());
        };
        collection->AddMethod(OLESTR("GetFirst"), [next, position](const DISPPARAMS&, VARIANT* r) {
            *position = 0;
            return next(r);
        });
        collection->AddMethod(OLESTR("GetNext"), [next](const DISPPARAMS&, VARIANT* r) { return next(r); });
        return collection;
    }

    DispatchObject* Folder(int items)
    {
        auto* folder = new DispatchObject;
        folder->AddProperty(OLESTR("Name"), [](VARIANT* r) { return VariantSetString(r, OLESTR("Folder")); });
        folder->AddProperty(OLESTR("Items"),
                            [this, items](VARIANT* r) { return VariantAttachDispatch(r, Items(items)); });
        folder->AddProperty(OLESTR("Folders"), [this](VARIANT* r) { return VariantAttachDispatch(r, Items(0)); });
        return folder;
    }

    void Register()
    {
        ClassRegistry::Register(OLESTR("Outlook.Application"), [this](IUnknown** object) {
            auto* app = new DispatchObject;
            app->AddMethod(
                OLESTR("GetNameSpace"),
                [this](const DISPPARAMS&, VARIANT* result) {
                    auto* nameSpace = new DispatchObject;
                    nameSpace->AddMethod(
                        OLESTR("GetDefaultFolder"),
                        [this](const DISPPARAMS& args, VARIANT* folder) {
                            LONG id = 0;
                            DispatchObject::ArgLong(args, 0, &id);
                            return VariantAttachDispatch(folder, Folder(id == 10 ? count : 0));
                        },
                        1, 1);
                    return VariantAttachDispatch(result, nameSpace);
                },
                1, 1);
            *object = static_cast<IDispatch*>(app);
            return S_OK;
        });
    }
};

// Posts a press and a release of the left button on `widget`, as the window system queues a click.
void PostClick(QWidget* widget)
{
    const QPoint at = widget->rect().center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QCoreApplication::postEvent(widget, new QMouseEvent(type, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton,
                                                            type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                             : Qt::NoButton,
                                                            Qt::NoModifier));
    }
}

// Notes whether a widget was ever shown.
class ShowWatch : public QObject
{
public:
    bool shown = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            shown = true;
        return false;
    }
};

} // namespace

class BusyWizardTest : public WizardFixture
{
    Q_OBJECT

    void WriteDuplicates()
    {
        const QString early = QStringLiteral("20230101T000000Z");
        const QString late = QStringLiteral("20240101T000000Z");
        WriteItem(QStringLiteral("Contacts/ann-early.vcf"), Contact("Ann", "Lee", "ann@example.com", early));
        WriteItem(QStringLiteral("Contacts/ann-late.vcf"), Contact("Ann", "Lee", "ann@example.com", late));
    }

    QString StepLabel() const { return Control<QLabel>("lblStep")->text(); }

private slots:
    void doubleClickOnNextStopsOnTheReviewPage()
    {
        WriteDuplicates();
        OpenWindow();
        auto* next = Control<QPushButton>("btnNext");
        ShowWatch cleaning;
        fmMain->CleanPage()->installEventFilter(&cleaning);

        // Two clicks as fast as a double click; the second lands when the review page has just come.
        QTest::mouseClick(next, Qt::LeftButton);
        QTest::mouseClick(next, Qt::LeftButton);
        QTest::qWait(1500);
        QCOMPARE(fmMain->Step(), 1);
        QVERIFY(!cleaning.shown);
        QCOMPARE(Files(QStringLiteral("Contacts")).size(), 2);

        // A separate, deliberate click goes on.
        Click("btnNext");
        QCOMPARE(fmMain->Step(), 2);
        QVERIFY(WaitForCleaning());
        QCOMPARE(Files(QStringLiteral("Contacts")).size(), 1);
    }

    void clickDuringAReadIsDropped()
    {
        SlowOutlook outlook(300, 5, 0);
        OpenWindow();
        outlook.Register(); // in place of the stand-in the window registered
        ShowWatch cleaning;
        fmMain->CleanPage()->installEventFilter(&cleaning);

        // A second click on Next, queued while the contacts are read (1.5 s).
        QTimer::singleShot(300, fmMain, [] { PostClick(fmMain->findChild<QPushButton*>("btnNext")); });
        Click("btnNext");
        QCOMPARE(fmMain->Step(), 1);
        QTest::qWait(1500);
        QCOMPARE(fmMain->Step(), 1);
        QVERIFY(!cleaning.shown);
        QCOMPARE(outlook.deletesBegun, 0);
    }

    void cancelDuringAReadEndsTheProgram_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("Cancel") << QStringLiteral("btnCancel");
        QTest::newRow("close box") << QStringLiteral("skinClose");
    }
    void cancelDuringAReadEndsTheProgram()
    {
        QFETCH(QString, control);
        // 12,000 contacts at 5 ms each: a read of a minute.
        SlowOutlook outlook(12000, 5, 0);
        OpenWindow();
        outlook.Register();
        QElapsedTimer sinceCancel;
        QTimer::singleShot(300, fmMain, [&] {
            sinceCancel.start();
            QTest::mouseClick(fmMain->findChild<QAbstractButton*>(control), Qt::LeftButton);
        });
        Click("btnNext");
        QTRY_VERIFY_WITH_TIMEOUT(fmMain == nullptr, kPromptlyMs);
        QVERIFY(sinceCancel.isValid());
        QVERIFY(sinceCancel.elapsed() < kPromptlyMs);
        QVERIFY(ReadIni().contains(QStringLiteral("[OLKestroOption]")));
        QCOMPARE(outlook.deletesBegun, 0);
    }

    void finishDuringTheRunStopsAfterTheItemInHand()
    {
        // 300 equal contacts, each Delete taking 30 ms: a run of nine seconds.
        SlowOutlook outlook(300, 0, 30);
        OpenWindow();
        outlook.Register();
        Click("btnNext");
        QCOMPARE(fmMain->Step(), 1);
        Click("btnNext");
        QCOMPARE(fmMain->Step(), 2);
        QElapsedTimer sinceFinish;
        outlook.firstDelete = [&] {
            QTimer::singleShot(300, [&] {
                sinceFinish.start();
                QTest::mouseClick(fmMain->findChild<QAbstractButton*>("btnCancel"), Qt::LeftButton);
            });
        };
        QTRY_VERIFY_WITH_TIMEOUT(fmMain == nullptr, 3000 + kPromptlyMs);
        QVERIFY(sinceFinish.isValid());
        QVERIFY(sinceFinish.elapsed() < kPromptlyMs);
        QVERIFY(outlook.deletesBegun > 0);
        QVERIFY(outlook.deletesBegun < 299);
        QCOMPARE(outlook.deletesEnded, outlook.deletesBegun);
        QVERIFY(ReadIni().contains(QStringLiteral("[OLKestroOption]")));
    }

    void labelShowsTheSourceTextAfterARefusal_data()
    {
        QTest::addColumn<QString>("profile"); // empty: the default profile
        QTest::addColumn<bool>("anyKind");
        QTest::addColumn<bool>("throws");
        QTest::newRow("1000: no profile name") << QStringLiteral("") << true << false;
        QTest::newRow("1001: no kind") << QString() << false << false;
        QTest::newRow("unknown profile") << QStringLiteral("Nobody") << true << false;
        QTest::newRow("exception") << QString() << true << true;
    }
    void labelShowsTheSourceTextAfterARefusal()
    {
        QFETCH(QString, profile);
        QFETCH(bool, anyKind);
        QFETCH(bool, throws);
        OpenWindow();
        if (!profile.isNull()) {
            Click("rbtnSpecificProfile");
            QTest::keyClicks(Control<QLineEdit>("edtProfileName"), profile);
        }
        if (!anyKind)
            Click("btnClear");
        if (throws) {
            ClassRegistry::Register(OLESTR("Outlook.Application"),
                                    [](IUnknown**) -> HRESULT { throw std::runtime_error("broken"); });
            Modal::QueueDialogAnswer([](QDialog&) { return 0; });
        }
        Click("btnNext");
        QCOMPARE(fmMain->Step(), 0);
        QCOMPARE(StepLabel(), kSourceText);
    }

    void labelSaysComparingDuringTheScan()
    {
        WriteDuplicates();
        OpenWindow();
        QStringList shown;
        auto* label = Control<QLabel>("lblStep");
        QTimer poll;
        connect(&poll, &QTimer::timeout, label, [&] { shown << label->text(); });
        // The label as it is painted during the job: one look each time the job lets the window
        // repaint.
        poll.start(0);
        Click("btnNext");
        poll.stop();
        QVERIFY2(shown.contains(QStringLiteral("Comparing Contacts ...")), qPrintable(shown.join('|')));
        QCOMPARE(StepLabel(), QStringLiteral("Please select the duplicate items that you want to delete."));
    }
};

QTEST_MAIN(BusyWizardTest)

#include "BusyWizardTest.moc"
