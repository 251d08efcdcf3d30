// The launcher window: what it shows at start, how the choice follows the list, and what it stores.

#include "KestroWindowTest.h"

#include "launcher/Apputil.h"
#include "launcher/Main.h"
#include "resources/BlueGlass.h"
#include "resources/SkinForm.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <sys/stat.h>

// init() has just given the test an empty home and set g_AppID to 1, so the window has no stored
// choice to go by.
void KestroWindowTest::startsWithOutlookWithoutSettings()
{
    QVERIFY(!QFile::exists(IniPath()));
    OpenWindow();

    QCOMPARE(Control<QComboBox>("cbApp")->currentText(), QStringLiteral("Microsoft Outlook"));
    QCOMPARE(VisiblePictures(), QStringList{QStringLiteral("imgOL")});
    QCOMPARE(g_AppID, 1);
}

// Each row holds the raw text after "appid=" and the entry it must lead to. Numbers from 1 to 6
// pick an entry; everything else falls back to the first one.
void KestroWindowTest::storedAppIdPreselects_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("picture");

    QTest::newRow("3 is Palm Desktop") << QByteArray("3") << "Palm Desktop" << "imgPD";
    QTest::newRow("6 is Lotus Notes") << QByteArray("6") << "Lotus Notes" << "imgLN";
    // The leading space is skipped and reading stops at the "x", which leaves 2.
    QTest::newRow("digits then letters count as the digits") << QByteArray(" 2x") << "Outlook Express" << "imgWab";
    // 0 and 7 lie just outside the valid range at either end.
    QTest::newRow("0") << QByteArray("0") << "Microsoft Outlook" << "imgOL";
    QTest::newRow("7") << QByteArray("7") << "Microsoft Outlook" << "imgOL";
    QTest::newRow("-1") << QByteArray("-1") << "Microsoft Outlook" << "imgOL";
    QTest::newRow("not a number") << QByteArray("abc") << "Microsoft Outlook" << "imgOL";
    QTest::newRow("empty") << QByteArray("") << "Microsoft Outlook" << "imgOL";
    // 4294967299 is 2^32 + 3. Cut to 32 bits it would become 3 and select Palm Desktop, so this
    // row shows that an overflowing number is not wrapped.
    QTest::newRow("beyond 32 bits") << QByteArray("4294967299") << "Microsoft Outlook" << "imgOL";
}

void KestroWindowTest::storedAppIdPreselects()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, caption);
    QFETCH(QString, picture);

    // The AppID in [Other] is a decoy: read by mistake, it would select Sage ACT!. The lower-case
    // "kestro" and "appid" check that names are found whatever their case.
    WriteIni(IniPath(), "[Other]\nAppID=5\n\n[kestro]\nappid=" + stored + "\n");
    OpenWindow();

    QCOMPARE(Control<QComboBox>("cbApp")->currentText(), caption);
    // Comparing the whole list also proves that no second picture is visible.
    QCOMPARE(VisiblePictures(), QStringList{picture});
}

void KestroWindowTest::windowMatchesItsForm()
{
    OpenWindow();

    QCOMPARE(Window()->windowTitle(), QStringLiteral("Quorvel Kestrin Toolkit"));
    QCOMPARE(Control<SkinForm>("suiForm1")->CaptionText(), QStringLiteral("Quorvel Kestrin Toolkit"));
    // No title-bar buttons: "Exit" is the window's visible way out.
    QVERIFY(!Control<QWidget>("skinClose")->isVisibleTo(Window()));
    QVERIFY(!Control<QWidget>("skinMinimize")->isVisibleTo(Window()));
    QVERIFY(Window()->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(Window()->size(), QSize(683, 371));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    QCOMPARE(Window()->minimumSize(), Window()->maximumSize());
    QCOMPARE(Control<QWidget>("pTop")->height(), 100);
    QVERIFY(Control<QWidget>("pTop")->geometry().top() > SkinForm::CaptionHeight); // below the caption
    QCOMPARE(Control<QPushButton>("btnStart")->size(), QSize(192, 40));
    QCOMPARE(Control<QComboBox>("cbApp")->width(), 200);
    QVERIFY(!Control<QComboBox>("cbApp")->isEditable());

    QCOMPARE(Control<QLabel>("lblApp")->text(), QStringLiteral("Kestrin Toolkit"));
    QCOMPARE(Control<QLabel>("lblApp")->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(Control<QPushButton>("btnExit")->text(), QStringLiteral("Exit"));
    QCOMPARE(Control<QPushButton>("btnStart")->text(), QStringLiteral("Start Now"));
    QCOMPARE(Control<QGroupBox>("GroupBox1")->title(), QStringLiteral(" Choose Applications To Delete Duplicates "));

    // The six pictures take turns in one place below the list.
    const QRect place = Control<QWidget>("imgOL")->geometry();
    QVERIFY(place.top() > Control<QComboBox>("cbApp")->geometry().bottom());
    // Position 0 is left out because its picture, imgOL, gave the reference place above.
    for (int position = 1; position < 6; ++position) {
        ChooseWithKeys(position);
        QApplication::sendPostedEvents(); // let the layout place the picture just shown
        const QString shown = VisiblePictures().value(0);
        QCOMPARE(Control<QWidget>(shown.toLatin1().constData())->geometry(), place);
    }
}

// The order matters as much as the captions, because the AppID is the list position plus one.
void KestroWindowTest::listHoldsTheSixApplicationsInOrder()
{
    OpenWindow();
    auto* list = Control<QComboBox>("cbApp");
    QStringList captions;
    for (int i = 0; i < list->count(); ++i)
        captions << list->itemText(i);
    // QCOMPARE is a macro, so the extra parentheses keep the commas of the braced list from
    // splitting it into several arguments.
    QCOMPARE(captions, (QStringList{"Microsoft Outlook", "Outlook Express", "Palm Desktop", "Google Apps", "Sage ACT!",
                                    "Lotus Notes"}));
}

void KestroWindowTest::choosingAnEntryShowsItsPicture_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("appID");
    QTest::addColumn<QString>("picture");

    QTest::newRow("Microsoft Outlook") << 0 << 1 << "imgOL";
    QTest::newRow("Outlook Express") << 1 << 2 << "imgWab";
    QTest::newRow("Palm Desktop") << 2 << 3 << "imgPD";
    QTest::newRow("Google Apps") << 3 << 4 << "imgGG";
    QTest::newRow("Sage ACT!") << 4 << 5 << "imgACT";
    QTest::newRow("Lotus Notes") << 5 << 6 << "imgLN";
}

void KestroWindowTest::choosingAnEntryShowsItsPicture()
{
    QFETCH(int, position);
    QFETCH(int, appID);
    QFETCH(QString, picture);

    // The stored 4 differs from the new choice in every row but Google Apps, so a write made too
    // early would show in the last check.
    WriteIni(IniPath(), "[Kestro]\nAppID=4\n");
    OpenWindow();
    ChooseWithKeys(position);

    // The global follows the list at once, while the settings file still holds the old number.
    QCOMPARE(g_AppID, appID);
    QCOMPARE(VisiblePictures(), QStringList{picture});
    // Nothing is written before the window closes.
    QCOMPARE(ReadAppID(IniPath()), QStringLiteral("4"));
}

void KestroWindowTest::choiceIsStoredOnExit()
{
    // The comment line, the foreign section and the extra key must all survive when AppID is
    // rewritten.
    WriteIni(IniPath(), "; kept\n[Other]\nKey=Value\n[Kestro]\nAppID=1\nMore=yes\n");
    OpenWindow();
    ChooseWithKeys(1);
    QTest::mouseClick(Control<QPushButton>("btnExit"), Qt::LeftButton);
    QVERIFY(!Window()->isVisible());
    // The button only hides the window as far as this test sees; the file is read after the window
    // is destroyed as well.
    CloseWindow();

    QCOMPARE(ReadAppID(IniPath()), QStringLiteral("2"));
    QFile file(IniPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.contains("; kept"));
    QVERIFY(text.contains("Key=Value"));
    QVERIFY(text.contains("More=yes"));

    // The next start preselects the stored choice.
    OpenWindow();
    QCOMPARE(Control<QComboBox>("cbApp")->currentText(), QStringLiteral("Outlook Express"));
    QCOMPARE(VisiblePictures(), QStringList{QStringLiteral("imgWab")});
}

// Closes the window without the Exit button. There is no settings file beforehand, so the launcher
// must also create it: position 4 is stored as 5.
void KestroWindowTest::closingAnyOtherWayStoresTheChoiceToo()
{
    OpenWindow();
    ChooseWithKeys(4);
    Window()->close();
    CloseWindow();
    QCOMPARE(ReadAppID(IniPath()), QStringLiteral("5"));
}

void KestroWindowTest::dataFolderIsCreatedPrivate()
{
    // Neither "not" nor "yet" exists, so several folder levels have to be made in one go.
    const QString deeper = DataFolder() + QStringLiteral("/not/yet");
    // This replaces the value from init() and must come before the window is opened; the next
    // init() sets it back.
    qputenv("XDG_DATA_HOME", deeper.toLocal8Bit());
    OpenWindow();
    CloseWindow();

    const QString ini = deeper + QStringLiteral("/quorvel/Kestro/quorvel.ini");
    // The default is stored even though nothing was chosen.
    QCOMPARE(ReadAppID(ini), QStringLiteral("1"));
    // Just the launcher's own two levels are checked, not the parents above them.
    for (const QString& level : {deeper + "/quorvel", deeper + "/quorvel/Kestro"}) {
        struct stat st;
        QCOMPARE(stat(QFile::encodeName(level).constData(), &st), 0);
        // The mask drops the file type bits from st_mode; 0700 leaves access to the owner alone.
        QCOMPARE(st.st_mode & 0777, 0700u);
    }
}

void KestroWindowTest::unusableDataFolderFallsBackToProgramFolder()
{
    // A file where the data folder should be: the folder cannot be made.
    const QString blocked = DataFolder();
    // init() does not create the data folder, so its path is still free for a plain file.
    WriteIni(blocked, "not a folder");
    const QString programIni = ProgramFolder() + QStringLiteral("quorvel.ini");
    // Google Apps in the window then proves that this file was read, since without settings it
    // would show Microsoft Outlook.
    WriteIni(programIni, "[Kestro]\nAppID=4\n");

    OpenWindow();
    QCOMPARE(Control<QComboBox>("cbApp")->currentText(), QStringLiteral("Google Apps"));
    ChooseWithKeys(5);
    CloseWindow();
    const QString stored = ReadAppID(programIni);
    // A failing QCOMPARE returns from the test at once, so the file is removed before the
    // comparison. Left in the program folder, which all tests share, it could affect later ones.
    QFile::remove(programIni);
    QCOMPARE(stored, QStringLiteral("6"));
}

void KestroWindowTest::lookLoadsCompletely()
{
    // The style sheet parses without a single warning, and every picture is drawn.
    QStringList warnings;
    // qInstallMessageHandler takes a plain function pointer, so the lambda cannot capture
    // anything. It reaches the local list through this static pointer instead.
    static QStringList* sink = nullptr;
    sink = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type != QtDebugMsg && sink != nullptr)
                *sink << message;
        });
    const QString sheet = BlueGlass::StyleSheet();
    // The sheet is applied after the handler is installed, so that parse warnings are collected.
    qApp->setStyleSheet(sheet);
    OpenWindow();
    // Runs the pending events while the handler is still in place, to catch warnings that come
    // only with them.
    QTest::qWait(0);
    // The handler is restored and the pointer cleared before the first check, because a failing
    // check returns and `warnings` then ceases to exist.
    qInstallMessageHandler(previous);
    sink = nullptr;

    QVERIFY(!sheet.isEmpty());
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    for (const char* name : {"imgLogo", "imgOL", "imgWab", "imgPD", "imgGG", "imgACT", "imgLN"}) {
        const QPixmap picture = Control<QLabel>(name)->pixmap(Qt::ReturnByValue);
        QVERIFY2(!picture.isNull(), name);
        // Each picture has exactly the size of its label, so it is neither cut off nor surrounded
        // by a gap.
        QCOMPARE(picture.size(), Control<QLabel>(name)->size());
    }
    QVERIFY(!BlueGlass::Logo().isNull());
}
