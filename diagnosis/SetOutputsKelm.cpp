/*
 * Builds the KELM set-outputs window: eight boxes in two groups, each group with one level field,
 * and a frame sent on every change through the shared COutputsDialog flow. Sending reads the
 * checked box and both fields into a KelmOutputChoice and lets BuildKelmOutputCommand pick the
 * bytes and the kept output. It then queues the bytes with BuildKelmIoControl and starts the
 * transfer. The reply is checked only for a negative answer. The damping level is kept in
 * g_OutputCycle and the analog level in g_OutputDuty.
 */
#include "SetOutputsKelm.h"

#include "CommunicationClass.h"
#include "DialogTexts.h"
#include "Globals.h"
#include "Messages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr UINT kCaptionText = 13361;
// The answer is padded to 8 bytes so that reply[kReplyService] can be read even from a short or
// empty answer, whose missing bytes read as 0.
constexpr int kReplyCopy = 8;
constexpr int kReplyService = 3;
// The MOR's refusal text goes on to advise reducing the speed, which does not apply here.
constexpr char kTextOutputRefusedKelm[] = "Unable to set output!";

enum Control {
    kGroupDigital = 1011,
    kGroupAnalog = 1302,
    kDampingField = 1033,
    kDampingUpDown = 1931,
    kAnalogField = 1034,
    kAnalogUpDown = 1932,
};

// The boxes in the order of their output codes 1 to 8.
const std::vector<ControlText> kBoxes = {
    {1939, 13354}, {1014, 13355}, {1016, 13353}, {1017, 13357},
    {1936, 13356}, {1019, 13359}, {1021, 13360}, {1020, 13358},
};

// Group captions, the two level labels (both text 13352) and the two unit labels (both text
// 12507).
const std::vector<ControlText> kLabels = {
    {kGroupDigital, 13350}, {kGroupAnalog, 13351}, {1938, 13352}, {1937, 13352}, {1036, 12507}, {1035, 12507},
};

// Lays out one row: the label, the level's edit field, the up-down control and the unit label.
void AddLevelRow(QVBoxLayout* column, QWidget* parent, int labelId, CUpDownControl* level, int unitId) {
    auto* row = new QHBoxLayout;
    row->addWidget(NewControl<QLabel>(parent, labelId));
    row->addWidget(level->Buddy());
    row->addWidget(level);
    row->addWidget(NewControl<QLabel>(parent, unitId));
    column->addLayout(row);
}

} // namespace

// The boxes are placed in layout order, which is not their code order. Box 1939, code 1, sits last
// in the digital group, and boxes 1021 and 1020, codes 7 and 8, form the analog group. Only kBoxes
// gives each box its code.
CSetOutputsKelmDlg::CSetOutputsKelmDlg(QWidget* parent, HWND parentWindow, BYTE)
    : COutputsDialog(parent, parentWindow, kCaptionText) {
    setObjectName("CSetOutputsKelmDlg");
    auto* digital = NewControl<QGroupBox>(this, kGroupDigital);
    auto* digitalColumn = new QVBoxLayout(digital);
    for (const int id : {1014, 1016, 1017, 1936, 1019, 1939}) {
        digitalColumn->addWidget(NewControl<QCheckBox>(digital, id));
    }
    // Damping runs from 0 to 100 percent with preset 0. It is created before SetReady, so the
    // preset sends nothing.
    m_damping = NewLevel(digital, kDampingUpDown, kDampingField, 0, kPercent, 0);
    AddLevelRow(digitalColumn, digital, 1937, m_damping, 1035);

    auto* analog = NewControl<QGroupBox>(this, kGroupAnalog);
    auto* analogColumn = new QVBoxLayout(analog);
    analogColumn->addWidget(NewControl<QCheckBox>(analog, 1021));
    analogColumn->addWidget(NewControl<QCheckBox>(analog, 1020));
    m_analog = NewLevel(analog, kAnalogUpDown, kAnalogField, 0, kPercent, 0);
    AddLevelRow(analogColumn, analog, 1938, m_analog, 1036);
    analogColumn->addStretch();

    auto* groups = new QHBoxLayout;
    groups->addWidget(digital);
    groups->addWidget(analog);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(NewButtonRow(this, false));

    // Comes after every box of kBoxes has been created, because it looks each one up by id.
    SetOutputBoxes(kBoxes);
    AddTexts(kLabels);
    AddTexts(kBoxes);
}

bool CSetOutputsKelmDlg::OnInitDialog() {
    // In language-generation mode only the texts are set up; the link is not touched and no kept
    // output is shown.
    if (g_LanguageEditMode) {
        RegisterTexts(kLabels, kBoxes);
        ApplyTexts();
        return true;
    }
    if (!ControllerReady()) {
        return false;
    }
    // With no kept output (kNoOutput) no box gets checked.
    CheckOutput(g_OutputKind, true);
    ShowKeptLevels();
    // Called only after the kept levels are set, so restoring them does not send a command.
    SetReady();
    ApplyTexts();
    return true;
}

void CSetOutputsKelmDlg::SetGroups(OutputGroup group) {
    m_analog->EnableWithBuddy(group == OutputGroup::Analog);
    m_damping->EnableWithBuddy(group == OutputGroup::Damping);
}

// Only the field of the kept output's group is moved: damping is read from g_OutputCycle, analog
// from g_OutputDuty, and the other field keeps its position.
void CSetOutputsKelmDlg::ShowKeptLevels() {
    const OutputGroup group = KelmOutputGroup(g_OutputKind);
    if (group == OutputGroup::Analog) {
        m_analog->SetPos(g_OutputDuty);
    } else if (group == OutputGroup::Damping) {
        m_damping->SetPos(g_OutputCycle);
    }
    SetGroups(group);
}

void CSetOutputsKelmDlg::OnOutputClicked() {
    // Uses the checked box, which may differ from the kept output until the command has been sent.
    SetGroups(KelmOutputGroup(CheckedOutput()));
}

void CSetOutputsKelmDlg::OnMessage(UINT msg, WPARAM, LPARAM) {
    switch (msg) {
    case WM_OUTPUT_SEND:
        OnSendOutput();
        break;
    case WM_OUTPUT_REPLY:
        OnOutputReply();
        break;
    case WM_LINK_TERMINATED:
        EndOnLinkTerminated();
        break;
    default:
        break;
    }
}

void CSetOutputsKelmDlg::OnSendOutput() {
    // A busy link reposts WM_OUTPUT_SEND after 200 ms, and the levels are read then, so the latest
    // positions go out.
    if (RepostWhileBusy(WM_OUTPUT_SEND)) {
        return;
    }
    KelmOutputChoice choice;
    choice.checked = CheckedBoxes<kKelmOutputCount>();
    choice.analogPercent = m_analog->GetPos();
    choice.dampingPercent = m_damping->GetPos();
    // Both fields are passed whatever is checked; BuildKelmOutputCommand decides which one is
    // used.
    const KelmOutputCommand command = BuildKelmOutputCommand(choice, Kept());
    // The frame must be queued before SendOutputCommand starts the transfer.
    g_pComm->BuildKelmIoControl(command.bytes.data(), kKelmCommandSize);
    SendOutputCommand(command.kept);
}

// The answer frees the link. A refused frame changed nothing on the controller: the window shows
// again the output it runs.
void CSetOutputsKelmDlg::OnOutputReply() {
    const std::vector<BYTE> reply = g_pComm->GetReceivedData().Padded(kReplyCopy);
    RestoreWaitCursor();
    // Any other answer is taken as done; only the service-id byte is looked at.
    if (reply[kReplyService] == kNegativeAnswerId) {
        RestoreRefusedOutput(kTextOutputRefusedKelm);
    }
}

void CSetOutputsKelmDlg::OnOK() {
    // The kept output stays on; the destructor cancels the transfer when the window goes.
    EndDialog(Accepted);
}
