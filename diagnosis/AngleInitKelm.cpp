/*
 * Runs the KELM variant of the angle initialisation, where readings are raw digits throughout and
 * the calibration is three parameters per angle in the parameter database. Opening shows the
 * stored calibration, and it first reads the image from the controller when the database has not
 * been read yet. A store writes the new centre, minimum and maximum into the database, packs the
 * whole image and writes it. A refused write puts the old values back and resumes collecting; a
 * completed write re-reads the image so the stored fields show what the controller now holds.
 */
#include "AngleInitKelm.h"

#include "CommunicationClass.h"
#include "Conversion.h"
#include "DialogTexts.h"
#include "Globals.h"
#include "Messages.h"
#include "ParamDatabase.h"
#include "UiServices.h"
#include "WindowHandle.h"

#include <algorithm>

namespace {

// Size of the buffer the image is packed into; the pack call is given this limit.
constexpr int kImageBufferSize = 256;
// Decimals passed to FormatFixed for each value shown.
constexpr int kShownDecimals = 2;
// Parameter key whose value, compared exactly with kSteeringSensorFitted, tells whether a steering
// sensor is fitted.
constexpr int kSteeringSensorKey = 80;
constexpr double kSteeringSensorFitted = 1;

constexpr UINT kTextDigits = 12513;
constexpr UINT kTextNotRead = 10035;
constexpr UINT kTextNotTransferred = 10100;
constexpr char kTextModifyFailed[] = "Unable to modify parameters!";
constexpr char kTextPackFailed[] = "Unable to initialize send data! Unable to transfer parameters!";

// Keys in the order centre, minimum, maximum: keys 3 to 5 for bending, 6 to 8 for steering.
constexpr CalibrationKeys kBendingKeys{3, 4, 5};
constexpr CalibrationKeys kSteeringKeys{6, 7, 8};

QString Digits(int raw) {
    return QString::fromStdString(FormatFixed(raw, kShownDecimals));
}

} // namespace

CAngleInitKelmDlg::CAngleInitKelmDlg(QWidget* parent) : CAngleInitDlgBase(parent) {
    setObjectName("CAngleInitKelmDlg");
}

// Returns false when the base checks refuse. The wait cursor started here is ended by whichever
// comes first: the stored calibration being shown, a failed image read, or the close.
bool CAngleInitKelmDlg::OnInitDialog() {
    if (!BeginInitDialog()) {
        return false;
    }
    SetUnitLabels({kBendingFields.storedUnit, kBendingFields.currentUnit, kSteeringFields.storedUnit,
                   kSteeringFields.currentUnit},
                  kTextDigits);
    Ui().BeginWaitCursor();
    m_waitCursor = true;
    if (g_ParamDatabase.AreParametersRead()) {
        ShowStoredCalibration();
    } else {
        // The image read is posted rather than started here, so it runs from the message loop; its
        // result goes to OnParametersRead.
        PostMessage(m_hWnd, WM_PARAM_READ_NEXT, 0, 0);
    }
    return true;
}

void CAngleInitKelmDlg::done(int result) {
    EndWaitCursor();
    CAngleInitDlgBase::done(result);
}

// m_waitCursor keeps Begin and End paired: several paths call this, and only the first call after
// BeginWaitCursor has an effect.
void CAngleInitKelmDlg::EndWaitCursor() {
    if (m_waitCursor) {
        m_waitCursor = false;
        Ui().EndWaitCursor();
    }
}

void CAngleInitKelmDlg::OnFamilyMessage(UINT msg, WPARAM) {
    switch (msg) {
    case WM_PARAM_READ_NEXT:
        OnReadParameters();
        break;
    case WM_PARAM_WRITE_END:
        OnAngleTransferDone();
        break;
    default:
        break;
    }
}

void CAngleInitKelmDlg::OnReadParameters() {
    m_transfer.ReadKelmImage([this](TransferResult result) { OnParametersRead(result); });
}

// An image that was not read whole leaves the fields and the parameter set as they were.
void CAngleInitKelmDlg::OnParametersRead(TransferResult result) {
    // The wait cursor ends in either case.
    if (result == TransferResult::Done) {
        ShowStoredCalibration();
    } else {
        ShowTextMessage(kTextNotRead);
    }
    EndWaitCursor();
}

// Shows the stored values of the keys in the fields (middle, left, right); FALSE at a missing key.
BOOL CAngleInitKelmDlg::ShowKeys(const CalibrationKeys& keys, const AngleFieldIds& fields) {
    // Pairs each key with its stored field, the centre going to the middle. A missing key stops
    // the loop at once, so fields set before it keep their new text.
    const std::pair<int, int> shown[] = {
        {keys.centre, fields.stored[1]}, {keys.minimum, fields.stored[0]}, {keys.maximum, fields.stored[2]}};
    for (const auto& [key, field] : shown) {
        NumValueRec number;
        std::string text;
        if (!g_ParamDatabase.GetNumValue(key, &number, &text)) {
            return FALSE;
        }
        SetField(field, QString::fromStdString(text));
    }
    return TRUE;
}

void CAngleInitKelmDlg::ShowStoredCalibration() {
    NumValueRec sensor;
    // The sensor flag is taken only when all six calibration keys and the sensor key are found;
    // otherwise the flag and the INIT steering button keep their state.
    if (ShowKeys(kBendingKeys, kBendingFields) && ShowKeys(kSteeringKeys, kSteeringFields) &&
        g_ParamDatabase.GetNumValue(kSteeringSensorKey, &sensor, nullptr)) {
        m_steeringSensorFitted = sensor.Val_Data == kSteeringSensorFitted;
        EnableButton(IDC_INIT_STEERING, m_steeringSensorFitted != FALSE);
    }
    EndWaitCursor();
}

void CAngleInitKelmDlg::RequestAngles() {
    g_pComm->BuildReadKelmAngles();
}

// The answer is zero-padded to the fixed answer size before decoding; an empty result makes the
// base end the run.
std::optional<AngleReading> CAngleInitKelmDlg::TakeAngleAnswer() {
    const std::vector<BYTE> copied = CopyAnswer(kAngleAnswerSize);
    std::array<BYTE, kAngleAnswerSize> answer{};
    std::copy(copied.begin(), copied.end(), answer.begin());
    return DecodeKelmAngles(answer);
}

int CAngleInitKelmDlg::BendingValue(const AngleReading& reading) const {
    return reading.bending;
}

QString CAngleInitKelmDlg::BendingText(const AngleReading& reading) const {
    return Digits(reading.bending);
}

// Raw digits serve as both the compared value and the level, so the reached-end check works on the
// same scale as the extremes.
std::optional<double> CAngleInitKelmDlg::BendingLevel(const AngleReading& reading) const {
    return reading.bending;
}

QString CAngleInitKelmDlg::SteeringText(int raw) const {
    return Digits(raw);
}

double CAngleInitKelmDlg::SteeringLevel(int raw) const {
    return raw;
}

// Once BeginStore succeeds the step is Finished, so a failed pack returns to the idle buttons
// rather than to collecting; only a refused write resumes collecting. OK is left enabled during
// the write.
void CAngleInitKelmDlg::OnStore() {
    if (!BeginStore()) {
        return;
    }
    for (int id : {IDC_INIT_BENDING, IDC_INIT_STEERING, IDC_STORE_ANGLES, IDC_START_INIT, IDC_CANCEL_INIT}) {
        EnableButton(id, false);
    }
    BYTE image[kImageBufferSize] = {};
    int length = 0;
    // A non-null result is the failure text; the database values already replaced are put back
    // before it is shown.
    if (const char* failure = PackCalibration(image, &length)) {
        RestoreCalibration();
        Ui().MessageBox(failure);
        ShowIdleButtons();
        return;
    }
    m_transfer.WriteKelmImage(image, length, [this](TransferResult result) { OnParametersWritten(result); });
}

// The image carries the angle values, whatever the user's setting for other writes.
const char* CAngleInitKelmDlg::PackCalibration(BYTE* image, int* length) {
    // When SetCalibrationParameters fails the pack is skipped, so only the pack can fill messages.
    // Each message is shown as an error, even when the pack succeeded.
    const char* failure = nullptr;
    std::vector<std::string> messages;
    if (!SetCalibrationParameters()) {
        failure = kTextModifyFailed;
    } else if (!g_ParamDatabase.PackKelmParameters(image, kImageBufferSize, length, &messages, g_KelmVersion,
                                                   TRUE)) {
        failure = kTextPackFailed;
    }
    for (const std::string& message : messages) {
        Ui().MessageBox(message, MsgButtons::Ok, MsgIcon::Error);
    }
    return failure;
}

BOOL CAngleInitKelmDlg::SetCalibrationParameters() {
    // The centre written is the raw value at START: m_straightBending for bending and
    // m_steeringCentre for steering.
    const bool bending = m_mode == AngleMode::Bending;
    const CalibrationKeys& keys = bending ? kBendingKeys : kSteeringKeys;
    const Extremes& extremes = bending ? m_bending : m_steering;
    const std::pair<int, int> values[] = {{keys.centre, bending ? m_straightBending : m_steeringCentre},
                                          {keys.minimum, extremes.minimum},
                                          {keys.maximum, extremes.maximum}};
    // Each old value is recorded before its key is changed, so a failure at the second or third
    // key still lets RestoreCalibration undo the keys already set.
    m_replaced.clear();
    for (const auto& [key, value] : values) {
        NumValueRec before;
        if (!g_ParamDatabase.GetNumValue(key, &before, nullptr)) {
            return FALSE;
        }
        m_replaced.emplace_back(key, before.Val_Data);
        if (!g_ParamDatabase.SetNumValue(key, key, value, TRUE)) {
            return FALSE;
        }
    }
    return TRUE;
}

// The results of the restoring writes are not checked; the list is emptied so that a second call
// does nothing.
void CAngleInitKelmDlg::RestoreCalibration() {
    for (const auto& [key, value] : m_replaced) {
        g_ParamDatabase.SetNumValue(key, key, value, FALSE);
    }
    m_replaced.clear();
}

// A refused image leaves the controller's calibration as it was, and so the parameter set; the
// collected values stay for another try.
void CAngleInitKelmDlg::OnParametersWritten(TransferResult result) {
    // Puts the database back, shows the failure, then returns to collecting with the values
    // gathered so far.
    if (result != TransferResult::Done) {
        RestoreCalibration();
        ShowTextMessage(kTextNotTransferred);
        ResumeCollecting();
        return;
    }
    // After a completed write the old values are dropped, so no later RestoreCalibration can undo
    // it. The end is posted as an awaited completion, so a close or a new INIT before it is
    // handled drops it.
    m_replaced.clear();
    PostAwaited(WM_PARAM_WRITE_END);
}

// Returns to idle, then reads the image again to refresh the stored fields. No wait cursor is
// started for this read, so EndWaitCursor in OnParametersRead does nothing.
void CAngleInitKelmDlg::OnAngleTransferDone() {
    if (!TakeCompletion(WM_PARAM_WRITE_END)) {
        return;
    }
    m_step = AngleStep::Idle;
    HideStatus();
    ShowIdleButtons();
    ClearCurrentFields();
    PostMessage(m_hWnd, WM_PARAM_READ_NEXT, 0, 0);
}
