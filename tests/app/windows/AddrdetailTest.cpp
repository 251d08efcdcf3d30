// The contact viewer: its pages and controls, each control filled from its record field, the
// birthday, multi-line texts, the ">>" button that opens only web addresses, and that nothing typed
// reaches the record.

#include "CleanerFixture.h"
#include "DetailViewerTestUtil.h"

#include "app/windows/Addrdetail.h"

#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <algorithm>

class AddrdetailTest : public CleanerFixture
{
    Q_OBJECT

private slots:
    void windowMatchesItsForm();
    void pagesHoldTheirGroupsAndLabels_data();
    void pagesHoldTheirGroupsAndLabels();
    void formHoldsEditableEditsAndScrollingMemos();
    void eachControlShowsItsField_data();
    void eachControlShowsItsField();
    void birthdayShowsAsMonthDayYear_data();
    void birthdayShowsAsMonthDayYear();
    void privateBoxFollowsTheRecord();
    void multiLineStreetAndNotesShowEveryLine_data();
    void multiLineStreetAndNotesShowEveryLine();
    void goOpensOnlyWebAddresses_data();
    void goOpensOnlyWebAddresses();
    void goOpensTheRecordsHomePage();
    void editingNeverReachesTheRecord();
    void withoutRecordNothingIsFilled();
};

namespace {

// A contact with a distinct text in every field the viewer shows; the fields the adapter never
// fills (pager, second IM, custom fields, private) are set on the common record afterwards, as a
// record from another source would carry them.
std::unique_ptr<CommAddrRec> FullContact()
{
    auto ol = ZeroedRecord<OlAddrRec>();
    std::strcpy(ol->FirstName, "Ann");
    std::strcpy(ol->LastName, "Smith");
    std::strcpy(ol->CompanyName, "Acme Ltd");
    std::strcpy(ol->JobTitle, "Buyer");
    std::strcpy(ol->BusinessTelephoneNumber, "+1 555 0101");
    std::strcpy(ol->HomeTelephoneNumber, "+1 555 0102");
    std::strcpy(ol->MobileTelephoneNumber, "+1 555 0103");
    std::strcpy(ol->OtherTelephoneNumber, "+1 555 0104");
    std::strcpy(ol->Email1Address, "ann@example.org");
    std::strcpy(ol->Email2Address, "ann2@example.org");
    std::strcpy(ol->BusinessFaxNumber, "+1 555 0105");
    std::strcpy(ol->HomeFaxNumber, "+1 555 0106");
    std::strcpy(ol->PrimaryTelephoneNumber, "+1 555 0107");
    std::strcpy(ol->Categories, "Customers; VIP");
    std::strcpy(ol->BusinessAddressStreet, "1 Market Square");
    std::strcpy(ol->BusinessAddressCity, "Springfield");
    std::strcpy(ol->BusinessAddressState, "IL");
    std::strcpy(ol->BusinessAddressCountry, "USA");
    std::strcpy(ol->BusinessAddressPostalCode, "62701");
    std::strcpy(ol->HomeAddressStreet, "22 Elm Row");
    std::strcpy(ol->HomeAddressCity, "Shelbyville");
    std::strcpy(ol->HomeAddressState, "KY");
    std::strcpy(ol->HomeAddressCountry, "United States");
    std::strcpy(ol->HomeAddressPostalCode, "40065");
    std::strcpy(ol->OtherAddressStreet, "Via Roma 3");
    std::strcpy(ol->OtherAddressCity, "Torino");
    std::strcpy(ol->OtherAddressState, "TO");
    std::strcpy(ol->OtherAddressCountry, "Italia");
    std::strcpy(ol->OtherAddressPostalCode, "10121");
    std::strcpy(ol->Body, "Met at the trade fair. Prefers mail. Café owner.");
    std::strcpy(ol->IMAddress, "ann.smith@im.example");
    std::strcpy(ol->BusinessHomePage, "www.acme.example");
    std::strcpy(ol->PersonalHomePage, "ann.example");
    auto rec = Built(*ol);
    std::strcpy(rec->Pager, "+1 555 0199");
    std::strcpy(rec->IM2, "ann@chat.example");
    char* const customs[] = {rec->Custom1, rec->Custom2, rec->Custom3, rec->Custom4, rec->Custom5,
                             rec->Custom6, rec->Custom7, rec->Custom8, rec->Custom9};
    for (int i = 0; i < 9; ++i)
        std::snprintf(customs[i], sizeof(rec->Custom1), "custom value %d", i + 1);
    return rec;
}

// The title of the group box that holds `control`, empty when it stands in none.
QString GroupTitle(const QWidget* control)
{
    for (const QWidget* widget = control; widget != nullptr; widget = widget->parentWidget()) {
        if (const auto* group = qobject_cast<const QGroupBox*>(widget))
            return group->title();
    }
    return QString();
}

} // namespace

void AddrdetailTest::windowMatchesItsForm()
{
    TfmAddrDetail dialog(nullptr);
    VerifyDetailFrame(dialog, QStringLiteral("Contact detail information"), 586, 433);
    if (QTest::currentTestFailed())
        return;

    auto* pMain = Control<QTabWidget>(dialog, "pMain");
    QVERIFY(pMain != nullptr);
    QCOMPARE(VisibleTabs(dialog, "pMain"), (QStringList{"tGen", "tAddr", "tNotes", "tOther"}));
    QStringList titles;
    for (int i = 0; i < pMain->count(); ++i)
        titles << pMain->tabText(i);
    QCOMPARE(titles, (QStringList{"General", "Address", "Notes", "Other Information"}));
    QCOMPARE(pMain->currentWidget()->objectName(), QStringLiteral("tGen"));

    auto* pAddr = Control<QTabWidget>(dialog, "pAddr");
    QVERIFY(pAddr != nullptr);
    QVERIFY(Control(dialog, "tAddr")->isAncestorOf(pAddr));
    QCOMPARE(VisibleTabs(dialog, "pAddr"), (QStringList{"tBusiAddr", "tHomeAddr", "tOtherAddr"}));
    titles.clear();
    for (int i = 0; i < pAddr->count(); ++i)
        titles << pAddr->tabText(i);
    QCOMPARE(titles, (QStringList{"Business", "Home", "Other"}));
    QCOMPARE(pAddr->currentWidget()->objectName(), QStringLiteral("tBusiAddr"));

    QCOMPARE(Control<QPushButton>(dialog, "btnGo")->text(), QStringLiteral(">>"));
    QCOMPARE(Control<QCheckBox>(dialog, "cbPrivate")->text(), QStringLiteral("Private"));
}

void AddrdetailTest::pagesHoldTheirGroupsAndLabels_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QStringList>("labels");

    QTest::newRow("General") << "tGen" << QStringList{" Name ", " Telephone Numbers ", " Birthday "}
                             << QStringList{
                                    "First Name:", "Last Name:", "Company:", "Job Title:", "Business:",
                                    "Home:",       "Mobile:",    "Other:",   "Email:",     "Fax:",
                                    "Pager:",      "Main:",      "Category:"};
    const QStringList address{"Street:", "City:", "State:", "Country:", "Postal Code:"};
    QTest::newRow("Business") << "tBusiAddr" << QStringList{} << address;
    QTest::newRow("Home") << "tHomeAddr" << QStringList{} << address;
    QTest::newRow("Other") << "tOtherAddr" << QStringList{} << address;
    QTest::newRow("Notes") << "tNotes" << QStringList{} << QStringList{};
    // "&&" in a group box title shows one ampersand.
    QTest::newRow("Other Information")
        << "tOther" << QStringList{" Custom Fields ", " Chat && Web "}
        << QStringList{"Custom 1:", "Custom 2:", "Custom 3:", "Custom 4:", "Custom 5:", "Custom 6:",
                       "Custom 7:", "Custom 8:", "Custom 9:", "IM 1:",     "IM 2:",     "Home Page:"};
}

void AddrdetailTest::pagesHoldTheirGroupsAndLabels()
{
    QFETCH(QString, page);
    QFETCH(QStringList, groups);
    QFETCH(QStringList, labels);

    TfmAddrDetail dialog(nullptr);
    QWidget* pageWidget = Control(dialog, page.toLatin1().constData());
    QVERIFY(pageWidget != nullptr);
    QStringList shownGroups;
    for (const QGroupBox* group : pageWidget->findChildren<QGroupBox*>())
        shownGroups << group->title();
    QStringList shownLabels;
    for (const QLabel* label : pageWidget->findChildren<QLabel*>())
        shownLabels << label->text();
    std::sort(groups.begin(), groups.end());
    std::sort(shownGroups.begin(), shownGroups.end());
    std::sort(labels.begin(), labels.end());
    std::sort(shownLabels.begin(), shownLabels.end());
    QCOMPARE(shownGroups, groups);
    QCOMPARE(shownLabels, labels);
}

void AddrdetailTest::formHoldsEditableEditsAndScrollingMemos()
{
    TfmAddrDetail dialog(nullptr);
    QStringList memos;
    for (const QPlainTextEdit* memo : dialog.findChildren<QPlainTextEdit*>()) {
        memos << memo->objectName();
        QVERIFY(!memo->isReadOnly());
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }
    std::sort(memos.begin(), memos.end());
    QCOMPARE(memos, (QStringList{"memBusiStreet", "memHomeStreet", "memNotes", "memOtherStreet"}));
    for (const QLineEdit* edit : dialog.findChildren<QLineEdit*>())
        QVERIFY2(!edit->isReadOnly(), qPrintable(edit->objectName()));
}

void AddrdetailTest::eachControlShowsItsField_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("shown");

    const char* const name = " Name ";
    const char* const phones = " Telephone Numbers ";
    const char* const custom = " Custom Fields ";
    const char* const chat = " Chat && Web ";
    const struct
    {
        const char* page;
        const char* group;
        const char* control;
        const char* shown;
    } rows[] = {
        {"tGen", name, "edtFirst", "Ann"},
        {"tGen", name, "edtLast", "Smith"},
        {"tGen", name, "edtCompany", "Acme Ltd"},
        {"tGen", name, "edtTitle", "Buyer"},
        {"tGen", phones, "edtBusiTel", "+1 555 0101"},
        {"tGen", phones, "edtHomeTel", "+1 555 0102"},
        {"tGen", phones, "edtMobileTel", "+1 555 0103"},
        {"tGen", phones, "edtOtherTel", "+1 555 0104"},
        {"tGen", phones, "edtEmail", "ann@example.org"},
        {"tGen", phones, "edtFax", "+1 555 0105"},
        {"tGen", phones, "edtPager", "+1 555 0199"},
        {"tGen", phones, "edtMainTel", "+1 555 0107"},
        {"tGen", "", "edtCategory", "Customers; VIP"},
        {"tBusiAddr", "", "memBusiStreet", "1 Market Square"},
        {"tBusiAddr", "", "edtBusiCity", "Springfield"},
        {"tBusiAddr", "", "edtBusiState", "IL"},
        {"tBusiAddr", "", "edtBusiCountry", "USA"},
        {"tBusiAddr", "", "edtBusiPostal", "62701"},
        {"tHomeAddr", "", "memHomeStreet", "22 Elm Row"},
        {"tHomeAddr", "", "edtHomeCity", "Shelbyville"},
        {"tHomeAddr", "", "edtHomeState", "KY"},
        {"tHomeAddr", "", "edtHomeCountry", "United States"},
        {"tHomeAddr", "", "edtHomePostal", "40065"},
        {"tOtherAddr", "", "memOtherStreet", "Via Roma 3"},
        {"tOtherAddr", "", "edtOtherCity", "Torino"},
        {"tOtherAddr", "", "edtOtherState", "TO"},
        {"tOtherAddr", "", "edtOtherCountry", "Italia"},
        {"tOtherAddr", "", "edtOtherPostal", "10121"},
        {"tNotes", "", "memNotes", "Met at the trade fair. Prefers mail. Café owner."},
        {"tOther", custom, "edtCustom1", "custom value 1"},
        {"tOther", custom, "edtCustom2", "custom value 2"},
        {"tOther", custom, "edtCustom3", "custom value 3"},
        {"tOther", custom, "edtCustom4", "custom value 4"},
        {"tOther", custom, "edtCustom5", "custom value 5"},
        {"tOther", custom, "edtCustom6", "custom value 6"},
        {"tOther", custom, "edtCustom7", "custom value 7"},
        {"tOther", custom, "edtCustom8", "custom value 8"},
        {"tOther", custom, "edtCustom9", "custom value 9"},
        {"tOther", chat, "edtIM1", "ann.smith@im.example"},
        {"tOther", chat, "edtIM2", "ann@chat.example"},
        // The business home page, not the personal one.
        {"tOther", chat, "edtHomepage", "www.acme.example"},
    };
    for (const auto& row : rows)
        QTest::newRow(row.control) << row.page << row.group << row.control << QString::fromUtf8(row.shown);
}

void AddrdetailTest::eachControlShowsItsField()
{
    QFETCH(QString, page);
    QFETCH(QString, group);
    QFETCH(QString, control);
    QFETCH(QString, shown);

    auto rec = FullContact();
    TfmAddrDetail dialog(nullptr);
    dialog.SetRecord(rec.get());

    const QByteArray name = control.toLatin1();
    QVERIFY(Control(dialog, page.toLatin1().constData())->isAncestorOf(Control(dialog, name.constData())));
    QCOMPARE(GroupTitle(Control(dialog, name.constData())), group);
    QCOMPARE(ControlText(dialog, name.constData()), shown);
}

void AddrdetailTest::birthdayShowsAsMonthDayYear_data()
{
    QTest::addColumn<double>("birthday");
    QTest::addColumn<QString>("shown");

    QTest::newRow("a birthday") << OleDate(1984, 5, 20) << "05/20/1984";
    QTest::newRow("before 1970") << OleDate(1931, 11, 2) << "11/02/1931";
    QTest::newRow("none") << 0.0 << "";
    QTest::newRow("Outlook's missing date") << 949998.0 << "";
}

void AddrdetailTest::birthdayShowsAsMonthDayYear()
{
    QFETCH(double, birthday);
    QFETCH(QString, shown);

    auto ol = ZeroedRecord<OlAddrRec>();
    std::strcpy(ol->FirstName, "Ann");
    ol->Birthday = birthday;
    auto rec = Built(*ol);
    TfmAddrDetail dialog(nullptr);
    dialog.SetRecord(rec.get());

    QCOMPARE(GroupTitle(Control(dialog, "edtBirthday")), QStringLiteral(" Birthday "));
    QCOMPARE(ControlText(dialog, "edtBirthday"), shown);
}

void AddrdetailTest::privateBoxFollowsTheRecord()
{
    auto rec = FullContact();
    {
        TfmAddrDetail dialog(nullptr);
        dialog.SetRecord(rec.get());
        QVERIFY(!IsChecked(dialog, "cbPrivate"));
    }
    rec->Private = 1;
    TfmAddrDetail dialog(nullptr);
    dialog.SetRecord(rec.get());
    QVERIFY(IsChecked(dialog, "cbPrivate"));
}

void AddrdetailTest::multiLineStreetAndNotesShowEveryLine_data()
{
    QTest::addColumn<QString>("lineBreak");

    QTest::newRow("CR LF, as Outlook writes them") << "\r\n";
    QTest::newRow("LF") << "\n";
}

void AddrdetailTest::multiLineStreetAndNotesShowEveryLine()
{
    QFETCH(QString, lineBreak);

    auto ol = ZeroedRecord<OlAddrRec>();
    const QByteArray street = QStringLiteral("1 Market Square%1Building B").arg(lineBreak).toUtf8();
    const QByteArray notes = QStringLiteral("First line%1Second line%1%1Fourth line").arg(lineBreak).toUtf8();
    std::strcpy(ol->BusinessAddressStreet, street.constData());
    std::strcpy(ol->Body, notes.constData());
    auto rec = Built(*ol);
    TfmAddrDetail dialog(nullptr);
    dialog.SetRecord(rec.get());

    auto* memBusiStreet = Control<QPlainTextEdit>(dialog, "memBusiStreet");
    QCOMPARE(memBusiStreet->toPlainText(), QStringLiteral("1 Market Square\nBuilding B"));
    QCOMPARE(memBusiStreet->blockCount(), 2);
    auto* memNotes = Control<QPlainTextEdit>(dialog, "memNotes");
    QCOMPARE(memNotes->toPlainText(), QStringLiteral("First line\nSecond line\n\nFourth line"));
    QCOMPARE(memNotes->blockCount(), 4);
}

void AddrdetailTest::goOpensOnlyWebAddresses_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("opened"); // empty: nothing is opened

    QTest::newRow("http") << "http://www.acme.example/shop?id=7"
                          << "http://www.acme.example/shop?id=7";
    QTest::newRow("https") << "https://acme.example"
                           << "https://acme.example";
    QTest::newRow("HTTPS in capitals") << "HTTPS://Acme.Example/A"
                                       << "HTTPS://Acme.Example/A";
    QTest::newRow("Http mixed case") << "Http://acme.example"
                                     << "Http://acme.example";
    QTest::newRow("bare host") << "www.acme.example"
                               << "http://www.acme.example";
    QTest::newRow("bare host and path") << "acme.example/about/team"
                                        << "http://acme.example/about/team";
    QTest::newRow("colon after the first slash") << "acme.example/a:b"
                                                 << "http://acme.example/a:b";
    QTest::newRow("blanks around") << "  www.acme.example  "
                                   << "http://www.acme.example";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("only blanks") << "   "
                                 << "";
    QTest::newRow("file scheme") << "file:///etc/passwd"
                                 << "";
    QTest::newRow("FILE scheme in capitals") << "FILE:///etc/passwd"
                                             << "";
    QTest::newRow("javascript") << "javascript:alert(1)"
                                << "";
    QTest::newRow("mailto") << "mailto:ann@example.org"
                            << "";
    QTest::newRow("ftp") << "ftp://ftp.acme.example"
                         << "";
    QTest::newRow("absolute path") << "/usr/bin/xterm"
                                   << "";
    QTest::newRow("home path") << "~/bin/tool"
                               << "";
    QTest::newRow("relative path") << "./run.sh"
                                   << "";
    QTest::newRow("parent path") << "../run.sh"
                                 << "";
    QTest::newRow("Windows program") << "C:\\Windows\\notepad.exe"
                                     << "";
    QTest::newRow("network share") << "\\\\server\\share\\tool.exe"
                                   << "";
    QTest::newRow("colon before the first slash") << "localhost:8080/admin"
                                                  << "";
}

void AddrdetailTest::goOpensOnlyWebAddresses()
{
    QFETCH(QString, typed);
    QFETCH(QString, opened);

    auto rec = FullContact();
    TfmAddrDetail dialog(nullptr);
    dialog.SetRecord(rec.get());
    dialog.show();
    auto* pMain = Control<QTabWidget>(dialog, "pMain");
    pMain->setCurrentWidget(Control(dialog, "tOther"));

    auto* edtHomepage = Control<QLineEdit>(dialog, "edtHomepage");
    edtHomepage->selectAll();
    QTest::keyClick(edtHomepage, Qt::Key_Delete);
    QTest::keyClicks(edtHomepage, typed);
    QCOMPARE(edtHomepage->text(), typed);
    QTest::mouseClick(Control<QPushButton>(dialog, "btnGo"), Qt::LeftButton);

    if (opened.isEmpty())
        QVERIFY(OpenerNotStarted());
    else
        QCOMPARE(OpenedText(), opened);
    QVERIFY(Modal::ShownMessages().isEmpty());
}

void AddrdetailTest::goOpensTheRecordsHomePage()
{
    auto rec = FullContact();
    std::strcpy(rec->WorkHomePage, "https://www.acme.example/");
    TfmAddrDetail dialog(nullptr);
    dialog.SetRecord(rec.get());
    dialog.show();
    Control<QTabWidget>(dialog, "pMain")->setCurrentWidget(Control(dialog, "tOther"));

    QTest::mouseClick(Control<QPushButton>(dialog, "btnGo"), Qt::LeftButton);
    QCOMPARE(OpenedText(), QStringLiteral("https://www.acme.example/"));
}

void AddrdetailTest::editingNeverReachesTheRecord()
{
    auto rec = FullContact();
    const std::vector<char> before = Bytes(*rec);
    TfmAddrDetail dialog(nullptr);
    dialog.SetRecord(rec.get());

    QString typedFirst;
    const int result = ExecAndClose(dialog, [&typedFirst](QDialog& shown) {
        EditEveryControl(shown);
        typedFirst = ControlText(shown, "edtFirst");
        QVERIFY(static_cast<TfmAddrDetail&>(shown).UpdateData(true));
    });

    QCOMPARE(result, static_cast<int>(QDialog::Rejected));
    QVERIFY(typedFirst.contains(QStringLiteral("typed")));
    QVERIFY(Bytes(*rec) == before);
}

void AddrdetailTest::withoutRecordNothingIsFilled()
{
    TfmAddrDetail dialog(nullptr);
    QVERIFY(!dialog.UpdateData(false));
    QVERIFY(!dialog.UpdateData(true));
    dialog.SetRecord(nullptr);
    for (const QLineEdit* edit : dialog.findChildren<QLineEdit*>())
        QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
    for (const QPlainTextEdit* memo : dialog.findChildren<QPlainTextEdit*>())
        QVERIFY2(memo->toPlainText().isEmpty(), qPrintable(memo->objectName()));
    QVERIFY(!IsChecked(dialog, "cbPrivate"));
}

QTEST_MAIN(AddrdetailTest)
#include "AddrdetailTest.moc"
