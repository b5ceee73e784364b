/*
 * Holds two settings dialogs. The address dialog edits a number of up to three digits and caps it
 * at 255 while typing. On accept it needs 1 to 255 and asks for confirmation; it stores
 * g_ControllerAddress only on Yes, writes the configuration file either way, and stays open if the
 * write fails. The hardware dialog makes its two check boxes act as one choice and stores
 * g_DeviceFamily on accept.
 */
#include "SettingsDialogs.h"

#include "ConfigFile.h"
#include "DialogTexts.h"
#include "Globals.h"
#include "UiServices.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

constexpr UINT kConfigSaveErrorText = 10049;
constexpr UINT kAcceptAddressText = 10101; // "When accepting this adress the next connection ... Accept now?"
constexpr UINT kChooseFamilyText = 10107;  // "Please select on hardware platform for this session!"
constexpr int kAddressId = 1922;
constexpr int kAddressDigits = 3;
constexpr int kMaximumAddress = 255;
constexpr int kFamilyTextId = 1956;
constexpr int kMorBoxId = 1958;
constexpr int kKelmBoxId = 1959;

} // namespace

CAddressDlg::CAddressDlg(QWidget* parent)
    : CDialogBase(parent), m_address(NewControl<QLineEdit>(this, kAddressId)) {
    setObjectName("CAddressDlg");
    setWindowTitle("MOR Adress");
    m_address->setMaxLength(kAddressDigits);
    // Only digits pass, so with the length limit the text is either empty or 0 to 999.
    m_address->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), m_address));
    connect(m_address, &QLineEdit::textChanged, this, &CAddressDlg::OnChangeAddress);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_address);
    layout->addLayout(NewButtonRow(this));
}

bool CAddressDlg::OnInitDialog() {
    m_address->setText(QString::number(g_ControllerAddress));
    return true;
}

void CAddressDlg::OnChangeAddress(const QString& text) {
    // Typing 300 beeps and shows 255; an empty text reads as 0 and is left for accept to refuse.
    if (text.toInt() > kMaximumAddress) {
        Ui().Beep();
        m_address->setText(QString::number(kMaximumAddress));
    }
}

void CAddressDlg::accept() {
    const int address = m_address->text().toInt();
    // 0 or an empty text beeps, shows 255 and keeps the dialog open for another try.
    if (address < 1 || address > kMaximumAddress) {
        Ui().Beep();
        m_address->setText(QString::number(kMaximumAddress));
        m_address->setFocus();
        return;
    }
    // A No keeps the old address, yet the configuration is still written and the dialog closes.
    if (Ui().MessageBox(LoadQText(kAcceptAddressText).toStdString(), MsgButtons::YesNo, MsgIcon::Question) ==
        MsgAnswer::Yes) {
        g_ControllerAddress = static_cast<BYTE>(address);
    }
    // A failed write shows the error and keeps the dialog open; an address confirmed with Yes is
    // already set.
    if (!WriteConfigFile()) {
        ShowTextMessage(kConfigSaveErrorText);
        return;
    }
    QDialog::accept();
}

CHardwareSelectDlg::CHardwareSelectDlg(QWidget* parent)
    : CDialogBase(parent), m_mor(NewControl<QCheckBox>(this, kMorBoxId)),
      m_kelm(NewControl<QCheckBox>(this, kKelmBoxId)) {
    setObjectName("CHardwareSelectDlg");
    setWindowTitle("Dialog");
    auto* prompt = NewControl<QLabel>(this, kFamilyTextId);
    prompt->setText("Please select Hardware for current session:");
    m_mor->setText("MOR");
    m_kelm->setText("KELM");
    connect(m_mor, &QCheckBox::clicked, this, [this] { OnFamilyBox(m_mor); });
    connect(m_kelm, &QCheckBox::clicked, this, [this] { OnFamilyBox(m_kelm); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(m_mor);
    layout->addWidget(m_kelm);
    layout->addLayout(NewButtonRow(this, false));
}

bool CHardwareSelectDlg::OnInitDialog() {
    // Any family other than MOR shows as KELM.
    m_mor->setChecked(g_DeviceFamily == kFamilyMor);
    m_kelm->setChecked(g_DeviceFamily != kFamilyMor);
    return true;
}

void CHardwareSelectDlg::OnFamilyBox(QCheckBox* clicked) {
    // Whatever the click did, the clicked box ends checked and the other unchecked, so clicking
    // the box that is already checked keeps it checked.
    m_mor->setChecked(clicked == m_mor);
    m_kelm->setChecked(clicked == m_kelm);
}

void CHardwareSelectDlg::accept() {
    // Both boxes checked, or neither, is refused with the prompt to choose, and the dialog stays
    // open.
    if (m_mor->isChecked() == m_kelm->isChecked()) {
        ShowTextMessage(kChooseFamilyText);
        return;
    }
    g_DeviceFamily = m_mor->isChecked() ? kFamilyMor : kFamilyKelm;
    QDialog::accept();
}
