/*
 * Polls a MOR controller for its current values and shows them in a dialog. The constructor builds
 * a grid of value rows and two groups of read-only switch states, split into inputs and outputs at
 * kInputCount. OnInitDialog first makes sure parameter block 1 is in the parameter database,
 * reading it through m_transfer if needed. The steering-sensor bit from that block decides whether
 * the steering rows stay enabled, and then polling starts. Each poll tick posts WM_CYCLIC_REQUEST,
 * and OnMessage sends the request. A WM_REPLY_RECEIVED answer is decoded into the labels, and a
 * refused answer clears them.
 */
#include "CurrentValuesMor.h"

#include "CommunicationClass.h"
#include "CurrentValuePayloads.h"
#include "DelayClock.h"
#include "DialogTexts.h"
#include "Globals.h"
#include "Messages.h"
#include "ParamDatabase.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

using std::chrono::milliseconds;

constexpr UINT kCaptionText = 10667;
constexpr UINT kIndicatorText = 10696;
constexpr UINT kTextParameterUnreadable = 10070;
constexpr UINT kTextReceiveFailed = 10042;

// Each tick of the poll timer sends one request, so the answer is asked for at most ten times a
// second.
constexpr milliseconds kPollPeriod{100};
constexpr milliseconds kBlinkPeriod{1000};

// The parameter block is read before polling, and kSteeringSensorKey is looked up in it. If
// kSteeringSensorBit is clear in that value, there is no steering sensor. For example, 0x85 has
// the bit set and keeps the steering rows, while 0x05 disables them.
constexpr WORD kParameterBlock = 1;
constexpr int kSteeringSensorKey = 1000;
constexpr int kSteeringSensorBit = 0x80;

enum Control {
    kGroupValues = 1286,
    kGroupInputs = 1062,
    kGroupError = 1073,
    kGroupOutputs = 1070,
    kBending = 1047,
    kSteering = 1049,
    kDifference = 1074,
    kPressure1 = 1051,
    kPressure2 = 1079,
    kPressure2Label = 1069,
    kPressure2Unit = 1068,
    kSpeed = 1053,
    kSpeedMph = 1054,
    kCounter = 1057,
    kBattery = 1059,
    kThrottle = 1061,
    kDamping = 1077,
    kErrorText = 1926,
};

// Each row is a label, a value and a unit. The speed row carries a second value and unit for the
// mph figure.
const std::vector<ValueRow> kRows = {
    {1033, kBending, 1048},
    {1034, kSteering, 1050},
    {1072, kDifference, 1075},
    {1035, kPressure1, 1052},
    {kPressure2Label, kPressure2, kPressure2Unit},
    {1036, kSpeed, 1055, kSpeedMph, 1056},
    {1037, kCounter, 1058},
    {1038, kBattery, 1060},
    {1039, kThrottle, 1071},
    {1076, kDamping, 1078},
};

// The labels a click edits in language-generation mode.
const std::vector<ControlText> kLabels = {
    {kGroupValues, 10668}, {kGroupInputs, 10669},
    {kGroupError, 10670},  {kGroupOutputs, 10671},
    {1033, 10672},         {1034, 10673},
    {1072, 10674},         {1035, 10675},
    {1069, 10687},         {1036, 10676},
    {1037, 10677},         {1038, 10678},
    {1039, 10679},         {1076, 10680},
    {1048, 12506},         {1050, 12506},
    {1075, 12506},         {1052, 12511},
    {1068, 12511},         {1055, 12504},
    {1056, 10686},         {1058, 12512},
    {1060, 12505},         {1071, 12507},
    {1078, 12507},         {kErrorText, kIndicatorText},
};

// In the bit order of the answer's switch bytes; the first five are inputs.
const std::vector<ControlText> kSwitches = {
    {1040, 10691}, {1041, 10692}, {1042, 10693}, {1043, 10694}, {1044, 10695}, {1045, 10700},
    {1046, 10701}, {1063, 10697}, {1064, 10698}, {1065, 10699}, {1066, 10702}, {1067, 10703},
};
// Entries 0 to 4 of kSwitches go into the inputs group, and the remaining entries go into the
// outputs group.
constexpr std::size_t kInputCount = 5;

// Collects the switch ids so that a refused answer can clear every switch state.
std::vector<int> SwitchIds() {
    std::vector<int> ids;
    for (const ControlText& state : kSwitches) {
        ids.push_back(state.id);
    }
    return ids;
}

// The steering-angle and angle-difference rows, with their labels and units, are disabled together
// when no steering sensor is fitted.
const std::vector<int> kSteeringControls = {1072, kDifference, 1075, 1034, kSteering, 1050};

// Adds the switches from first up to but not including last, so the ranges (0, 5) and (5, size)
// split the list without overlap.
QGroupBox* NewSwitchGroup(QWidget* parent, int id, std::size_t first, std::size_t last) {
    auto* group = NewControl<QGroupBox>(parent, id);
    auto* layout = new QVBoxLayout(group);
    for (std::size_t i = first; i < last; ++i) {
        layout->addWidget(NewStateButton(group, kSwitches[i].id));
    }
    return group;
}

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

CCurrentValuesMorDlg::CCurrentValuesMorDlg(QWidget* parent, HWND parentWindow)
    : CCurrentValuesBase(parent, parentWindow, kCaptionText) {
    setObjectName("CCurrentValuesMorDlg");
    m_transfer.SetOwner(Handle());
    auto* values = NewControl<QGroupBox>(this, kGroupValues);
    auto* grid = new QGridLayout(values);
    AddValueRows(values, grid, kRows);

    auto* switches = new QVBoxLayout;
    switches->addWidget(NewSwitchGroup(this, kGroupInputs, 0, kInputCount));
    switches->addWidget(NewSwitchGroup(this, kGroupOutputs, kInputCount, kSwitches.size()));

    auto* top = new QHBoxLayout;
    top->addWidget(values, 1);
    top->addLayout(switches);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(NewErrorGroup());
    layout->addLayout(NewButtonRow(this, false));

    AddTexts(kLabels);
    AddTexts(kSwitches);
    // The timer only posts a message, so every request goes through OnMessage on the dialog's own
    // message path.
    connect(&m_pollTimer, &QTimer::timeout, this, [this] { PostToSelf(WM_CYCLIC_REQUEST); });
    connect(&m_blinkTimer, &QTimer::timeout, this, &CCurrentValuesMorDlg::OnBlink);
}

void CCurrentValuesMorDlg::ApplyTexts() {
    CCurrentValuesBase::ApplyTexts();
    // The base texts are applied first, then the error label gets the indicator text with "!"
    // appended.
    Ctl<QLabel>(kErrorText)->setText(LoadQText(kIndicatorText) + "!");
}

// In language-edit mode the dialog only registers its texts. It then returns before any link
// traffic or timers start.
bool CCurrentValuesMorDlg::OnInitDialog() {
    ApplyTexts();
    HideIndicator();
    if (g_LanguageEditMode) {
        RegisterTexts(kLabels, kSwitches);
        return true;
    }
    // A refusal from the controller shows its message, and the dialog reports failure without
    // polling.
    if (const std::optional<UINT> refusal = ControllerRefusal()) {
        ShowTextMessage(*refusal);
        return false;
    }
    // When the parameters are already read, only the controls are adjusted here and polling starts
    // directly. Otherwise OnParameterBlockReceived starts polling after the read.
    if (g_ParamDatabase.AreParametersRead()) {
        ApplySteeringSensorSetting(true);
        StartPolling();
    } else {
        // The received bytes are ignored, because the steering setting is taken from the parameter
        // database and only the result is passed on.
        m_transfer.ReadBlock(kParameterBlock, [this](TransferResult result, const std::vector<BYTE>&) {
            OnParameterBlockReceived(result);
        });
    }
    // The blink timer starts whether or not polling has started yet.
    StartTimer(m_blinkTimer, kBlinkPeriod);
    return true;
}

// When the value cannot be read, the message shows and the method returns early. In that case
// polling is not started even when configOnly is false. m_steeringSensorFitted starts true, and
// this is the only place that clears it.
void CCurrentValuesMorDlg::ApplySteeringSensorSetting(bool configOnly) {
    NumValueRec value;
    if (!g_ParamDatabase.GetNumValue(kSteeringSensorKey, &value, nullptr)) {
        ShowTextMessage(kTextParameterUnreadable);
        return;
    }
    if ((static_cast<int>(value.Val_Data) & kSteeringSensorBit) == 0) {
        m_steeringSensorFitted = false;
        EnableControls(kSteeringControls, false);
    }
    if (!configOnly) {
        StartPolling();
    }
}

// The immediate post sends the first request at once instead of after the first 100 ms tick.
void CCurrentValuesMorDlg::StartPolling() {
    StartTimer(m_pollTimer, kPollPeriod);
    PostToSelf(WM_CYCLIC_REQUEST);
}

void CCurrentValuesMorDlg::OnMessage(UINT msg, WPARAM, LPARAM) {
    switch (msg) {
    case WM_CYCLIC_REQUEST:
        RequestMorCurrentValues(Handle());
        break;
    case WM_REPLY_RECEIVED:
        OnCurrentValuesReceived();
        break;
    case WM_SERVICE_NOT_SUPPORTED:
        OnRequestRefused();
        break;
    default:
        // Any other message goes to the base link handling.
        OnLinkMessage(msg);
        break;
    }
}

// The link is freed. A refused poll clears the values, the switch states and the error indicator,
// so that none looks live, and the polling goes on.
void CCurrentValuesMorDlg::OnRequestRefused() {
    TakeRefusedAnswer();
    ClearShownValues(kRows, SwitchIds());
    ShowRefusalOnce(kTextReceiveFailed);
}

// A refused read leaves polling off; an answer that could not be taken is an unreadable
// parameter, and the polling starts with the set as it was.
void CCurrentValuesMorDlg::OnParameterBlockReceived(TransferResult result) {
    if (result != TransferResult::Done) {
        ShowTextMessage(kTextParameterUnreadable);
        if (result == TransferResult::Refused || result == TransferResult::NotStarted) {
            return;
        }
    }
    ApplySteeringSensorSetting(false);
}

void CCurrentValuesMorDlg::OnCurrentValuesReceived() {
    // The received data is brought to kMorCurrentValuesSize bytes before decoding, so the decoder
    // always reads a buffer of that length.
    const std::vector<BYTE> answer = g_pComm->GetReceivedData().Padded(kMorCurrentValuesSize);
    const MorCurrentValues values = DecodeMorCurrentValues(answer.data());
    const auto show = [this](int id, const std::string& text) { Ctl<QLabel>(id)->setText(Text(text)); };
    show(kBending, TwoDecimals(values.bendingAngle));
    // Without a steering sensor, both steering fields show kNoSteeringSensorText instead of a
    // number.
    show(kSteering, m_steeringSensorFitted ? TwoDecimals(values.steeringAngle) : kNoSteeringSensorText);
    show(kDifference, m_steeringSensorFitted ? TwoDecimals(values.angleDifference) : kNoSteeringSensorText);
    show(kPressure1, TwoDecimals(values.pressure1));
    show(kSpeed, TwoDecimals(values.speedKmh));
    // The mph figure is derived from the same km/h value, so both fields always agree.
    show(kSpeedMph, TwoDecimals(values.speedKmh * kKmhToMph));
    show(kCounter, TwoDecimals(values.operatingHours));
    show(kBattery, TwoDecimals(values.batteryVolts));
    show(kThrottle, TwoDecimals(values.throttleReduction));
    show(kDamping, std::to_string(values.damping));
    // Switch i of the decoded answer goes to kSwitches[i], which relies on kSwitches being in the
    // answer's bit order.
    for (std::size_t i = 0; i < kSwitches.size(); ++i) {
        Ctl<QRadioButton>(kSwitches[i].id)->setChecked(values.switches[i]);
    }
    m_errorActive = values.errorActive;
    // The second pressure is written on every answer, but its row is only visible while the answer
    // reports the sensor as fitted.
    show(kPressure2, TwoDecimals(values.pressure2));
    ShowControls({kPressure2, kPressure2Label, kPressure2Unit}, values.pressure2Fitted);
}

void CCurrentValuesMorDlg::OnOK() {
    // In language-edit mode no timers or transfers were started, so the dialog only closes.
    if (!g_LanguageEditMode) {
        StopTimers();
        CancelLinkTransfer();
    }
    EndDialog(Accepted);
}
