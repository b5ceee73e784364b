/*
 * Dialog for choosing whether parameters are transferred in full or only when changed, whether the
 * angle initialisation values go along, and for showing who last modified the parameters, when,
 * and at which operating hour. The constructor builds the widgets and their layout, and wires the
 * two transfer boxes to OnTransferBoxClicked, which keeps exactly one of them checked.
 * OnInitDialog then sets the texts for the current device family and loads the state from globals.
 * accept writes the choices back to the globals and to the config file.
 */
#include "TransferSettingsDlg.h"

#include "ConfigFile.h"
#include "DialogTexts.h"
#include "Globals.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include <array>

namespace {

constexpr UINT kConfigWriteFailedText = 10049;
constexpr int kSecondsPerHour = 3600;
constexpr int kSecondsPerMinute = 60;

// Texts of the group box and the three boxes by family.
struct FamilyTexts {
    UINT group;
    UINT transferAll;
    UINT onlyChanged;
    UINT includeAngles;
};
// Both families share the only-changed text 10708; for Kelm that box is disabled in OnInitDialog
// anyway.
constexpr FamilyTexts kMorTexts{10705, 10707, 10708, 10709};
constexpr FamilyTexts kKelmTexts{13430, 13431, 10708, 13432};

} // namespace

// strftime returns 0 when the text would not fit in 40 chars, which would give an empty string,
// but the fixed format needs only 21 ("HH:MM:SS   DD.MM.YYYY").
std::string FormatModificationTime(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    std::array<char, 40> text{};
    const std::size_t length = std::strftime(text.data(), text.size(), "%H:%M:%S   %d.%m.%Y", &local);
    return std::string(text.data(), length);
}

// Minutes are not zero-padded and leftover seconds are dropped: 3599 gives "0:59" and 3660 gives
// "1:1".
std::string FormatOperatingHour(unsigned long seconds) {
    return std::to_string(seconds / kSecondsPerHour) + ":" +
           std::to_string((seconds % kSecondsPerHour) / kSecondsPerMinute);
}

CTransferSettingsDlg::CTransferSettingsDlg(QWidget* parent)
    : CDialogBase(parent), m_transferAll(NewControl<QCheckBox>(this, 1732)),
      m_onlyChanged(NewControl<QCheckBox>(this, 1736)), m_includeAngles(NewControl<QCheckBox>(this, 1733)),
      m_user(NewControl<QLabel>(this, 1767)), m_time(NewControl<QLabel>(this, 1768)),
      m_hour(NewControl<QLabel>(this, 1770)) {
    setObjectName("CTransferSettingsDlg");
    setWindowTitle("Transfer settings");

    // The title is left empty here because it depends on the device family; OnInitDialog finds
    // this box by the object name "1731", so that name and this id must stay in step.
    auto* transfer = NewControl<QGroupBox>(this, 1731);
    auto* transferLayout = new QVBoxLayout(transfer);
    transferLayout->addWidget(m_transferAll);
    transferLayout->addWidget(m_onlyChanged);
    transferLayout->addWidget(m_includeAngles);

    auto* modified = NewControl<QGroupBox>(this, 1738);
    modified->setTitle("Last modified");
    auto* modifiedLayout = new QGridLayout(modified);
    // Row i of captions labels row i of values: user, time, then operating hour.
    const std::array<std::pair<int, const char*>, 3> captions{
        {{1765, "User:"}, {1766, "Time of last modification:"}, {1769, "at operation hour:"}}};
    const std::array<QLabel*, 3> values{m_user, m_time, m_hour};
    for (int row = 0; row < 3; ++row) {
        auto* caption = NewControl<QLabel>(this, captions[row].first);
        caption->setText(captions[row].second);
        modifiedLayout->addWidget(caption, row, 0);
        modifiedLayout->addWidget(values[row], row, 1);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(transfer);
    layout->addWidget(modified);
    layout->addLayout(NewButtonRow(this));

    // clicked fires only on user clicks and after the box has already toggled, so the handler sees
    // the new state.
    connect(m_onlyChanged, &QCheckBox::clicked, this,
            [this] { OnTransferBoxClicked(m_onlyChanged, m_transferAll); });
    connect(m_transferAll, &QCheckBox::clicked, this,
            [this] { OnTransferBoxClicked(m_transferAll, m_onlyChanged); });
}

bool CTransferSettingsDlg::OnInitDialog() {
    // On Kelm devices, transfer-all is forced on and only-changed cannot be chosen.
    const bool kelm = g_DeviceFamily == kFamilyKelm;
    const FamilyTexts& texts = kelm ? kKelmTexts : kMorTexts;
    findChild<QGroupBox*>("1731")->setTitle(LoadQText(texts.group));
    m_transferAll->setText(LoadQText(texts.transferAll));
    m_onlyChanged->setText(LoadQText(texts.onlyChanged));
    m_includeAngles->setText(LoadQText(texts.includeAngles));
    m_onlyChanged->setEnabled(!kelm);

    // For example, with g_TransferAll FALSE on a Kelm device, transfer-all is still checked and
    // only-changed is cleared.
    const bool transferAll = g_TransferAll || kelm;
    m_transferAll->setChecked(transferAll);
    m_onlyChanged->setChecked(!transferAll);
    m_includeAngles->setChecked(g_IncludeAngleInit != FALSE);

    // A time of 0 means no modification is recorded, so all three value labels stay empty.
    if (g_LastModifiedTime != 0) {
        m_user->setText(QString::fromStdString(g_LastModifiedBy));
        m_time->setText(QString::fromStdString(FormatModificationTime(g_LastModifiedTime)));
        m_hour->setText(
            QString::fromStdString(FormatOperatingHour(static_cast<unsigned long>(g_OperatingSeconds))));
    }
    return true;
}

// If the user unchecks the checked box, it is re-checked at once. If the user checks the unchecked
// box, the other one is cleared. So with transfer-all checked, clicking only-changed leaves
// only-changed checked and transfer-all clear.
void CTransferSettingsDlg::OnTransferBoxClicked(QCheckBox* clicked, QCheckBox* other) {
    if (!clicked->isChecked()) {
        clicked->setChecked(true);
    } else {
        other->setChecked(false);
    }
}

// Only transfer-all is stored, because only-changed is always its opposite. A failed config write
// shows a message, but the globals keep the new values and the dialog still closes.
void CTransferSettingsDlg::accept() {
    g_TransferAll = m_transferAll->isChecked() ? TRUE : FALSE;
    g_IncludeAngleInit = m_includeAngles->isChecked() ? TRUE : FALSE;
    if (!WriteConfigFile()) {
        ShowTextMessage(kConfigWriteFailedText);
    }
    QDialog::accept();
}
