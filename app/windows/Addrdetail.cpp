#include "app/windows/Addrdetail.h"

#include "ui_Addrdetail.h"

#include "app/windows/DetailForm.h"
#include "common/misc/CxDateTime.h"
#include "common/misc/WinUtil.h"
#include "common/records/PimRecords.h"

namespace {

const TextField<CommAddrRec> kTextFields[] = {
    {"edtFirst", FieldText<&CommAddrRec::FirstName>},
    {"edtLast", FieldText<&CommAddrRec::LastName>},
    {"edtCompany", FieldText<&CommAddrRec::Company>},
    {"edtTitle", FieldText<&CommAddrRec::Title>},
    {"edtBusiTel", FieldText<&CommAddrRec::WorkPhone>},
    {"edtHomeTel", FieldText<&CommAddrRec::HomePhone>},
    {"edtMobileTel", FieldText<&CommAddrRec::MobilePhone>},
    {"edtOtherTel", FieldText<&CommAddrRec::OtherPhone>},
    {"edtEmail", FieldText<&CommAddrRec::Email>},
    {"edtFax", FieldText<&CommAddrRec::WorkFax>},
    {"edtPager", FieldText<&CommAddrRec::Pager>},
    {"edtMainTel", FieldText<&CommAddrRec::PrimaryPhone>},
    {"edtCategory", FieldText<&CommAddrRec::Category>},
    {"memBusiStreet", FieldText<&CommAddrRec::WorkStreet>},
    {"edtBusiCity", FieldText<&CommAddrRec::WorkCity>},
    {"edtBusiState", FieldText<&CommAddrRec::WorkState>},
    {"edtBusiCountry", FieldText<&CommAddrRec::WorkCountry>},
    {"edtBusiPostal", FieldText<&CommAddrRec::WorkPostal>},
    {"memHomeStreet", FieldText<&CommAddrRec::HomeStreet>},
    {"edtHomeCity", FieldText<&CommAddrRec::HomeCity>},
    {"edtHomeState", FieldText<&CommAddrRec::HomeState>},
    {"edtHomeCountry", FieldText<&CommAddrRec::HomeCountry>},
    {"edtHomePostal", FieldText<&CommAddrRec::HomePostal>},
    {"memOtherStreet", FieldText<&CommAddrRec::OtherStreet>},
    {"edtOtherCity", FieldText<&CommAddrRec::OtherCity>},
    {"edtOtherState", FieldText<&CommAddrRec::OtherState>},
    {"edtOtherCountry", FieldText<&CommAddrRec::OtherCountry>},
    {"edtOtherPostal", FieldText<&CommAddrRec::OtherPostal>},
    {"memNotes", FieldText<&CommAddrRec::Note>},
    {"edtCustom1", FieldText<&CommAddrRec::Custom1>},
    {"edtCustom2", FieldText<&CommAddrRec::Custom2>},
    {"edtCustom3", FieldText<&CommAddrRec::Custom3>},
    {"edtCustom4", FieldText<&CommAddrRec::Custom4>},
    {"edtCustom5", FieldText<&CommAddrRec::Custom5>},
    {"edtCustom6", FieldText<&CommAddrRec::Custom6>},
    {"edtCustom7", FieldText<&CommAddrRec::Custom7>},
    {"edtCustom8", FieldText<&CommAddrRec::Custom8>},
    {"edtCustom9", FieldText<&CommAddrRec::Custom9>},
    {"edtIM1", FieldText<&CommAddrRec::IM1>},
    {"edtIM2", FieldText<&CommAddrRec::IM2>},
    {"edtHomepage", FieldText<&CommAddrRec::WorkHomePage>},
};

const CheckField<CommAddrRec> kCheckFields[] = {
    {"cbPrivate", FieldSet<&CommAddrRec::Private>},
};

// The birthday as month/day/year; empty when the contact has none.
QString BirthdayText(DATE birthday)
{
    if (birthday == 0)
        return QString();
    const CxDateTime date(&birthday);
    // Outlook reports a contact without a birthday with its missing date.
    if (date.GetSysTime()->wYear >= OUTLOOK_NO_DATE_YEAR)
        return QString();
    char szText[32];
    FormatOleDate(birthday, szText, sizeof(szText));
    return RecordText(szText);
}

// What btnGo may open for the text of the Home Page field: the text itself when its scheme is
// http or https in any letter case, the text with "http://" in front when it has no scheme (a host
// name, with no colon before its first slash), and nothing (an empty text) otherwise: an empty
// field, any other scheme, a local path.
QString WebAddressToOpen(const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return QString();
    const int colon = text.indexOf(QLatin1Char(':'));
    const int slash = text.indexOf(QLatin1Char('/'));
    if (colon >= 0 && (slash < 0 || colon < slash)) {
        const QString scheme = text.left(colon);
        const bool web = scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 ||
                         scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
        return web ? text : QString();
    }
    // A host name begins with a letter or digit; "/", "~", "." or a backslash begins a local path.
    if (!text.at(0).isLetterOrNumber())
        return QString();
    return QStringLiteral("http://") + text;
}

} // namespace

TfmAddrDetail::TfmAddrDetail(QWidget* owner) : QDialog(owner), m_ui(new Ui::TfmAddrDetail)
{
    m_ui->setupUi(this);
    SetUpDetailFrame(*this, *m_ui->suiForm1, *m_ui->btnClose, 586, 433);
    m_ui->pMain->setCurrentWidget(m_ui->tGen);
    m_ui->pAddr->setCurrentWidget(m_ui->tBusiAddr);
    connect(m_ui->btnGo, &QPushButton::clicked, this, [this] { btnGoClick(); });
    FormCreate();
}

TfmAddrDetail::~TfmAddrDetail() = default;

void TfmAddrDetail::FormCreate()
{
    m_pRec = nullptr;
}

void TfmAddrDetail::SetRecord(CommAddrRec* rec)
{
    m_pRec = rec;
    UpdateData(false);
}

bool TfmAddrDetail::UpdateData(bool bSave)
{
    if (!m_pRec)
        return false;
    if (bSave)
        return true;
    FillTexts(*this, *m_pRec, kTextFields);
    FillChecks(*this, *m_pRec, kCheckFields);
    m_ui->edtBirthday->setText(BirthdayText(m_pRec->Birthday));
    return true;
}

void TfmAddrDetail::btnGoClick()
{
    const QString address = WebAddressToOpen(m_ui->edtHomepage->text());
    if (!address.isEmpty())
        RunProgram(address.toUtf8().constData());
}
