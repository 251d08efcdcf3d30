// What the cleaner does with an exception that a library throws: inside an event handler it is
// shown, the log sending dialog is offered and the program ends through its ordinary closing path;
// while connecting, the source page offers the dialog and the wizard stays where it was.

#include "WizardFixture.h"

#include "app/logic/Apputil.h"
#include "app/windows/Dump.h"
#include "app/windows/Olsource.h"
#include "platform/com/ClassRegistry.h"
#include "resources/Modal.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <new>
#include <stdexcept>

namespace {

// An object whose handler of one event throws what it is given.
class Thrower : public QObject
{
public:
    explicit Thrower(std::function<void()> toThrow) : m_throw(std::move(toThrow)) {}
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            m_throw();
        return QObject::event(event);
    }

private:
    std::function<void()> m_throw;
};

} // namespace

// Throws from the paint event of the widget it watches.
class PaintThrower : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            throw std::runtime_error("cannot paint");
        return false;
    }
};

class ExceptionTest : public WizardFixture
{
    Q_OBJECT

    PaintThrower m_paintFilter;

    // Answers the next modal dialog, noting whether it was the log sending dialog and how many
    // messages had been shown by then.
    void ExpectDumpDialog(bool* shown, int* messagesBefore)
    {
        Modal::QueueDialogAnswer([=](QDialog& dialog) {
            *shown = qobject_cast<TfmDump*>(&dialog) != nullptr;
            *messagesBefore = Modal::ShownMessages().size();
            return 0;
        });
    }

private slots:
    void exceptionInAHandlerEndsTheProgram_data()
    {
        QTest::addColumn<bool>("standard");
        QTest::newRow("std::exception") << true;
        QTest::newRow("anything else") << false;
    }
    void exceptionInAHandlerEndsTheProgram()
    {
        QFETCH(bool, standard);
        OpenWindow();
        bool dumpShown = false;
        int messagesBefore = -1;
        ExpectDumpDialog(&dumpShown, &messagesBefore);

        Thrower thrower([standard] {
            if (standard)
                throw std::runtime_error("out of memory while reading");
            throw 42;
        });
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&thrower, &event);

        // The exception's text (an empty one for an unknown exception) in the standard box; the
        // log sending dialog after it, or before it for an unknown exception.
        const QList<Modal::ShownMessage> shown = Modal::ShownMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].caption, QStringLiteral("Outlook Kestrin"));
        QCOMPARE(shown[0].text, standard ? QStringLiteral("out of memory while reading") : QString());
        QCOMPARE(shown[0].icon, QMessageBox::Critical);
        QVERIFY(dumpShown);
        QCOMPARE(messagesBefore, standard ? 1 : 0);

        // The window closed through its ordinary path: settings written, window gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(fmMain, nullptr);
        QVERIFY(ReadIni().contains(QStringLiteral("[OLKestroOption]")));
    }

    // The same path from a real button's slot (the Troubleshooting button, whose dialog fails) and
    // from a real widget's paint event.
    void exceptionInARealHandlerEndsTheProgram_data()
    {
        QTest::addColumn<bool>("paint");
        QTest::newRow("button slot") << false;
        QTest::newRow("paint event") << true;
    }
    void exceptionInARealHandlerEndsTheProgram()
    {
        QFETCH(bool, paint);
        OpenWindow();
        bool dumpShown = false;
        int messagesBefore = -1;
        if (paint) {
            ExpectDumpDialog(&dumpShown, &messagesBefore);
            Control<QLabel>("lblStep")->installEventFilter(&m_paintFilter);
            Control<QLabel>("lblStep")->repaint();
        } else {
            Modal::QueueDialogAnswer([](QDialog&) -> int { throw std::runtime_error("cannot show the dialog"); });
            ExpectDumpDialog(&dumpShown, &messagesBefore);
            Click("btnDebug");
        }
        const QList<Modal::ShownMessage> shown = Modal::ShownMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, paint ? QStringLiteral("cannot paint") : QStringLiteral("cannot show the dialog"));
        QVERIFY(dumpShown);
        QTRY_COMPARE(fmMain, nullptr);
        QVERIFY(ReadIni().contains(QStringLiteral("[OLKestroOption]")));
    }

    // Before the window exists (the style, the stand-in, the automation start): the standard box,
    // no window, the end still run, exit code 0.
    void exceptionBeforeTheWindowEndsWithZero()
    {
        bool ended = false;
        const int code = RunCleaner([] { throw std::runtime_error("no style"); }, [&] { ended = true; });
        QCOMPARE(code, 0);
        QVERIFY(ended);
        QCOMPARE(fmMain, nullptr);
        const QList<Modal::ShownMessage> shown = Modal::ShownMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("no style"));
    }

        void exceptionWhileConnectingStaysOnTheSourcePage()
    {
        OpenWindow();
        // An Outlook that cannot even be created: its factory runs out of memory.
        ClassRegistry::Register(u"Outlook.Application",
                                [](IUnknown**) -> HRESULT { throw std::bad_alloc(); });
        bool dumpShown = false;
        int messagesBefore = -1;
        ExpectDumpDialog(&dumpShown, &messagesBefore);
        Click("btnNext");

        QVERIFY(dumpShown);
        QCOMPARE(Modal::ShownMessages().size(), 0);
        QVERIFY(fmMain);
        QCOMPARE(fmMain->Step(), 0);
        QVERIFY(fmMain->SourcePage()->isVisible());
        QCOMPARE(g_pAddrUtil, nullptr);
    }
};

int main(int argc, char* argv[])
{
    // The program's own application object, which catches what an event handler throws.
    CleanerApplication app(argc, argv);
    ExceptionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ExceptionTest.moc"
