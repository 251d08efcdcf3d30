// The cleaner's wizard driven as a user drives it: the source page's choices and refusals, the
// review lists, the cleaning run and its log, on a store of the Outlook stand-in with known
// duplicates.

#include "WizardFixture.h"

#include "app/logic/Apputil.h"
#include "app/windows/Olclean.h"
#include "app/windows/Oldata.h"
#include "app/windows/Olsource.h"
#include "app/windows/RecordListModel.h"
#include "common/misc/CxList.h"
#include "common/records/PimRecords.h"
#include "resources/Modal.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

namespace {

// The stamps sort in time order as text and also go into item file names, so the deletion checks
// spell them out, as in "meeting-20230101T000000Z.ics". A changed stamp must be changed in those
// literals too.
const QString kEarly = QStringLiteral("20230101T000000Z");
const QString kMiddle = QStringLiteral("20240101T000000Z");
const QString kLate = QStringLiteral("20240301T000000Z");

// The values double as tab positions in pData and as the argument of List(), so their order must
// stay that of the tabs.
enum Kind
{
    Contacts,
    Calendar,
    Tasks,
    Notes
};

} // namespace

// Each private slot is a test of its own, with its own window. Items have to be written before
// Next is pressed on the source page, because that step reads the store. Besides the widgets, the
// tests look at the program's globals: g_AppOption for the choices, g_pAddrUtil for the connection
// and g_pAddrDupList for the contacts to delete.
class WizardTest : public WizardFixture
{
    Q_OBJECT

    // Three equal contacts and one other; two equal events, tasks and notes each. The newest of
    // each group stays.
    void WriteStore()
    {
        // The three Ann files differ only in their modified stamp, so ann-late stays and the other
        // two are duplicates. Sorted by name they come as early, late, middle, and a test below
        // relies on ann-early being the first record.
        WriteItem(QStringLiteral("Contacts/ann-early.vcf"), Contact("Ann", "Lee", "ann@example.com", kEarly));
        WriteItem(QStringLiteral("Contacts/ann-late.vcf"), Contact("Ann", "Lee", "ann@example.com", kLate));
        WriteItem(QStringLiteral("Contacts/ann-middle.vcf"),
                  Contact("Ann", "Lee", "ann@example.com", kMiddle));
        WriteItem(QStringLiteral("Contacts/bob.vcf"), Contact("Bob", "Ray", "bob@example.com", kMiddle));
        // The stamp is put in the file name as well as in the item, so a plain folder listing
        // tells which copy was kept.
        for (const QString& stamp : {kEarly, kLate}) {
            WriteItem(QStringLiteral("Calendar/meeting-%1.ics").arg(stamp),
                      Event("Team meeting", "20240304T090000", "20240304T103000", stamp));
            WriteItem(QStringLiteral("Tasks/report-%1.ics").arg(stamp), Todo("Write report", stamp));
            WriteItem(QStringLiteral("Notes/idea-%1.ics").arg(stamp), Note("Idea", stamp));
        }
    }

    // Opens the window on the store and goes on to the review page.
    void OpenReview()
    {
        // The source page is left at its defaults: default profile, all four kinds, no
        // sub-folders. A test that needs other choices has to open the window and press Next
        // itself.
        OpenWindow();
        Click("btnNext");
        // A failed QCOMPARE only leaves this helper, so the calling test still runs on after the
        // failure is recorded.
        QCOMPARE(fmMain->Step(), 1);
    }

    // The record address of each ticked row of a list.
    static QList<void*> Ticked(const RecordListModel* list)
    {
        // Only rows now in the list are looked at, so the result depends on whether the list shows
        // the duplicates or every record.
        QList<void*> ticked;
        for (int row = 0; row < list->Count(); ++row) {
            if (list->IsTicked(row))
                ticked << list->Record(row);
        }
        return ticked;
    }

    // Returns the first row that matches in both fields, or -1. Equal contacts can't be told apart
    // this way: with several Anns listed it finds the topmost.
    static int RowOf(const RecordListModel* list, const QString& firstName, const QString& email)
    {
        for (int row = 0; row < list->Count(); ++row) {
            // Record() gives an untyped address, and the cast holds for the contact list only.
            // Passing the list of another kind would read the wrong structure.
            const auto* rec = static_cast<const OlAddrRec*>(list->Record(row));
            if (QString::fromUtf8(rec->FirstName) == firstName &&
                QString::fromUtf8(rec->Email1Address) == email)
                return row;
        }
        return -1;
    }

private slots:
    void startShowsTheSourceStep()
    {
        OpenWindow();
        QCOMPARE(fmMain->windowTitle(), QStringLiteral("Outlook Kestrin"));
        QCOMPARE(fmMain->Step(), 0);
        // There is no page before the first one, so only Next can be used here.
        QVERIFY(!Control<QPushButton>("btnPrev")->isEnabled());
        QVERIFY(Control<QPushButton>("btnNext")->isEnabled());
        QCOMPARE(Control<QPushButton>("btnCancel")->text(), QStringLiteral("&Cancel"));
        QCOMPARE(
            Control<QLabel>("lblStep")->text(),
            QStringLiteral("Please select the appropriate Outlook applications that you need to clean."));
        // The three pages share the window, and exactly the one of the current step is visible.
        QVERIFY(fmMain->SourcePage()->isVisible());
        QVERIFY(!fmMain->DataPage()->isVisible());
        QVERIFY(!fmMain->CleanPage()->isVisible());

        // First run: the default profile, its edits inactive, every kind and no sub-folders.
        QVERIFY(Control<QRadioButton>("rbtnDefaultProfile")->isChecked());
        QVERIFY(!Control<QRadioButton>("rbtnSpecificProfile")->isChecked());
        QVERIFY(!Control<QLineEdit>("edtProfileName")->isEnabled());
        QVERIFY(!Control<QLineEdit>("edtPassword")->isEnabled());
        QCOMPARE(Control<QLineEdit>("edtPassword")->echoMode(), QLineEdit::Password);
        for (const char* box : {"cbAddr", "cbDate", "cbTask", "cbNote"})
            QVERIFY2(Control<QCheckBox>(box)->isChecked(), box);
        QVERIFY(!Control<QCheckBox>("cbSubFolder")->isChecked());

        // Choosing the specific profile must both enable the name edit and release the other radio
        // button, since the two exclude each other.
        Click("rbtnSpecificProfile");
        QVERIFY(Control<QLineEdit>("edtProfileName")->isEnabled());
        QVERIFY(!Control<QRadioButton>("rbtnDefaultProfile")->isChecked());
        QCOMPARE(Modal::ShownMessages().size(), 0);
    }

    void sourcePageRefusals_data()
    {
        QTest::addColumn<bool>("specific");
        QTest::addColumn<bool>("clearKinds");
        QTest::addColumn<QString>("message");
        // An empty profile name is refused before the kinds are looked at.
        QTest::newRow("specific profile without a name") << true << true << "Invalid Outlook profile.";
        // The default profile needs no name, so this row gets past the profile check and reaches
        // the check of the kinds.
        QTest::newRow("no kind ticked") << false << true << "No Outlook application is selected.";
    }
    void sourcePageRefusals()
    {
        QFETCH(bool, specific);
        QFETCH(bool, clearKinds);
        QFETCH(QString, message);
        OpenWindow();
        // The box is off at the start, so it is ticked first. Otherwise the check after Clear
        // would prove nothing.
        Click("cbSubFolder");
        if (specific)
            Click("rbtnSpecificProfile");
        if (clearKinds)
            Click("btnClear");
        QVERIFY(Control<QCheckBox>("cbSubFolder")->isChecked()); // Clear leaves it alone
        Click("btnNext");

        QCOMPARE(fmMain->Step(), 0);
        QCOMPARE(g_pAddrUtil, nullptr); // Outlook was not contacted
        const QList<Modal::ShownMessage> shown = Modal::ShownMessages();
        // One message even in the row with both faults: the first refusal ends the step, and the
        // kinds are not reported on top of it.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].caption, QStringLiteral("Outlook Kestrin"));
        QCOMPARE(shown[0].text, message);
        QCOMPARE(shown[0].icon, QMessageBox::Critical);
    }

    void noKindIsSavedAndShownNextTime()
    {
        OpenWindow();
        Click("btnClear");
        // Next is refused here for want of a kind, yet the empty choice must still be in the ini
        // file once the window is closed.
        Click("btnNext");
        CloseWindow();
        QVERIFY(ReadIni().contains(QStringLiteral("AppFlag=0")));

        // The second window starts from the saved settings. A stored 0 has to be read as "no
        // kind", not as a missing setting, which would tick all four boxes again.
        OpenWindow();
        for (const char* box : {"cbAddr", "cbDate", "cbTask", "cbNote"})
            QVERIFY2(!Control<QCheckBox>(box)->isChecked(), box);
    }

    void unknownProfileStaysWithoutMessage()
    {
        WriteStore();
        OpenWindow();
        // The name edit is inactive until this button is chosen, so the click has to come before
        // the typing.
        Click("rbtnSpecificProfile");
        QTest::keyClicks(Control<QLineEdit>("edtProfileName"), QStringLiteral("Nobody"));
        Click("btnNext");
        // A name was given and kinds are ticked, so the page's own checks pass and it is opening
        // the profile that fails. The wizard then stays where it was and holds no connection.
        QCOMPARE(fmMain->Step(), 0);
        QCOMPARE(Modal::ShownMessages().size(), 0);
        QCOMPARE(g_pAddrUtil, nullptr);
        // The typed name is taken over into the options although the step failed.
        QCOMPARE(QByteArray(g_AppOption.ProfileName), QByteArray("Nobody"));
    }

    void wholeRoadDeletesTheDuplicates()
    {
        WriteStore();
        OpenReview();
        Click("btnNext");
        QCOMPARE(fmMain->Step(), 2);
        // Once the deletion run is started there is no way back or forward, and the Cancel button
        // becomes the one that finishes the program.
        QVERIFY(!Control<QPushButton>("btnPrev")->isEnabled());
        QVERIFY(!Control<QPushButton>("btnNext")->isEnabled());
        QCOMPARE(Control<QPushButton>("btnCancel")->text(), QStringLiteral("&Finish"));
        QVERIFY(fmMain->CleanPage()->isVisible());
        // The folders and the log are only final when the run has ended, so every check of the
        // result comes after this wait.
        QVERIFY(WaitForCleaning());
        QCOMPARE(Control<QProgressBar>("pbDel")->value(), 100);

        // The older copies are in Deleted Items; the newest of each group and the rest stayed.
        QCOMPARE(Files("Deleted Items"),
                 (QStringList{"ann-early.vcf", "ann-middle.vcf", "idea-20230101T000000Z.ics",
                              "meeting-20230101T000000Z.ics", "report-20230101T000000Z.ics"}));
        QCOMPARE(Files("Contacts"), (QStringList{"ann-late.vcf", "bob.vcf"}));
        QCOMPARE(Files("Calendar"), QStringList{"meeting-20240301T000000Z.ics"});
        QCOMPARE(Files("Tasks"), QStringList{"report-20240301T000000Z.ics"});
        QCOMPARE(Files("Notes"), QStringList{"idea-20240301T000000Z.ics"});

        const QStringList log = LogLines();
        for (const char* line :
             {"\t2 duplicate contact items deleted.", "\t1 duplicate calendar items deleted.",
              "\t1 duplicate task items deleted.", "\t1 duplicate note items deleted."})
            QVERIFY2(log.contains(QString::fromLatin1(line)), line);

        Click("btnCancel"); // Finish
        // An object handed to deleteLater() goes only when its deferred delete event is handled. A
        // test function doesn't return to the event loop here, so the event is sent by hand before
        // fmMain is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(fmMain, nullptr);
        QCOMPARE(g_pAddrUtil, nullptr); // Outlook released
        QVERIFY(ReadIni().contains(QStringLiteral("[OLKestroOption]")));
        QCOMPARE(Modal::ShownMessages().size(), 0);
    }

    void undoRunPutsBackWhatTheRunDeleted_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("confirmed") << true;
        QTest::newRow("declined") << false;
    }
    void undoRunPutsBackWhatTheRunDeleted()
    {
        QFETCH(bool, confirmed);
        // The export holds Cy twice, and the earlier copy is the duplicate. With the five from
        // WriteStore() that makes six deletions, the number checked below.
        WriteStore();
        // One duplicate in an export of several contacts: it goes back at its place in the file.
        const QString exported = Contact("Cy", "Ode", "cy@example.com", kEarly) +
                                 Contact("Dee", "Fox", "dee@example.com", kMiddle) +
                                 Contact("Cy", "Ode", "cy@example.com", kLate);
        WriteItem(QStringLiteral("Contacts/Imported/export.vcf"), exported);
        // Contents are compared and not just names, because export.vcf can lose one contact and
        // still be listed. Each key is folder and name, as "a.ics" could stand in more than one
        // folder.
        auto storeBytes = [this] {
            QMap<QString, QByteArray> bytes;
            for (const QString folder : {"Contacts", "Contacts/Imported", "Calendar", "Tasks", "Notes"})
                for (const QString& name : Files(folder)) {
                    QFile file(Store() + "/" + folder + "/" + name);
                    file.open(QIODevice::ReadOnly);
                    bytes[folder + "/" + name] = file.readAll();
                }
            return bytes;
        };
        const QMap<QString, QByteArray> before = storeBytes();
        OpenWindow();
        // Without sub-folders Contacts/Imported would not be read, and the export's duplicate
        // would be missed.
        Click("cbSubFolder");
        Click("btnNext");
        QCOMPARE(fmMain->Step(), 1);
        // There is nothing to undo before a run, so the button stays hidden until one has ended.
        QVERIFY(!Control<QPushButton>("btnUndo")->isVisible());
        Click("btnNext");
        QVERIFY(WaitForCleaning());
        QCOMPARE(Files("Deleted Items").size(), 6);
        // The window holds input back just after a job, and a click made too early would have no
        // effect.
        WaitForInput();
        QVERIFY(Control<QPushButton>("btnUndo")->isVisible());

        // The answer must be queued before the click, because the question is put and answered
        // while the click is being handled.
        Modal::QueueAnswer(confirmed ? QMessageBox::Yes : QMessageBox::No);
        Click("btnUndo");
        const QList<Modal::ShownMessage> shown = Modal::ShownMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].icon, QMessageBox::Question);
        // Declining changes nothing: the six items stay deleted, and the button remains so that
        // the user can still undo later.
        if (!confirmed) {
            QCOMPARE(Files("Deleted Items").size(), 6);
            QVERIFY(Control<QPushButton>("btnUndo")->isVisible());
            return;
        }
        QCOMPARE(Files("Deleted Items"), QStringList());
        // Byte for byte the same as before the run, which also proves that Cy's card is back at
        // the head of the export and not appended at its end.
        QCOMPARE(storeBytes(), before);
        const QStringList log = LogLines();
        QVERIFY(log.contains(QStringLiteral("Undoing the cleaning run ...")));
        QVERIFY(log.contains(QStringLiteral("Undo finished: every deleted item is back.")));
        // One "restored" line for each of the six items. The button then goes, as this run can't
        // be undone twice.
        QCOMPARE(log.filter(QStringLiteral("restored ")).size(), 6);
        QVERIFY(!Control<QPushButton>("btnUndo")->isVisible());
    }

    void reviewListsShowTheDuplicates()
    {
        WriteStore();
        OpenReview();
        QCOMPARE(Control<QLabel>("lblStep")->text(),
                 QStringLiteral("Please select the duplicate items that you want to delete."));
        auto* tabs = Control<QTabWidget>("pData");
        // The tab counts the copies to delete, not the groups: three equal Anns give 2. The label
        // below counts all records read, so three Anns and Bob give 4.
        QCOMPARE(tabs->tabText(Contacts), QStringLiteral("Contacts (2 Dups)"));
        QCOMPARE(tabs->tabText(Calendar), QStringLiteral("Calendar (1 Dup)"));
        QCOMPARE(Control<QLabel>("lblAddrCount")->text(), QStringLiteral("4 Contact records in total"));
        QCOMPARE(Control<QLabel>("lblDateCount")->text(), QStringLiteral("2 Calendar records in total"));
        // The list opens with the duplicates alone, each already ticked for deletion.
        QCOMPARE(List(Contacts)->Count(), 2);
        QCOMPARE(Ticked(List(Contacts)).size(), 2);

        // Columns as shown: the times of day of an appointment from 09:00 to 10:30.
        const RecordListModel* events = List(Calendar);
        QCOMPARE(events->data(events->index(0, 0), Qt::DisplayRole).toString(),
                 QStringLiteral("Team meeting"));
        QCOMPARE(events->data(events->index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("09:00:00"));
        QCOMPARE(events->data(events->index(0, 2), Qt::DisplayRole).toString(), QStringLiteral("10:30:00"));
        QCOMPARE(events->data(events->index(0, 3), Qt::DisplayRole).toString(), QStringLiteral("No"));

        // Every contact, unticked, while the box is ticked; the duplicates, ticked, when it is cleared.
        Click("cbAddrAll");
        // The list is filled anew on each change of the box, so ticks set by hand before it are
        // not carried over.
        QCOMPARE(List(Contacts)->Count(), 4);
        QCOMPARE(Ticked(List(Contacts)).size(), 0);
        Click("cbAddrAll");
        QCOMPARE(List(Contacts)->Count(), 2);
        QCOMPARE(Ticked(List(Contacts)).size(), 2);

        // An unticked duplicate is ticked again by Refresh.
        RecordListModel* contacts = List(Contacts);
        // This is the call a view makes when the user clicks the check box of a row.
        QVERIFY(contacts->setData(contacts->index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
        QCOMPARE(Ticked(contacts).size(), 1);
        Click("btnRefresh");
        QCOMPARE(Ticked(List(Contacts)).size(), 2);

        // The source page has a btnClear of its own, so the review page is named as the parent.
        Click(fmMain->DataPage(), "btnClear");
        // Clear and Select All act on all four lists, not only on the one whose tab is in front.
        for (int kind : {Contacts, Calendar, Tasks, Notes})
            QCOMPARE(Ticked(List(kind)).size(), 0);
        Click(fmMain->DataPage(), "btnSelAll");
        QCOMPARE(Ticked(List(Calendar)).size(), 1);
    }

    void onlyChosenKindsAreShown()
    {
        WriteStore();
        OpenWindow();
        // All kinds start ticked, so these two clicks turn the calendar and the tasks off.
        Click("cbDate");
        Click("cbTask");
        Click("btnNext");
        auto* tabs = Control<QTabWidget>("pData");
        QVERIFY(tabs->isTabVisible(Contacts));
        QVERIFY(!tabs->isTabVisible(Calendar));
        QVERIFY(!tabs->isTabVisible(Tasks));
        QVERIFY(tabs->isTabVisible(Notes));
        // The mask holds one bit for each kind, and here just the bits of the two ticked boxes are
        // set.
        QCOMPARE(g_AppOption.AppFlag, APP_CONTACTS | APP_NOTES);

        Click(fmMain->DataPage(), "btnClear");
        QCOMPARE(Ticked(List(Notes)).size(), 0);
        Click(fmMain->DataPage(), "btnSelAll");
        QCOMPARE(Ticked(List(Contacts)).size(), 2);
        QCOMPARE(Ticked(List(Notes)).size(), 1);

        // Only the chosen kinds are cleaned; the summary still names all four.
        Click("btnNext");
        QVERIFY(WaitForCleaning());
        // The two equal events are both still there: a kind that was not chosen is left alone even
        // though it has a duplicate.
        QCOMPARE(Files("Calendar").size(), 2);
        QVERIFY(LogLines().contains(QStringLiteral("\t0 duplicate task items deleted.")));
        QVERIFY(LogLines().contains(QStringLiteral("\t1 duplicate note items deleted.")));
    }

    void leavingDeletesExactlyTheTickedRows()
    {
        WriteStore();
        OpenReview();
        // Untick one duplicate; then, listing every contact, tick the other duplicate and Bob.
        RecordListModel* contacts = List(Contacts);
        const int middle = RowOf(contacts, "Ann", "ann@example.com");
        QVERIFY(middle >= 0);
        // Listing every contact starts with no row ticked, so ann-middle loses its tick here and
        // doesn't get it back.
        Click("cbAddrAll");
        contacts = List(Contacts);
        QCOMPARE(contacts->Count(), 4);
        // The address is kept to check this very record's flags after the ticks have been taken
        // over.
        auto* early = static_cast<OlAddrRec*>(contacts->Record(0)); // file order: ann-early first
        const int bob = RowOf(contacts, "Bob", "bob@example.com");
        QVERIFY(contacts->setData(contacts->index(0, 0), Qt::Checked, Qt::CheckStateRole));
        QVERIFY(contacts->setData(contacts->index(bob, 0), Qt::Checked, Qt::CheckStateRole));
        // This carries the ticks from the rows into the records. It is called directly so that the
        // duplicate list can be looked at before Next starts the deletion.
        QVERIFY(fmMain->DataPage()->UpdateData(true));

        // The ticked rows carry Selected and are in the duplicate list; the unticked duplicate
        // stays listed without Selected.
        QCOMPARE(g_pAddrDupList->GetCount(), 3u);
        int selected = 0;
        for (void* rec = g_pAddrDupList->GetFirst(); rec; rec = g_pAddrDupList->GetNext())
            selected += (static_cast<OlAddrRec*>(rec)->Flags & Selected) ? 1 : 0;
        QCOMPARE(selected, 2);
        QVERIFY(early->Flags & Selected);

        Click("btnNext");
        QVERIFY(WaitForCleaning());
        // Bob and ann-early are gone. Ann-middle was unticked and ann-late was not in the
        // duplicate list, so both stay.
        QCOMPARE(Files("Contacts"), (QStringList{"ann-late.vcf", "ann-middle.vcf"}));
        QVERIFY(LogLines().contains(QStringLiteral("\t2 duplicate contact items deleted.")));
    }

    void caseBoxScansAgainAtOnce()
    {
        // The two cards have the same e-mail address and names that differ in case alone, so they
        // are equal only when case is ignored.
        WriteItem(QStringLiteral("Contacts/carol.vcf"),
                  Contact("Carol", "Smith", "carol@example.com", kEarly));
        WriteItem(QStringLiteral("Contacts/carol-upper.vcf"),
                  Contact("CAROL", "SMITH", "carol@example.com", kLate));
        OpenReview();
        auto* caseBox = Control<QCheckBox>("cbCase");
        QVERIFY(caseBox->isChecked()); // case sensitive by default
        QCOMPARE(Control<QTabWidget>("pData")->tabText(Contacts), QStringLiteral("Contacts (0 Dup)"));
        // The new count is checked straight after the click, with no Next or Refresh between, so
        // the scan has to take place while the click is handled.
        Click("cbCase");
        QVERIFY(!g_AppOption.CaseSensitive);
        QCOMPARE(Control<QTabWidget>("pData")->tabText(Contacts), QStringLiteral("Contacts (1 Dup)"));
        QCOMPARE(Ticked(List(Contacts)).size(), 1);
    }

    void prevKeepsTheTypedProfileAndNextReadsAgain()
    {
        WriteStore();
        // A second profile on the same store, named in profiles.ini.
        const QString config = HomePath() + QStringLiteral("/config/pimstore");
        QVERIFY(QDir().mkpath(config));
        QFile profiles(config + QStringLiteral("/profiles.ini"));
        QVERIFY(profiles.open(QIODevice::WriteOnly));
        // QString::arg() replaces every %1, so both profiles get the same path. The file is closed
        // before the window opens, so that its text is on disk when the profiles are read.
        profiles.write(
            QStringLiteral("[General]\nDefaultProfile=Outlook\n[Outlook]\nPath=%1\n[Work]\nPath=%1\n")
                .arg(Store())
                .toUtf8());
        profiles.close();

        OpenWindow();
        Click("rbtnSpecificProfile");
        QTest::keyClicks(Control<QLineEdit>("edtProfileName"), QStringLiteral("Work"));
        Click("btnNext");
        QCOMPARE(fmMain->Step(), 1);
        QCOMPARE(QByteArray(g_AppOption.Password), QByteArray()); // an empty password is stored empty

        Click("btnPrev");
        QCOMPARE(fmMain->Step(), 0);
        QVERIFY(Control<QRadioButton>("rbtnSpecificProfile")->isChecked());
        QCOMPARE(Control<QLineEdit>("edtProfileName")->text(), QStringLiteral("Work"));
        QVERIFY(Control<QLineEdit>("edtProfileName")->isEnabled());

        // The file is added while the wizard is back on the source page. It is newer than
        // ann-late, so three of the four Anns are now duplicates, and with Bob there are five
        // contacts.
        WriteItem(QStringLiteral("Contacts/ann-latest.vcf"),
                  Contact("Ann", "Lee", "ann@example.com", "20250101T000000Z"));
        Click("btnNext");
        QCOMPARE(fmMain->Step(), 1);
        QCOMPARE(Control<QLabel>("lblAddrCount")->text(), QStringLiteral("5 Contact records in total"));
        QCOMPARE(Control<QTabWidget>("pData")->tabText(Contacts), QStringLiteral("Contacts (3 Dups)"));
    }

    void cleaningLogNamesEachItem()
    {
        // One pair of contacts, events and tasks each, and no note at all, so that the summary
        // also shows a kind with a count of 0.
        WriteItem(QStringLiteral("Contacts/ann-early.vcf"), Contact("Ann", "Lee", "ann@example.com", kEarly));
        WriteItem(QStringLiteral("Contacts/ann-late.vcf"), Contact("Ann", "Lee", "ann@example.com", kLate));
        WriteItem(QStringLiteral("Calendar/a.ics"),
                  Event("Team meeting", "20240304T090000", "20240304T103000", kEarly));
        WriteItem(QStringLiteral("Calendar/b.ics"),
                  Event("Team meeting", "20240304T090000", "20240304T103000", kLate));
        WriteItem(QStringLiteral("Tasks/a.ics"), Todo("Write report", kEarly));
        WriteItem(QStringLiteral("Tasks/b.ics"), Todo("Write report", kLate));
        OpenReview();
        Click("btnNext");
        QVERIFY(WaitForCleaning());

        const QStringList log = LogLines();
        const QStringList head{"Start deleting duplicate records ...", QString(80, QLatin1Char('=')),
                               QString()};
        // The log is checked by position: three head lines, then nine for the contact, so the
        // event's eight lines start at index 12.
        QCOMPARE(log.mid(0, 3), head);
        const QStringList contact{
            "Deleting contact item ...", "\tFirst Name: Ann",         "\tLast Name: Lee",
            "\tE-mail: ann@example.com", "\tBusiness Phone: <empty>", "\tMobile Phone: <empty>",
            "\tCompany: <empty>",        "Deletion succeeded.",       QString()};
        QCOMPARE(log.mid(3, contact.size()), contact);
        const QStringList event{"Deleting calendar item ...", "\tSubject: Team meeting",
                                "\tLocation: <empty>",        "\tStart Time: 09:00:00",
                                "\tEnd Time: 10:30:00",       "\tAll Day Event: No",
                                "Deletion succeeded.",        QString()};
        QCOMPARE(log.mid(3 + contact.size(), event.size()), event);
        // A task without a due date carries Outlook's far-future date for "none", shown as it is.
        const int task = log.indexOf(QStringLiteral("Deleting task item ..."));
        // indexOf() gives -1 when the line is missing, and the lines after it would then be taken
        // from the wrong place.
        QVERIFY(task > 0);
        QCOMPARE(log.mid(task + 1, 3),
                 (QStringList{"\tSubject: Write report", "\tDue Date: 01/01/4501", "\tImportance: Normal"}));
        // The last seven lines are the rule, the heading, the four counts and an empty line.
        QCOMPARE(log.mid(log.size() - 7),
                 (QStringList{QString(80, QLatin1Char('=')),
                              "Deleting duplicates finished:", "\t1 duplicate contact items deleted.",
                              "\t1 duplicate calendar items deleted.", "\t1 duplicate task items deleted.",
                              "\t0 duplicate note items deleted.", QString()}));
    }

    void refusedDeletionIsLoggedAndNotCounted()
    {
        WriteStore();
        OpenReview();
        // The stored form of one duplicate changes after it was read: the store refuses to delete it.
        WriteItem(QStringLiteral("Contacts/ann-early.vcf"),
                  Contact("Ann", "Lee", "ann@example.com", kEarly).replace("FN:Ann Lee", "FN:Ann B. Lee"));
        Click("btnNext");
        QVERIFY(WaitForCleaning());
        const QStringList log = LogLines();
        // One refusal doesn't stop the run. Of the two ticked Anns only ann-middle is deleted and
        // counted, and the refused file stays in its folder.
        QCOMPARE(log.count(QStringLiteral("Deletion failed.")), 1);
        QVERIFY(log.contains(QStringLiteral("\t1 duplicate contact items deleted.")));
        QVERIFY(Files("Contacts").contains(QStringLiteral("ann-early.vcf")));
    }

    void doubleClickOpensTheItemsViewer_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("viewer");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        // The kind is cast because the column was declared as int, and QTest expects the value to
        // have exactly the column's type.
        QTest::newRow("contact") << int(Contacts) << "lvAddr"
                                 << "TfmAddrDetail"
                                 << "edtFirst"
                                 << "Ann";
        QTest::newRow("calendar") << int(Calendar) << "lvDate"
                                  << "TfmDateDetail"
                                  << "edtDesc"
                                  << "Team meeting";
        QTest::newRow("task") << int(Tasks) << "lvTask"
                              << "TfmTodoDetail"
                              << "edtDesc"
                              << "Write report";
        QTest::newRow("note") << int(Notes) << "lvNote"
                              << "TfmNoteDetail"
                              << "memNotes"
                              << "Idea";
    }
    void doubleClickOpensTheItemsViewer()
    {
        QFETCH(int, kind);
        QFETCH(QString, list);
        QFETCH(QString, viewer);
        QFETCH(QString, control);
        QFETCH(QString, text);
        WriteStore();
        OpenReview();
        // The tab has to be in front before the view is used, since the mouse positions below come
        // from the layout of a visible list.
        Control<QTabWidget>("pData")->setCurrentIndex(kind);
        auto* view = fmMain->DataPage()->findChild<QTreeView*>(list);
        QVERIFY(view);
        QString shownClass;
        QString shownText;
        // The answer is queued first because the viewer is modal: it reads the class name and the
        // field while the dialog is open, then closes it. It captures by reference, so it must be
        // used up before this function ends.
        Modal::QueueDialogAnswer([&](QDialog& dialog) {
            shownClass = QString::fromLatin1(dialog.metaObject()->className());
            QWidget* field = dialog.findChild<QWidget*>(control);
            // The note's field is a multi-line edit and the others are line edits. If the field
            // isn't found, shownText stays empty and the last comparison fails.
            if (auto* edit = qobject_cast<QLineEdit*>(field))
                shownText = edit->text();
            else if (auto* memo = qobject_cast<QPlainTextEdit*>(field))
                shownText = memo->toPlainText();
            return QDialog::Rejected;
        });
        // Double-clicking empty space below the rows opens nothing.
        WaitForInput();
        // The lists hold one or two rows, so a point just above the lower edge lies below them.
        // The queued answer is not used up by this and serves the double-click on the row.
        const QPoint below(20, view->viewport()->height() - 5);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, below);
        QVERIFY(shownClass.isEmpty());

        // visualRect() is in viewport coordinates, so the events have to be sent to the viewport
        // and not to the view itself.
        const QRect firstRow = view->visualRect(view->model()->index(0, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, firstRow.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, firstRow.center());
        QCOMPARE(shownClass, viewer);
        QCOMPARE(shownText, text);
    }

    void helpOpensTheGuideBesideTheProgram()
    {
        OpenWindow();
        Click("btnHelp");
        // The guide is looked for beside the executable, not in the current directory.
        QCOMPARE(OpenedText(), QCoreApplication::applicationDirPath() + QStringLiteral("/OL-Kestro.html"));
    }

    void unknownMessageCodeShowsNothing()
    {
        // A code without a text gives -1 and opens no box. A known code returns the button that
        // was pressed, here the queued OK.
        QCOMPARE(ShowAppMessage(nullptr, 999, QMessageBox::Critical), -1);
        QCOMPARE(Modal::ShownMessages().size(), 0);
        Modal::QueueAnswer(QMessageBox::Ok);
        QCOMPARE(ShowAppMessage(nullptr, MSG_INVALID_PROFILE, QMessageBox::Critical), int(QMessageBox::Ok));
    }
};

QTEST_MAIN(WizardTest)
#include "WizardTest.moc"
