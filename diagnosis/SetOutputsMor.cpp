/*
 * Builds the MOR set-outputs window: ten output boxes, cycle and duty fields for the digital
 * outputs, a level field for the analog ones, and a pressure readout. Two kinds of request share
 * the link and both end in WM_OUTPUT_REPLY: the command sent on each change, and the state query
 * of the kept output. m_waitingForReply records which of them is out, so a
 * WM_SERVICE_NOT_SUPPORTED refusal goes to the right handler; a refusal while it is Nothing is
 * taken as the refused current-values poll. The state-query timer is armed after each reply or
 * refusal, and disarmed when a box is clicked or a command is about to be sent.
 */
#include "SetOutputsMor.h"

#include "CommunicationClass.h"
#include "CurrentValuePayloads.h"
#include "DelayClock.h"
#include "DialogTexts.h"
#include "Globals.h"
#include "Messages.h"
#include "TextServer.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <utility>

namespace {

using std::chrono::milliseconds;

constexpr UINT kCaptionText = 10645;
constexpr UINT kTextQueryFailed = 10013;
constexpr UINT kTextReceiveFailed = 10042;

constexpr milliseconds kPollPeriod{100};
constexpr milliseconds kStateQueryDelay{3000};

// Cycle field range in ms. The cycle goes out in steps of kCycleUnit, so the kept cycle byte is ms
// / 10: the 1000 ms preset is byte 100, and the 2500 ms maximum is 250, still within a byte.
constexpr int kCycleMin = 20;
constexpr int kCycleMax = 2500;
constexpr int kCyclePreset = 1000;
constexpr CUpDownControl::Steps kCycleSteps{10, 50, 2000};
// Duty and level presets in percent, used until OnInitDialog restores a kept output's values.
constexpr int kDutyPreset = 100;
constexpr int kLevelPreset = 0;

enum Control {
    kGroupDigital = 1011,
    kGroupAnalog = 1302,
    kCycleField = 1026,
    kCycleUpDown = 1028,
    kDutyField = 1027,
    kDutyUpDown = 1030,
    kLevelField = 1033,
    kLevelUpDown = 1931,
    kPressure1 = 1051,
    kPressure2 = 1079,
    kPressure2Label = 1037,
    kPressure2Unit = 1053,
    kPressureSwitch2 = 1067,
};

// The boxes in the order of their output kinds 1 to 10.
const std::vector<ControlText> kBoxes = {
    {1014, 10650}, {1015, 10651}, {1016, 10653}, {1017, 10652}, {1018, 10654},
    {1019, 10655}, {1020, 10658}, {1021, 10659}, {1022, 10660}, {1023, 10656},
};

const std::vector<ControlText> kLabels = {
    {1024, 10661},          {1025, 10662},         {1029, 12501}, {1031, 12507},
    {kGroupDigital, 10646}, {kGroupAnalog, 10647}, {1927, 10383},
};

// Texts that are set but not edited in place.
const std::vector<ControlText> kOtherTexts = {
    {1032, 10662}, {1036, 10675}, {1052, 12511}, {kPressure2Label, 10687}, {kPressureSwitch2, 10692},
};

constexpr char kPercentUnit[] = "%";
constexpr char kBarUnit[] = "bar";

// Creates a label with the given literal text, empty when none is passed.
QLabel* NewText(QWidget* parent, int id, const char* text = "") {
    auto* label = NewControl<QLabel>(parent, id);
    label->setText(text);
    return label;
}

void AddLevelRow(QGridLayout* grid, int row, QLabel* label, CUpDownControl* level, QLabel* unit) {
    grid->addWidget(label, row, 0);
    grid->addWidget(level->Buddy(), row, 1);
    grid->addWidget(level, row, 2);
    grid->addWidget(unit, row, 3);
}

} // namespace

// Kinds 1 to 6 and 10 (ids 1014 to 1019 and 1023) go in the digital group, and kinds 7 to 9 (ids
// 1020 to 1022) in the analog group. kBoxes gives each box its kind.
CSetOutputsMorDlg::CSetOutputsMorDlg(QWidget* parent, HWND parentWindow, BYTE)
    : COutputsDialog(parent, parentWindow, kCaptionText) {
    setObjectName("CSetOutputsMorDlg");
    auto* digital = NewControl<QGroupBox>(this, kGroupDigital);
    auto* digitalColumn = new QVBoxLayout(digital);
    for (const int id : {1014, 1015, 1016, 1017, 1018, 1019, 1023}) {
        digitalColumn->addWidget(NewControl<QCheckBox>(digital, id));
    }
    auto* timing = new QGridLayout;
    m_cycle = NewLevel(digital, kCycleUpDown, kCycleField, kCycleMin, kCycleMax, kCyclePreset);
    m_cycle->SetSteps(kCycleSteps);
    m_duty = NewLevel(digital, kDutyUpDown, kDutyField, 0, kPercent, kDutyPreset);
    AddLevelRow(timing, 0, NewText(digital, 1024), m_cycle, NewText(digital, 1029));
    AddLevelRow(timing, 1, NewText(digital, 1025), m_duty, NewText(digital, 1031));
    digitalColumn->addLayout(timing);

    auto* analog = NewControl<QGroupBox>(this, kGroupAnalog);
    auto* analogColumn = new QVBoxLayout(analog);
    analogColumn->addWidget(NewControl<QCheckBox>(analog, 1020));
    analogColumn->addWidget(NewControl<QCheckBox>(analog, 1021));
    analogColumn->addWidget(NewText(analog, 1927));
    analogColumn->addWidget(NewControl<QCheckBox>(analog, 1022));
    auto* levelRow = new QGridLayout;
    m_level = NewLevel(analog, kLevelUpDown, kLevelField, 0, kPercent, kLevelPreset);
    // Label 1035 is in no text list, so it keeps the literal percent sign passed here.
    AddLevelRow(levelRow, 0, NewText(analog, 1032), m_level, NewText(analog, 1035, kPercentUnit));
    analogColumn->addLayout(levelRow);
    analogColumn->addStretch();

    auto* readouts = new QGridLayout;
    // The second pressure's unit gets its text here because it is in no text list, unlike the
    // first pressure's unit 1052, which is in kOtherTexts.
    AddValueRows(this, readouts, {{1036, kPressure1, 1052}, {kPressure2Label, kPressure2, kPressure2Unit}});
    Ctl<QLabel>(kPressure2Unit)->setText(kBarUnit);
    // The pressure-switch button spans three columns in a new bottom row.
    readouts->addWidget(NewStateButton(this, kPressureSwitch2), readouts->rowCount(), 0, 1, 3);

    auto* groups = new QHBoxLayout;
    groups->addWidget(digital);
    groups->addWidget(analog);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(readouts);
    layout->addLayout(NewButtonRow(this, false));

    SetOutputBoxes(kBoxes);
    AddTexts(kLabels);
    AddTexts(kBoxes);
    AddTexts(kOtherTexts);
    // The poll timer repeats; the state-query timer fires once per arming.
    m_stateQueryTimer.setSingleShot(true);
    connect(&m_pollTimer, &QTimer::timeout, this, [this] { PostToSelf(WM_CYCLIC_REQUEST); });
    connect(&m_stateQueryTimer, &QTimer::timeout, this, [this] {
        // The flag is cleared before posting, so ArmStateQuery can start the timer again from the
        // reply to this query.
        m_stateQueryArmed = false;
        PostToSelf(WM_OUTPUT_STATE_QUERY);
    });
}

bool CSetOutputsMorDlg::OnInitDialog() {
    if (g_LanguageEditMode) {
        RegisterTexts(kLabels, kBoxes);
        ApplyTexts();
        return true;
    }
    if (!ControllerReady()) {
        return false;
    }
    // With nothing kept, every level field is disabled and no state query is made.
    if (g_OutputKind == kNoOutput) {
        SetGroups(OutputGroup::None);
    } else {
        // Turns the stored cycle byte back into ms, e.g. 100 becomes 1000.
        m_cycle->SetPos(g_OutputCycle * kCycleUnit);
        m_duty->SetPos(g_OutputDuty);
        CheckOutput(g_OutputKind, true);
        SetGroups(MorOutputGroup(g_OutputKind));
        if (IsMorAnalogKind(g_OutputKind)) {
            // For an analog kind, g_OutputDuty holds the level; the duty field above gets the same
            // value.
            m_level->SetPos(g_OutputDuty);
        }
        // The kept output's state is queried right away, not after the timer's delay.
        PostToSelf(WM_OUTPUT_STATE_QUERY);
    }
    // SetReady comes after every SetPos above, so none of them posts a command.
    SetReady();
    StartTimer(m_pollTimer, kPollPeriod);
    ApplyTexts();
    return true;
}

void CSetOutputsMorDlg::SetGroups(OutputGroup group) {
    m_cycle->EnableWithBuddy(group == OutputGroup::Timing);
    m_duty->EnableWithBuddy(group == OutputGroup::Timing);
    m_level->EnableWithBuddy(group == OutputGroup::Analog);
}

void CSetOutputsMorDlg::ShowKeptLevels() {
    // The groups follow the checked box, which ShowControllerOutput has just set to the kept
    // output.
    SetGroups(MorOutputGroup(CheckedOutput()));
    // With nothing kept, the fields keep whatever the user left in them.
    if (g_OutputKind == kNoOutput) {
        return;
    }
    if (IsMorAnalogKind(g_OutputKind)) {
        m_level->SetPos(g_OutputDuty);
    } else {
        m_cycle->SetPos(g_OutputCycle * kCycleUnit);
        m_duty->SetPos(g_OutputDuty);
    }
}

void CSetOutputsMorDlg::OnOutputClicked() {
    // The state query is stopped first; the reply to the coming command arms it again.
    DisarmStateQuery();
    SetGroups(MorOutputGroup(CheckedOutput()));
}

void CSetOutputsMorDlg::DisarmStateQuery() {
    // Only an armed timer is stopped, so the flag and the timer stay in step.
    if (m_stateQueryArmed) {
        m_stateQueryTimer.stop();
        m_stateQueryArmed = false;
    }
}

void CSetOutputsMorDlg::OnMessage(UINT msg, WPARAM, LPARAM) {
    switch (msg) {
    case WM_OUTPUT_SEND:
        OnSendOutput();
        break;
    case WM_OUTPUT_REPLY:
        OnOutputReply();
        break;
    case WM_OUTPUT_STATE_QUERY:
        OnQueryOutputState();
        break;
    case WM_CYCLIC_REQUEST:
        // Each poll tick asks for the current values; their answer comes back as
        // WM_REPLY_RECEIVED.
        RequestMorCurrentValues(Handle());
        break;
    case WM_REPLY_RECEIVED:
        OnCurrentValuesReceived();
        break;
    case WM_LINK_TERMINATED:
        OnLinkTerminated();
        break;
    case WM_SERVICE_NOT_SUPPORTED:
        OnRequestRefused();
        break;
    default:
        break;
    }
}

// The link is freed. A refused command changed nothing on the controller: the window shows again
// the output it runs. A refused poll of the current values clears the pressures; the polling goes on.
void CSetOutputsMorDlg::OnRequestRefused() {
    TakeRefusedAnswer();
    // Reads and clears the awaiting state in one step, so the next request starts from Nothing.
    const Awaiting refused = std::exchange(m_waitingForReply, Awaiting::Nothing);
    // Commands and state queries set m_waitingForReply when their transfer starts, so Nothing
    // means the refused request was the current-values poll.
    if (refused == Awaiting::Nothing) {
        for (const int id : {kPressure1, kPressure2}) {
            Ctl<QLabel>(id)->clear();
        }
        ShowRefusalOnce(kTextReceiveFailed);
        return;
    }
    RestoreWaitCursor();
    // Disarming and then arming restarts the full 3 s delay from this refusal. If the restore
    // leaves no kept output, nothing is armed.
    DisarmStateQuery();
    if (refused == Awaiting::StateQuery) {
        OnStateQueryRefused();
    } else {
        // Puts back what the controller ran before the refused command, with the shared MOR
        // refusal text.
        RestoreRefusedOutput(g_pTextServer->LoadText(kTextOutputRefused));
    }
    ArmStateQuery();
}

// The output's state is unknown, not off: the state the controller last confirmed stays shown and
// kept, and the query goes on. A run of refused queries is said once.
void CSetOutputsMorDlg::OnStateQueryRefused() {
    // Only the first refusal of a run shows a message; OnOutputReply resets the flag after any
    // reply.
    if (!std::exchange(m_stateRefusalShown, true)) {
        ShowTextMessage(kTextQueryFailed);
    }
}

// A command waits for the idle link; the output that is switched on is kept.
void CSetOutputsMorDlg::OnSendOutput() {
    // Stops the state-query timer while the command waits for an idle link.
    DisarmStateQuery();
    if (RepostWhileBusy(WM_OUTPUT_SEND)) {
        return;
    }
    MorOutputChoice choice;
    choice.checked = CheckedBoxes<kMorOutputCount>();
    choice.cycleMs = m_cycle->GetPos();
    choice.dutyPercent = m_duty->GetPos();
    // All three fields are read; BuildMorOutputCommand decides from the checked kind which of them
    // go into the command.
    choice.levelPercent = m_level->GetPos();
    const MorOutputCommand command = BuildMorOutputCommand(choice, Kept());
    g_pComm->BuildIoControl(command.bytes.data(), kMorCommandSize);
    // Only a started transfer marks the command as awaited. If the transfer failed to start,
    // m_waitingForReply stays as it was.
    if (SendOutputCommand(command.kept)) {
        m_waitingForReply = Awaiting::Command;
    }
}

// A reply that the kept output is off means the controller refused or dropped it. A change of the
// user's that waits to be sent keeps its boxes; the command carries it.
void CSetOutputsMorDlg::OnOutputReply() {
    // Padded to 4 bytes so that a short answer decodes with zeros instead of reading past the
    // data.
    const std::vector<BYTE> bytes = g_pComm->GetReceivedData().Padded(kMorReplySize);
    const MorOutputReply reply = DecodeMorOutputReply(bytes.data());
    // An answer whose kind is not a MOR output leaves the boxes and the kept output alone; the
    // rest of the handler still runs.
    if (IsMorOutputKind(reply.kind)) {
        if (!ChangeWaiting()) {
            CheckOutput(reply.kind, reply.on);
        }
        // Example: kind 3 is kept and the reply says kind 3 is off. g_OutputKind becomes
        // kNoOutput, the refusal text shows, and ArmStateQuery below arms nothing.
        if (!reply.on && g_OutputKind != kNoOutput) {
            g_OutputKind = kNoOutput;
            ShowTextMessage(kTextOutputRefused);
        }
    }
    RestoreWaitCursor();
    // A command or a state query is done once any reply arrives here.
    m_waitingForReply = Awaiting::Nothing;
    // A reply ends any run of refused state queries, so the next refusal is shown again.
    m_stateRefusalShown = false;
    ArmStateQuery();
}

// The output kept on is asked for its state after a while.
void CSetOutputsMorDlg::ArmStateQuery() {
    // Arms only while an output is kept and never twice, so at most one query is pending.
    if (g_OutputKind != kNoOutput && !m_stateQueryArmed) {
        StartTimer(m_stateQueryTimer, kStateQueryDelay);
        m_stateQueryArmed = true;
    }
}

void CSetOutputsMorDlg::OnQueryOutputState() {
    // The query is dropped, not reposted, while a reply is awaited or nothing is kept; the next
    // reply or refusal arms the timer again.
    if (m_waitingForReply != Awaiting::Nothing || g_OutputKind == kNoOutput || g_LanguageEditMode) {
        return;
    }
    if (RepostWhileBusy(WM_OUTPUT_STATE_QUERY)) {
        return;
    }
    // The wait cursor is shown before the transfer. It is taken back here on failure, otherwise by
    // the reply or refusal handler.
    ShowWaitCursor();
    const auto query = MorOutputStateQuery(g_OutputKind);
    // The query replaces whatever was queued, and its reply arrives through WM_OUTPUT_REPLY like a
    // command's.
    g_pComm->BuildIoControl(query.data(), kMorCommandSize);
    if (g_pComm->StartTransfer(Handle(), WM_OUTPUT_REPLY)) {
        m_waitingForReply = Awaiting::StateQuery;
    } else {
        RestoreWaitCursor();
        ShowTextMessage(kTextQueryFailed);
        update();
    }
}

void CSetOutputsMorDlg::OnCurrentValuesReceived() {
    // Padded so that decoding reads kMorCurrentValuesSize bytes even from a short answer.
    const std::vector<BYTE> answer = g_pComm->GetReceivedData().Padded(kMorCurrentValuesSize);
    const MorCurrentValues values = DecodeMorCurrentValues(answer.data());
    Ctl<QLabel>(kPressure1)->setText(QString::fromStdString(TwoDecimals(values.pressure1)));
    Ctl<QRadioButton>(kPressureSwitch2)->setChecked(MorPressureSwitch2(answer.data()));
    Ctl<QLabel>(kPressure2)->setText(QString::fromStdString(TwoDecimals(values.pressure2)));
    // The second pressure's value, label and unit show only when pressure2Fitted is set.
    ShowControls({kPressure2, kPressure2Label, kPressure2Unit}, values.pressure2Fitted);
}

void CSetOutputsMorDlg::OnLinkTerminated() {
    // Polling stops first, so no further WM_CYCLIC_REQUEST starts a request after the link has
    // terminated.
    m_pollTimer.stop();
    m_waitingForReply = Awaiting::Nothing;
    EndOnLinkTerminated();
}

// The output stays on; the transfer is cancelled when the window goes.
void CSetOutputsMorDlg::OnOK() {
    m_pollTimer.stop();
    // Both timers stop, so neither posts a request once the window has ended.
    m_stateQueryTimer.stop();
    EndDialog(Accepted);
}
