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

constexpr int kTransferGroupId = 1731;
constexpr int kTransferAllId = 1732;
constexpr int kIncludeInitId = 1733;
constexpr int kOnlyChangedId = 1736;
constexpr int kLastModifiedGroupId = 1738;
constexpr int kUserLabelId = 1765;
constexpr int kTimeLabelId = 1766;
constexpr int kUserTextId = 1767;
constexpr int kTimeTextId = 1768;
constexpr int kHourLabelId = 1769;
constexpr int kHourTextId = 1770;

constexpr UINT kConfigSaveErrorText = 10049;
constexpr int kSecondsPerHour = 3600;
constexpr int kSecondsPerMinute = 60;

// Texts of the transfer group by controller family.
struct FamilyTexts {
    UINT group;
    UINT transferAll;
    UINT onlyChanged;
    UINT includeInit;
};
constexpr FamilyTexts kMorTexts{10705, 10707, 10708, 10709};
constexpr FamilyTexts kKelmTexts{13430, 13431, 10708, 13432};

} // namespace

std::string FormatModificationTime(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    std::array<char, 48> text{};
    const std::size_t length = std::strftime(text.data(), text.size(), "%H:%M:%S   %d.%m.%Y", &local);
    return std::string(text.data(), length);
}

std::string FormatOperatingHour(unsigned long seconds) {
    return std::to_string(seconds / kSecondsPerHour) + ":" +
           std::to_string(seconds % kSecondsPerHour / kSecondsPerMinute);
}

CTransferSettingsDlg::CTransferSettingsDlg(QWidget* parent)
    : CDialogBase(parent), m_transferAllBox(NewControl<QCheckBox>(this, kTransferAllId)),
      m_onlyChangedBox(NewControl<QCheckBox>(this, kOnlyChangedId)),
      m_includeInitBox(NewControl<QCheckBox>(this, kIncludeInitId)),
      m_userText(NewControl<QLabel>(this, kUserTextId)), m_timeText(NewControl<QLabel>(this, kTimeTextId)),
      m_hourText(NewControl<QLabel>(this, kHourTextId)) {
    setObjectName("CTransferSettingsDlg");
    setWindowTitle("Transfer settings");

    auto* transferGroup = NewControl<QGroupBox>(this, kTransferGroupId);
    auto* transferLayout = new QVBoxLayout(transferGroup);
    transferLayout->addWidget(m_transferAllBox);
    transferLayout->addWidget(m_onlyChangedBox);
    transferLayout->addWidget(m_includeInitBox);

    auto* modifiedGroup = NewControl<QGroupBox>(this, kLastModifiedGroupId);
    modifiedGroup->setTitle("Last modified");
    auto* modifiedLayout = new QGridLayout(modifiedGroup);
    const std::array<std::pair<int, const char*>, 3> labels{{{kUserLabelId, "User:"},
                                                             {kTimeLabelId, "Time of last modification:"},
                                                             {kHourLabelId, "at operation hour:"}}};
    const std::array<QLabel*, 3> values{m_userText, m_timeText, m_hourText};
    for (int row = 0; row < static_cast<int>(labels.size()); ++row) {
        auto* label = NewControl<QLabel>(modifiedGroup, labels[row].first);
        label->setText(labels[row].second);
        modifiedLayout->addWidget(label, row, 0);
        modifiedLayout->addWidget(values[row], row, 1);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(transferGroup);
    layout->addWidget(modifiedGroup);
    layout->addLayout(NewButtonRow(this));

    connect(m_onlyChangedBox, &QCheckBox::clicked, this, &CTransferSettingsDlg::OnOnlyChangedClicked);
    connect(m_transferAllBox, &QCheckBox::clicked, this, &CTransferSettingsDlg::OnTransferAllClicked);
}

bool CTransferSettingsDlg::OnInitDialog() {
    const bool kelm = g_DeviceFamily == kFamilyKelm;
    const FamilyTexts& texts = kelm ? kKelmTexts : kMorTexts;
    findChild<QGroupBox*>(QString::number(kTransferGroupId))->setTitle(LoadQText(texts.group));
    m_transferAllBox->setText(LoadQText(texts.transferAll));
    m_onlyChangedBox->setText(LoadQText(texts.onlyChanged));
    m_includeInitBox->setText(LoadQText(texts.includeInit));
    m_onlyChangedBox->setEnabled(!kelm);

    if (g_TransferAll || kelm) {
        m_transferAll = TRUE;
    } else {
        m_onlyChanged = TRUE;
    }
    m_includeInitValues = g_IncludeAngleInit != 0;
    if (g_LastModifiedTime != 0) {
        m_user = g_LastModifiedBy;
        m_time = FormatModificationTime(g_LastModifiedTime);
        m_operatingHour = FormatOperatingHour(static_cast<unsigned long>(g_OperatingSeconds.load()));
    }
    UpdateData(FALSE);
    return true;
}

void CTransferSettingsDlg::UpdateData(BOOL fromControls) {
    if (fromControls) {
        m_transferAll = m_transferAllBox->isChecked();
        m_onlyChanged = m_onlyChangedBox->isChecked();
        m_includeInitValues = m_includeInitBox->isChecked();
        return;
    }
    m_transferAllBox->setChecked(m_transferAll);
    m_onlyChangedBox->setChecked(m_onlyChanged);
    m_includeInitBox->setChecked(m_includeInitValues);
    m_userText->setText(QString::fromStdString(m_user));
    m_timeText->setText(QString::fromStdString(m_time));
    m_hourText->setText(QString::fromStdString(m_operatingHour));
}

void CTransferSettingsDlg::OnOnlyChangedClicked() {
    UpdateData(TRUE);
    if (!m_onlyChanged) {
        m_onlyChanged = TRUE;
    } else {
        m_transferAll = FALSE;
    }
    UpdateData(FALSE);
}

void CTransferSettingsDlg::OnTransferAllClicked() {
    UpdateData(TRUE);
    if (!m_transferAll) {
        m_transferAll = TRUE;
    } else {
        m_onlyChanged = FALSE;
    }
    UpdateData(FALSE);
}

void CTransferSettingsDlg::accept() {
    UpdateData(TRUE);
    g_TransferAll = m_transferAll != 0;
    g_IncludeAngleInit = m_includeInitValues != 0;
    if (!WriteConfigFile()) {
        ShowTextMessage(kConfigSaveErrorText);
    }
    QDialog::accept();
}
