/*
 * Builds and drives the angle-initialisation dialog that both controller families share. The
 * constructor lays out the two angle groups, the status text and the button row, and it routes the
 * poll timer and window messages through OnMessage. A run moves through steps: INIT starts a 100
 * ms poll that shows the straight reading, START fixes the straight position, and each later
 * reading widens the collected extremes until a store is allowed. Each poll records its completion
 * message in m_awaited, and TakeCompletion lets only that message through. The family subclasses
 * supply the request, the decoding, the display and the store.
 */
#include "AngleInitDlg.h"

#include "AngleInitKelm.h"
#include "AngleInitMor.h"
#include "CommunicationClass.h"
#include "DelayClock.h"
#include "DialogTexts.h"
#include "Globals.h"
#include "LinkDialog.h"
#include "Messages.h"
#include "UiServices.h"
#include "WindowHandle.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace {

using namespace std::chrono_literals;

// Period of the angle poll; OnAnglePoll skips any tick that comes while the link is still busy.
constexpr auto kPollPeriod = 100ms;
constexpr QSize kTemplateSize{460, 290};

constexpr UINT kTextLinkTerminated = 10027;
constexpr UINT kTextCurrentValuesFailed = 10042;
constexpr UINT kTextMoveStraight = 10266;
constexpr UINT kTextMoveBending = 10268;
constexpr UINT kTextStoreBending = 10269;
constexpr UINT kTextIsStraight = 10270;
constexpr UINT kTextMoveSteering = 10336;
constexpr UINT kTextStoreSteering = 10337;
constexpr UINT kTextQuitInit = 10061;

// One button of the row: its control id, its caption and the text id of its tooltip. The buttons
// are later found by the decimal form of the id used as object name.
struct ButtonText {
    int id;
    const char* caption;
    UINT tooltip;
};
// The order here is the left-to-right order of the row; BeginInitDialog walks the same table to
// set the tooltips.
constexpr ButtonText kButtons[] = {
    {IDC_ANGLE_OK, "OK", 10250},
    {IDC_INIT_BENDING, "Init bending", 10272},
    {IDC_INIT_STEERING, "Init steering", 10271},
    {IDC_START_INIT, "START", 10264},
    {IDC_STORE_ANGLES, "Store", 10265},
    {IDC_CANCEL_INIT, "Cancel", 10273},
};

// Builds one angle's group: a header row of left/middle/right, then a Stored row and a Current
// row, each with three read-only fields and a unit label in column 4. Column 0 holds the row
// labels, so field c sits at grid column c+1. For example, the current right field of bending, id
// 1109, lands at row 2, column 3.
QGroupBox* NewAngleGroup(QWidget* parent, const AngleFieldIds& ids, const QString& title) {
    auto* group = NewControl<QGroupBox>(parent, ids.group);
    group->setTitle(title);
    auto* grid = new QGridLayout(group);
    const char* columns[] = {"left", "middle", "right"};
    for (int column = 0; column < 3; ++column) {
        grid->addWidget(new QLabel(columns[column], group), 0, column + 1, Qt::AlignCenter);
    }
    const struct {
        const char* label;
        const std::array<int, 3>& fields;
        int unit;
    } rows[] = {{"Stored:", ids.stored, ids.storedUnit}, {"Current:", ids.current, ids.currentUnit}};
    for (int row = 0; row < 2; ++row) {
        grid->addWidget(new QLabel(rows[row].label, group), row + 1, 0);
        for (int column = 0; column < 3; ++column) {
            // Each field is created with its id so that SetField can find it later; both rows are
            // read-only because only the code fills them.
            auto* field = NewControl<QLineEdit>(group, rows[row].fields[static_cast<std::size_t>(column)]);
            field->setReadOnly(true);
            grid->addWidget(field, row + 1, column + 1);
        }
        // The unit label starts empty; each family fills it through SetUnitLabels.
        grid->addWidget(NewControl<QLabel>(group, rows[row].unit), row + 1, 4);
    }
    return group;
}

// TRUE only when the user answers Yes; any other answer counts as No.
BOOL AskYesNo(UINT textId) {
    return Ui().MessageBox(LoadQText(textId).toStdString(), MsgButtons::YesNo, MsgIcon::Question) ==
           MsgAnswer::Yes;
}

} // namespace

CAngleInitDlgBase::CAngleInitDlgBase(QWidget* parent) : CDialogBase(parent) {
    setWindowTitle("Initialising angles");
    setMinimumSize(kTemplateSize);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NewAngleGroup(this, kBendingFields, "Bending angle"));
    layout->addWidget(NewAngleGroup(this, kSteeringFields, "Steering angle"));
    m_status = NewControl<QLabel>(this, IDC_ANGLE_STATUS);
    m_status->setWordWrap(true);
    layout->addWidget(m_status);
    auto* row = new QHBoxLayout;
    for (const ButtonText& button : kButtons) {
        row->addWidget(NewButton(this, button.id, button.caption));
    }
    layout->addLayout(row);
    // Buttons are looked up by the decimal id as object name: "1" is IDC_ANGLE_OK, "5" INIT
    // bending, "4" INIT steering, "7" START, "6" CINIT and "3" USP.
    connect(findChild<QPushButton*>("1"), &QPushButton::clicked, this, &QDialog::accept);
    connect(findChild<QPushButton*>("5"), &QPushButton::clicked, this, &CAngleInitDlgBase::OnInitBending);
    connect(findChild<QPushButton*>("4"), &QPushButton::clicked, this, &CAngleInitDlgBase::OnInitSteering);
    connect(findChild<QPushButton*>("7"), &QPushButton::clicked, this, &CAngleInitDlgBase::OnStart);
    connect(findChild<QPushButton*>("6"), &QPushButton::clicked, this, &CAngleInitDlgBase::OnCancelInit);
    // The lambda calls the family's OnStore override at click time.
    connect(findChild<QPushButton*>("3"), &QPushButton::clicked, this, [this] { OnStore(); });
    // The timer does not poll directly; it posts WM_ANGLE_POLL, so the poll runs through OnMessage
    // in the same queue as the link's completion messages.
    connect(&m_pollTimer, &QTimer::timeout, this, [this] { PostMessage(m_hWnd, WM_ANGLE_POLL, 0, 0); });
    // Registering gives the dialog the handle that the timer, the transfers and the family code
    // post to; each message sent to it ends in OnMessage.
    m_hWnd = RegisterWindow(
        this, [this](UINT msg, WPARAM wParam, LPARAM lParam) { OnMessage(msg, wParam, lParam); });
    // m_transfer reports its results to this handle, which exists only after the registration
    // above.
    m_transfer.SetOwner(m_hWnd);
}

CAngleInitDlgBase::~CAngleInitDlgBase() {
    UnregisterWindow(m_hWnd);
}

// Stops everything that could still post into the dialog before it closes: the poll, the family
// transfer and the link transfer. Clearing m_awaited makes TakeCompletion reject any reply still
// in the queue.
void CAngleInitDlgBase::done(int result) {
    StopPoll();
    m_transfer.Cancel();
    if (g_pComm != nullptr) {
        g_pComm->CancelTransfer();
    }
    m_awaited = 0;
    CDialogBase::done(result);
}

// When ControllerRefusal names a reason, shows its text and returns false, leaving the controls as
// built.
bool CAngleInitDlgBase::BeginInitDialog() {
    if (const std::optional<UINT> refusal = ControllerRefusal()) {
        ShowTextMessage(*refusal);
        return false;
    }
    for (const ButtonText& button : kButtons) {
        findChild<QPushButton*>(QString::number(button.id))->setToolTip(LoadQText(button.tooltip));
    }
    HideStatus();
    // Only INIT bending starts enabled; INIT steering waits until the family has read whether a
    // steering sensor is fitted.
    EnableButton(IDC_INIT_BENDING, true);
    for (int id : {IDC_INIT_STEERING, IDC_STORE_ANGLES, IDC_START_INIT, IDC_CANCEL_INIT}) {
        EnableButton(id, false);
    }
    return true;
}

// Common messages are handled here; everything else, such as the parameter read and write
// messages, goes to the family's OnFamilyMessage. The LPARAM is not used.
void CAngleInitDlgBase::OnMessage(UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case WM_ANGLE_POLL:
        OnAnglePoll();
        break;
    case WM_REPLY_RECEIVED:
        OnAnglesReceived();
        break;
    case WM_LINK_TERMINATED:
        OnLinkFailure(kTextLinkTerminated);
        break;
    case WM_LINK_ERROR:
        OnLinkFailure(kTextCurrentValuesFailed);
        break;
    default:
        OnFamilyMessage(msg, wParam);
        break;
    }
}

// m_awaited is set before the transfer starts, so a completion posted at once is already
// recognised. For example, a poll calls StartRequest(WM_REPLY_RECEIVED); the reply passes
// TakeCompletion once and clears m_awaited, so a duplicate is dropped.
BOOL CAngleInitDlgBase::StartRequest(UINT doneMsg) {
    m_awaited = doneMsg;
    return g_pComm->StartTransfer(m_hWnd, doneMsg);
}

BOOL CAngleInitDlgBase::TakeCompletion(UINT msg) {
    if (m_awaited != msg) {
        return FALSE;
    }
    m_awaited = 0;
    return TRUE;
}

// Lets a family finish a step through the same queue and TakeCompletion check as a link reply, so
// a close or a new INIT in between drops it.
void CAngleInitDlgBase::PostAwaited(UINT msg) {
    m_awaited = msg;
    PostMessage(m_hWnd, msg, 0, 0);
}

std::vector<BYTE> CAngleInitDlgBase::CopyAnswer(std::size_t size) {
    return g_pComm->GetReceivedData().Padded(size);
}

void CAngleInitDlgBase::OnInitBending() {
    StartInit(AngleMode::Bending);
}

void CAngleInitDlgBase::OnInitSteering() {
    StartInit(AngleMode::Steering);
}

// Cancels any pending link transfer and forgets what was awaited, so a reply from an earlier run
// is not taken as a reading of this one. The reached flags of both angles are reset, whichever
// angle is initialised.
void CAngleInitDlgBase::StartInit(AngleMode mode) {
    g_pComm->CancelTransfer();
    m_awaited = 0;
    m_bending.lowReached = m_bending.highReached = false;
    m_steering.lowReached = m_steering.highReached = false;
    EnableButton(IDC_START_INIT, true);
    EnableButton(IDC_CANCEL_INIT, true);
    for (int id : {IDC_INIT_BENDING, IDC_INIT_STEERING, IDC_STORE_ANGLES, IDC_ANGLE_OK}) {
        EnableButton(id, false);
    }
    // The poll starts in WaitingStraight: until START is confirmed, readings only fill the middle
    // field.
    ShowStatus(kTextMoveStraight);
    m_mode = mode;
    m_step = AngleStep::WaitingStraight;
    StartTimer(m_pollTimer, kPollPeriod);
}

// Skips the tick while the link is busy, so the poll never starts a request on top of one still
// running. The family builds the request, and its reply comes back as WM_REPLY_RECEIVED.
void CAngleInitDlgBase::OnAnglePoll() {
    if (!g_pComm->IsIdle()) {
        return;
    }
    RequestAngles();
    StartRequest(WM_REPLY_RECEIVED);
}

// After Yes, the next reading received becomes the straight position in BeginCollecting, and the
// poll keeps running. Only CINIT stays enabled until collecting turns on USP.
void CAngleInitDlgBase::OnStart() {
    if (!AskYesNo(kTextIsStraight)) {
        return;
    }
    m_step = AngleStep::StartConfirmed;
    EnableButton(IDC_CANCEL_INIT, true);
    for (int id : {IDC_INIT_BENDING, IDC_INIT_STEERING, IDC_START_INIT, IDC_ANGLE_OK, IDC_STORE_ANGLES}) {
        EnableButton(id, false);
    }
}

// No leaves the run going. Yes stops the poll and the link and returns to the idle buttons; the
// stored fields and the collected extremes are left as they are.
void CAngleInitDlgBase::OnCancelInit() {
    if (!AskYesNo(kTextQuitInit)) {
        return;
    }
    m_step = AngleStep::Finished;
    StopPoll();
    g_pComm->CancelTransfer();
    m_awaited = 0;
    HideStatus();
    ClearCurrentFields();
    ShowIdleButtons();
}

// A reply that is not the awaited poll completion is ignored. An empty decode from the family ends
// the run through OnAngleReadRefused.
void CAngleInitDlgBase::OnAnglesReceived() {
    if (!TakeCompletion(WM_REPLY_RECEIVED)) {
        return;
    }
    const std::optional<AngleReading> reading = TakeAngleAnswer();
    if (!reading) {
        OnAngleReadRefused();
        return;
    }
    TakeReading(*reading);
}

// Readings in Idle or Finished are dropped, including a poll reply that arrives after a store
// began. WaitingStraight only shows the value and returns early, so USP is not re-evaluated before
// START.
void CAngleInitDlgBase::TakeReading(const AngleReading& reading) {
    switch (m_step) {
    case AngleStep::CollectingBending:
        CollectBending(reading);
        break;
    case AngleStep::CollectingSteering:
        CollectSteering(reading);
        break;
    case AngleStep::WaitingStraight:
        ShowStraight(reading);
        return;
    case AngleStep::StartConfirmed:
        BeginCollecting(reading);
        break;
    default:
        return;
    }
    // Re-evaluated on each collected reading, so USP turns on as soon as a span exists.
    EnableButton(IDC_STORE_ANGLES, CanStore());
    const Extremes& extremes = m_mode == AngleMode::Bending ? m_bending : m_steering;
    // The store prompt is shown only for the angle being initialised, once both of its reached
    // flags, set by Collect, are true and a store is possible.
    if (extremes.lowReached && extremes.highReached && CanStore()) {
        ShowStatus(m_mode == AngleMode::Bending ? kTextStoreBending : kTextStoreSteering);
    }
}

// Only the current step's angle counts: bending is checked against the family's straight bending
// value, steering against the centre saved at START. Outside the collecting steps the result is
// false, so USP stays disabled.
bool CAngleInitDlgBase::CanStore() const {
    switch (m_step) {
    case AngleStep::CollectingBending:
        return HasSpan(m_bending, StraightBendingValue());
    case AngleStep::CollectingSteering:
        return HasSpan(m_steering, m_steeringCentre);
    default:
        return false;
    }
}

// Stopping the poll and leaving the collecting step before the write means later poll replies fall
// into TakeReading's default branch, and the extremes stay as they are being stored.
bool CAngleInitDlgBase::BeginStore() {
    if (!CanStore()) {
        return false;
    }
    StopPoll();
    m_step = AngleStep::Finished;
    return true;
}

// The step is rebuilt from m_mode, so the extremes, the reached flags and the straight values of
// the failed store carry on. Only CINIT and, when allowed, USP are enabled again.
void CAngleInitDlgBase::ResumeCollecting() {
    m_step = m_mode == AngleMode::Bending ? AngleStep::CollectingBending : AngleStep::CollectingSteering;
    EnableButton(IDC_CANCEL_INIT, true);
    EnableButton(IDC_STORE_ANGLES, CanStore());
    StartTimer(m_pollTimer, kPollPeriod);
}

// Only a side that moved further updates its field: a new minimum goes to the left field and a new
// maximum to the right. The middle field keeps the straight value.
void CAngleInitDlgBase::CollectBending(const AngleReading& reading) {
    const ExtremesChange change = Collect(m_bending, BendingValue(reading), BendingLevel(reading));
    if (change.minimum) {
        SetField(kBendingFields.current[0], BendingText(reading));
    }
    if (change.maximum) {
        SetField(kBendingFields.current[2], BendingText(reading));
    }
}

void CAngleInitDlgBase::CollectSteering(const AngleReading& reading) {
    const ExtremesChange change = Collect(m_steering, reading.steering, SteeringLevel(reading.steering));
    if (change.minimum) {
        SetField(kSteeringFields.current[0], SteeringText(reading.steering));
    }
    if (change.maximum) {
        SetField(kSteeringFields.current[2], SteeringText(reading.steering));
    }
}

// Lets the family react first, then shows the reading in the middle current field of the angle
// being initialised.
void CAngleInitDlgBase::ShowStraight(const AngleReading& reading) {
    OnStraightReading(reading);
    if (m_mode == AngleMode::Steering) {
        SetField(kSteeringFields.current[1], SteeringText(reading.steering));
    } else {
        SetField(kBendingFields.current[1], BendingText(reading));
    }
}

// Both raw straight values are kept, whichever angle is initialised. Bending extremes start at
// kBendingCircle and 0 rather than at the reading. Steering starts its centre, minimum and maximum
// all at the reading and shows it on both sides at once.
void CAngleInitDlgBase::BeginCollecting(const AngleReading& reading) {
    m_straightBending = reading.bending;
    m_straightSteering = reading.steering;
    if (m_mode == AngleMode::Bending) {
        m_step = AngleStep::CollectingBending;
        m_bending.minimum = kBendingCircle;
        m_bending.maximum = 0;
        OnBendingStraight(reading);
        ShowStatus(kTextMoveBending);
        return;
    }
    m_step = AngleStep::CollectingSteering;
    m_steeringCentre = m_steering.minimum = m_steering.maximum = reading.steering;
    ShowStatus(kTextMoveSteering);
    SetField(kSteeringFields.current[0], SteeringText(reading.steering));
    SetField(kSteeringFields.current[2], SteeringText(reading.steering));
}

// Ends the run without closing the dialog: the step becomes Finished so queued replies are
// ignored, and the idle buttons allow a new INIT.
void CAngleInitDlgBase::OnAngleReadRefused() {
    m_step = AngleStep::Finished;
    StopPoll();
    ShowTextMessage(kTextCurrentValuesFailed);
    HideStatus();
    ClearCurrentFields();
    ShowIdleButtons();
}

// m_ending makes only the first failure show a text and close the dialog; a second WM_LINK_ERROR
// or WM_LINK_TERMINATED queued before the close is ignored. The dialog closes with Accepted here
// too.
void CAngleInitDlgBase::OnLinkFailure(UINT textId) {
    if (m_ending) {
        return;
    }
    m_ending = true;
    StopPoll();
    ShowTextMessage(textId);
    done(Accepted);
}

void CAngleInitDlgBase::StopPoll() {
    m_pollTimer.stop();
}

void CAngleInitDlgBase::ShowStatus(UINT textId) {
    m_status->setText(LoadQText(textId));
    m_status->show();
}

void CAngleInitDlgBase::HideStatus() {
    m_status->hide();
}

// EnableButton and SetField look controls up by the decimal form of their id used as object name.
void CAngleInitDlgBase::EnableButton(int id, bool enable) {
    findChild<QPushButton*>(QString::number(id))->setEnabled(enable);
}

// Setting the "text" property lets the same call serve both the read-only line edits and the unit
// labels.
void CAngleInitDlgBase::SetField(int id, const QString& text) {
    findChild<QWidget*>(QString::number(id))->setProperty("text", text);
}

// Clears only the current rows of both angles; the stored rows keep the values read from the
// controller.
void CAngleInitDlgBase::ClearCurrentFields() {
    for (const AngleFieldIds* fields : {&kBendingFields, &kSteeringFields}) {
        for (int id : fields->current) {
            SetField(id, QString());
        }
    }
}

void CAngleInitDlgBase::SetUnitLabels(const std::vector<int>& ids, UINT textId) {
    for (int id : ids) {
        SetField(id, LoadQText(textId));
    }
}

// INIT steering follows m_steeringSensorFitted, which each family sets from the controller's
// parameters.
void CAngleInitDlgBase::ShowIdleButtons() {
    for (int id : {IDC_CANCEL_INIT, IDC_START_INIT, IDC_STORE_ANGLES}) {
        EnableButton(id, false);
    }
    EnableButton(IDC_INIT_BENDING, true);
    EnableButton(IDC_ANGLE_OK, true);
    EnableButton(IDC_INIT_STEERING, m_steeringSensorFitted != FALSE);
}

// A KELM controller gets the KELM dialog, and any other family value runs the MOR dialog; the
// return value is exec()'s modal result.
int RunAngleInitialisation(QWidget* parent) {
    if (g_DeviceFamily == kFamilyKelm) {
        CAngleInitKelmDlg dialog(parent);
        return dialog.exec();
    }
    CAngleInitMorDlg dialog(parent);
    return dialog.exec();
}
