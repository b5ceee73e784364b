/*
 * Builds the KELM current-values window and runs it in one of two modes chosen once at start.
 * Online, each poll tick posts WM_CYCLIC_REQUEST; OnCyclicRequest sends one IO-control request for
 * m_transactionId, the answer arrives as WM_REPLY_RECEIVED, and OnCurrentValuesReceived fills the
 * controls that the echoed id names and advances the id, so the six ids take turns. Offline, a
 * COfflineReader is started and each tick copies its latest values and error code into the
 * controls. m_closing and m_boxShown keep ticks and the modal box from overlapping the ending.
 */
#include "CurrentValuesKelm.h"

#include "CommunicationClass.h"
#include "CurrentValuePayloads.h"
#include "DelayClock.h"
#include "DialogTexts.h"
#include "Globals.h"
#include "Messages.h"
#include "UiServices.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

using std::chrono::milliseconds;

constexpr UINT kCaptionText = 13390;
constexpr UINT kIndicatorText = 13386;
constexpr char kInvalidTransactionId[] = "Invalid transaction identifier received!";
constexpr char kCommunicationTerminated[] = "Communication terminated";

constexpr milliseconds kOnlinePeriod{100};
constexpr milliseconds kOfflinePeriod{200};
constexpr milliseconds kBlinkPeriod{1000};
constexpr milliseconds kBusyRetest{100};

enum Control {
    kGroupValues = 1286,
    kGroupInputs = 1062,
    kGroupError = 1073,
    kBending = 1047,
    kSteering = 1049,
    kDifference = 1074,
    kSpeed = 1053,
    kSpeedMph = 1054,
    kDamping = 1943,
    kGradient = 1944,
    kThrottle = 1951,
    kErrorText = 1926,
};

const std::vector<ValueRow> kRows = {
    {1033, kBending, 1048},    {1034, kSteering, 1050},
    {1072, kDifference, 1075}, {1036, kSpeed, 1055, kSpeedMph, 1056},
    {1076, kDamping, 1941},    {1942, kGradient, 1945},
    {1950, kThrottle, 1071},
};

// The rows that the online mode cannot fill.
const std::vector<int> kOfflineOnly = {1950, kThrottle, 1071, 1076, kDamping, 1941, 1942, kGradient, 1945};

const std::vector<ControlText> kLabels = {
    {kGroupValues, 13387},
    {kGroupInputs, 13389},
    {kGroupError, 13388},
    {1033, 13380},
    {1034, 13381},
    {1072, 13382},
    {1036, 13383},
    {1076, 13354},
    {1942, 13384},
    {1950, 13385},
    {1048, 12506},
    {1050, 12506},
    {1075, 12506},
    {1055, 12504},
    {1056, 10686},
    {1941, 12507},
    {1945, 12509},
    {1071, 12507},
    {kErrorText, kIndicatorText},
};

const std::vector<ControlText> kInputs = {
    {1946, 13391}, {1042, 13392}, {1044, 13393}, {1947, 13394}, {1948, 13395}, {1949, 13396},
};

struct InputBit {
    BYTE mask;
    int id;
};
// Bits 0x04 and 0x08 of the inputs byte have no button, and the bit order differs from the order
// in which kInputs stacks the buttons.
constexpr InputBit kInputBits[] = {{0x01, 1044}, {0x02, 1042}, {0x10, 1946},
                                   {0x20, 1947}, {0x40, 1948}, {0x80, 1949}};

// The input buttons as state ids, so a refused answer can release them all.
std::vector<int> InputIds() {
    std::vector<int> ids;
    for (const InputBit& input : kInputBits) {
        ids.push_back(input.id);
    }
    return ids;
}

struct OfflineField {
    int position;
    int id;
};
// The offline values shown as plain integers; the speed is left out because it is shown with two
// decimals and converted to mph.
constexpr OfflineField kOfflineIntegers[] = {
    {kOfflineDamping, kDamping},
    {kOfflineBendingAngle, kBending},
    {kOfflineSteeringAngle, kSteering},
    {kOfflineAngleGradient, kGradient},
    {kOfflineAngleDifference, kDifference},
    {kOfflineThrottleReduction, kThrottle},
};

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

CCurrentValuesKelmDlg::CCurrentValuesKelmDlg(QWidget* parent, HWND parentWindow)
    : CCurrentValuesBase(parent, parentWindow, kCaptionText) {
    setObjectName("CCurrentValuesKelmDlg");
    auto* values = NewControl<QGroupBox>(this, kGroupValues);
    AddValueRows(values, new QGridLayout(values), kRows);

    auto* inputs = NewControl<QGroupBox>(this, kGroupInputs);
    auto* inputColumn = new QVBoxLayout(inputs);
    for (const ControlText& input : kInputs) {
        inputColumn->addWidget(NewStateButton(inputs, input.id));
    }

    auto* top = new QHBoxLayout;
    top->addWidget(values, 1);
    top->addWidget(inputs);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(NewErrorGroup());
    layout->addLayout(NewButtonRow(this, false));

    AddTexts(kLabels);
    AddTexts(kInputs);
    connect(&m_pollTimer, &QTimer::timeout, this, &CCurrentValuesKelmDlg::OnTimer);
    connect(&m_blinkTimer, &QTimer::timeout, this, &CCurrentValuesKelmDlg::OnBlink);
}

bool CCurrentValuesKelmDlg::OnInitDialog() {
    ApplyTexts();
    HideIndicator();
    if (g_LanguageEditMode) {
        RegisterTexts(kLabels, kInputs);
        return true;
    }
    // Offline unless the link is connected and g_ControllerAppPresent is set as well.
    m_offline = !(LinkConnected() && g_ControllerAppPresent);
    if (!m_offline) {
        m_transactionId = kFirstTransactionId;
        StartTimer(m_pollTimer, kOnlinePeriod);
        // Online answers carry no damping, gradient or throttle, so those rows are hidden; the
        // first request is posted at once rather than after the first 100 ms tick.
        ShowControls(kOfflineOnly, false);
        PostToSelf(WM_CYCLIC_REQUEST);
        return true;
    }
    m_reader = std::make_unique<COfflineReader>();
    m_reader->Start();
    StartTimer(m_pollTimer, kOfflinePeriod);
    // The offline line has no input positions, so the input buttons are disabled.
    for (const ControlText& input : kInputs) {
        Ctl<QWidget>(input.id)->setEnabled(false);
    }
    return true;
}

void CCurrentValuesKelmDlg::OnTimer() {
    if (m_offline) {
        OnOfflineValues();
    } else {
        PostToSelf(WM_CYCLIC_REQUEST);
    }
}

void CCurrentValuesKelmDlg::OnMessage(UINT msg, WPARAM, LPARAM) {
    switch (msg) {
    case WM_CYCLIC_REQUEST:
        OnCyclicRequest();
        break;
    case WM_REPLY_RECEIVED:
        OnCurrentValuesReceived();
        break;
    default:
        OnLinkMessage(msg);
        break;
    }
}

// A tick that finds the previous answer still outstanding, or a box on the screen, sends nothing.
void CCurrentValuesKelmDlg::OnCyclicRequest() {
    if (m_boxShown || !LinkIdle()) {
        return;
    }
    // A skipped tick leaves m_transactionId unchanged, so the same value is asked for on the next
    // tick.
    const auto request = KelmCurrentValueRequest(m_transactionId);
    g_pComm->BuildKelmIoControl(request.data(), kKelmIoDataSize);
    g_pComm->StartTransfer(Handle(), WM_REPLY_RECEIVED);
}

void CCurrentValuesKelmDlg::OnCurrentValuesReceived() {
    const std::vector<BYTE> answer = g_pComm->GetReceivedData().Padded(kKelmAnswerFrameSize);
    const BYTE* frame = answer.data();
    // Any valid id ends a run of invalid answers, so the next invalid one shows the box again.
    if (IsTransactionId(AnswerTransactionId(frame))) {
        m_invalidRun = false;
    }
    switch (AnswerTransactionId(frame)) {
    case kBendingAngleId:
        Ctl<QLabel>(kBending)->setText(QString::number(KelmAngle(frame)));
        break;
    case kSteeringAngleId: {
        const int steering = KelmAngle(frame);
        Ctl<QLabel>(kSteering)->setText(QString::number(steering));
        // The difference uses the bending angle as currently shown, which id 9 refreshed on the
        // exchange just before: bending 5 and steering 12 show 7.
        Ctl<QLabel>(kDifference)->setText(QString::number(steering - ShownInteger(Ctl<QLabel>(kBending))));
        break;
    }
    case kSpeedId:
        Ctl<QLabel>(kSpeed)->setText(Text(TwoDecimals(KelmSpeed(frame))));
        Ctl<QLabel>(kSpeedMph)->setText(Text(TwoDecimals(KelmSpeed(frame) * kKmhToMph)));
        break;
    case kInputsId:
        for (const InputBit& input : kInputBits) {
            Ctl<QRadioButton>(input.id)->setChecked((KelmInputs(frame) & input.mask) != 0);
        }
        break;
    // Ids 11 and 12 are valid but fill nothing; they still take their turn in the cycle.
    default:
        if (!IsTransactionId(AnswerTransactionId(frame))) {
            // After this reset, the advance below makes the next request ask for id 10.
            m_transactionId = kFirstTransactionId;
            ShowInvalidTransactionId();
        }
        break;
    }
    m_transactionId = NextTransactionId(m_transactionId);
}

// A refused or invalid answer clears the values; the first of a run of them shows the box. The
// polling rests while the box is shown and goes on once it is closed, unless the window has ended
// meanwhile; further answers of the run show none, so the window can be left.
void CCurrentValuesKelmDlg::ShowInvalidTransactionId() {
    ClearShownValues(kRows, InputIds());
    if (m_invalidRun) {
        return;
    }
    m_invalidRun = true;
    m_pollTimer.stop();
    m_boxShown = true;
    // The box is modal; m_boxShown makes any cyclic request handled while it is open send nothing.
    Ui().MessageBox(kInvalidTransactionId);
    m_boxShown = false;
    if (!Ended() && !m_closing) {
        StartTimer(m_pollTimer, kOnlinePeriod);
    }
}

void CCurrentValuesKelmDlg::OnOfflineValues() {
    // A reader that failed to start or to read ends the window after the box; the timer stops
    // first so no further tick reaches the failed reader.
    if (m_reader->StartFailed() || m_reader->ReadFailed()) {
        m_pollTimer.stop();
        Ui().MessageBox(kCommunicationTerminated);
        StopReader();
        EndDialog(Accepted);
        return;
    }
    short values[kOfflineValueCount] = {};
    m_reader->GetValues(values);
    for (const OfflineField& field : kOfflineIntegers) {
        Ctl<QLabel>(field.id)->setText(QString::number(values[field.position]));
    }
    Ctl<QLabel>(kSpeed)->setText(Text(TwoDecimals(values[kOfflineSpeed])));
    // A speed of 50 shows as 50.00 km/h and 31.07 mph.
    Ctl<QLabel>(kSpeedMph)->setText(Text(TwoDecimals(values[kOfflineSpeed] * kKmhToMph)));
    ShowErrorCode(values[kOfflineErrorCode]);
}

void CCurrentValuesKelmDlg::ShowErrorCode(short code) {
    if (code != 0) {
        // The blink timer starts only on the change from no error to an error, so a repeated code
        // does not restart its phase; the text is still refreshed each tick, as the code may
        // change.
        if (!m_errorActive) {
            StartTimer(m_blinkTimer, kBlinkPeriod);
        }
        m_errorActive = true;
        Ctl<QLabel>(kErrorText)
            ->setText(Text(ErrorIndicatorText(LoadQText(kIndicatorText).toStdString(), code)));
    } else if (m_errorActive) {
        m_blinkTimer.stop();
        m_errorActive = false;
        HideIndicator();
    }
}

// Waits, with the wait cursor and without blocking, until no answer is outstanding.
void CCurrentValuesKelmDlg::OnOK() {
    if (g_LanguageEditMode) {
        EndDialog(Accepted);
        return;
    }
    if (m_closing) {
        return;
    }
    // Set before waiting so a second OK press returns at once and a box closed meanwhile does not
    // restart polling.
    m_closing = true;
    StopTimers();
    ShowWaitCursor();
    FinishOK();
}

void CCurrentValuesKelmDlg::FinishOK() {
    if (Ended()) {
        return;
    }
    // Busy and connected means an answer may still arrive, so this is rechecked every 100 ms; a
    // lost link is not waited for, and the Ended check above stops the retries once a link failure
    // has closed the window.
    if (g_pComm != nullptr && g_pComm->IsBusy() && g_pComm->IsConnected()) {
        SingleShot(this, kBusyRetest, [this] { FinishOK(); });
        return;
    }
    CancelLinkTransfer();
    StopReader();
    EndDialog(Accepted);
}

void CCurrentValuesKelmDlg::StopReader() {
    if (m_reader) {
        // Stopped before it is destroyed; a second call finds the pointer empty and does nothing.
        m_reader->Stop();
        m_reader.reset();
    }
}
