/*
 * Implements the three KELM edit dialogs on a common base. The base builds the name label, a body
 * layout and the button row, and each subclass fills the body in its constructor. Each subclass
 * reads the record through OpenRecord in OnInitDialog. On OK it works out a value and hands it to
 * TakeValue along with the value it started from. The checks and conversions come from
 * KelmEditChecks, so these classes only move data between the widgets and the database.
 */
#include "KelmEditDlgs.h"

#include "DialogTexts.h"
#include "Globals.h"
#include "KelmParamList.h"
#include "ParamDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr UINT kReadFailedText = 10070; // "Error code: 54 ... Unable to read a Parameter ..."
constexpr UINT kOutOfRangeText = 10075; // "Error code: 57 ... Please check your Values!"
// Limits the typed text to five characters, with sign and decimal point counted.
constexpr int kValueLength = 5;

} // namespace

// m_body exists before the base constructor returns, so subclass constructors can add their
// controls to Body() right away.
CChangeParamBase::CChangeParamBase(QWidget* parent, int key, const char* caption)
    : CDialogBase(parent), m_key(key), m_name(NewControl<QLabel>(this, 1959)), m_body(new QVBoxLayout) {
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_name);
    layout->addLayout(m_body);
    layout->addLayout(NewButtonRow(this));
}

BOOL CChangeParamBase::OpenRecord() {
    // The name text id is kKelmNameBase plus the key, the same scheme NameOf uses for the
    // parameter list.
    m_name->setText(LoadQText(kKelmNameBase + static_cast<UINT>(m_key)));
    if (!g_ParamDatabase.GetNumValue(m_key, &m_record, nullptr)) {
        ShowTextMessage(kReadFailedText);
        return FALSE;
    }
    return TRUE;
}

void CChangeParamBase::TakeValue(double value, double shown) {
    // An unchanged value closes the dialog as a cancel and stores nothing.
    if (value == shown) {
        QDialog::reject();
        return;
    }
    if (!g_ParamDatabase.SetNumValue(m_key, m_record.Val_Ref, value, TRUE)) {
        ShowTextMessage(kReadFailedText);
        return;
    }
    QDialog::accept();
}

CChangeParamDlg::CChangeParamDlg(QWidget* parent, int key)
    : CChangeParamBase(parent, key, "Change Parameter"), m_value(NewControl<QLineEdit>(this, 1960)),
      m_unit(NewControl<QLabel>(this, 1961)), m_range(NewControl<QLabel>(this, 1962)) {
    setObjectName("CChangeParamDlg");
    m_value->setMaxLength(kValueLength);
    auto* row = new QHBoxLayout;
    row->addWidget(m_value);
    row->addWidget(m_unit);
    row->addWidget(m_range);
    Body()->addLayout(row);
}

// The unit is found through the factor record selected by the record's Val_Format. If any of the
// three lookups fails, the init ends with false after message 10070.
bool CChangeParamDlg::OnInitDialog() {
    if (!OpenRecord()) {
        return false;
    }
    FactorRec factors;
    factors.P_Description = m_record.Val_Format;
    std::string unit;
    if (!g_ParamDatabase.GetFactors(&factors) || !g_ParamDatabase.GetUnitText(factors.P_Unit, &unit) ||
        !g_ParamDatabase.GetValueLimits(Key(), true, &m_limits)) {
        ShowTextMessage(kReadFailedText);
        return false;
    }
    m_value->setText(QString::fromStdString(EditValueText(m_record)));
    m_unit->setText(QString::fromStdString(unit));
    m_range->setText(QString::fromStdString(RangeText(m_record, m_limits)));
    return true;
}

// Text that does not parse and values outside m_limits get the same message, and the text is
// selected for retyping. Typing back the shown number closes without storing, because it equals
// ShownValue.
void CChangeParamDlg::accept() {
    const std::optional<double> value = ParseEditValue(m_value->text().toStdString(), m_record);
    if (!value || !ValueAllowed(*value, m_limits)) {
        ShowTextMessage(kOutOfRangeText);
        m_value->setFocus();
        m_value->selectAll();
        return;
    }
    TakeValue(*value, ShownValue(m_record));
}

CChangeParamBitsDlg::CChangeParamBitsDlg(QWidget* parent, int key)
    : CChangeParamBase(parent, key, "Change Parameters") {
    setObjectName("CChangeParamBitsDlg");
    // Boxes are created in kKelmBitFlags order, which OnInitDialog and accept rely on when they
    // index m_boxes by flag position.
    for (const BitFlag& flag : kKelmBitFlags) {
        m_boxes.push_back(NewControl<QCheckBox>(this, flag.controlId));
        Body()->addWidget(m_boxes.back());
    }
}

bool CChangeParamBitsDlg::OnInitDialog() {
    if (!OpenRecord()) {
        return false;
    }
    const std::vector<bool> checked = BitsOf(WholeRecordValue());
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        m_boxes[i]->setText(LoadQText(kKelmBitFlags[i].textId));
        m_boxes[i]->setChecked(checked[i]);
    }
    return true;
}

void CChangeParamBitsDlg::accept() {
    std::vector<bool> checked;
    for (const QCheckBox* box : m_boxes) {
        checked.push_back(box->isChecked());
    }
    // For example, a record value of 5 with unchanged boxes gives 5 again and closes without
    // storing.
    TakeValue(ValueOfBits(checked), WholeRecordValue());
}

CChangeParamChoiceDlg::CChangeParamChoiceDlg(QWidget* parent, int key)
    : CChangeParamBase(parent, key, "Change Parameter"), m_highLabel(NewControl<QLabel>(this, 1967)),
      m_high(NewControl<QComboBox>(this, 1965)), m_lowLabel(NewControl<QLabel>(this, 1968)),
      m_low(NewControl<QComboBox>(this, 1966)) {
    setObjectName("CChangeParamChoiceDlg");
    auto* grid = new QGridLayout;
    grid->addWidget(m_highLabel, 0, 0);
    grid->addWidget(m_high, 0, 1);
    grid->addWidget(m_lowLabel, 1, 0);
    grid->addWidget(m_low, 1, 1);
    Body()->addLayout(grid);
}

namespace {

// A zero label id keeps the label's current text. Each item carries its entry value as item data.
// No selection sets index -1, which leaves the list without a current item.
void FillList(QLabel* label, QComboBox* list, UINT labelText, const std::vector<ChoiceEntry>& entries,
              std::optional<int> selected) {
    if (labelText != 0) {
        label->setText(LoadQText(labelText));
    }
    for (const ChoiceEntry& entry : entries) {
        list->addItem(LoadQText(entry.textId), entry.value);
    }
    list->setCurrentIndex(selected.value_or(-1));
}

} // namespace

bool CChangeParamChoiceDlg::OnInitDialog() {
    if (!OpenRecord()) {
        return false;
    }
    // m_layout is kept because accept needs it again; g_KelmVersion decides whether key 40 gets
    // its extra entry. A key without a table entry gets empty lists, so accept finds no selection
    // and the dialog stays open.
    m_layout = ChoiceLayoutOf(Key(), g_KelmVersion);
    const ChoiceSelection selection = PreselectChoice(m_layout, WholeRecordValue());
    FillList(m_highLabel, m_high, m_layout.label, m_layout.entries, selection.high);
    FillList(m_lowLabel, m_low, m_layout.lowLabel, m_layout.lowEntries, selection.low);
    // Outside nibble mode the low list is filled from the empty lowEntries and hidden.
    m_lowLabel->setVisible(m_layout.nibbleMode);
    m_low->setVisible(m_layout.nibbleMode);
    return true;
}

void CChangeParamChoiceDlg::accept() {
    // Index -1 becomes nothing, so ChosenValue returns nothing and OK neither stores nor closes.
    const auto position = [](const QComboBox* list) {
        return list->currentIndex() >= 0 ? std::optional<int>(list->currentIndex()) : std::nullopt;
    };
    if (const std::optional<WORD> value = ChosenValue(m_layout, {position(m_high), position(m_low)})) {
        TakeValue(*value, WholeRecordValue());
    }
}
