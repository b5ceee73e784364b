/*
 * Runs the MOR variant, where calibrations are parameter blocks read and written one at a time,
 * and values are shown in volts, or in digits when the reading's display mode says so. Opening
 * reads blocks 1, 20, 12, 60 and 61 as a chain of posted messages. The flags block decides whether
 * steering can be initialised, the offset and margin are kept for the range checks, and the two
 * curves fill the stored fields. A store checks the collected points, writes them into the
 * database and sends the changed blocks under a progress dialog, after which the read chain starts
 * again.
 */
#include "AngleInitMor.h"

#include "CommunicationClass.h"
#include "Conversion.h"
#include "DialogTexts.h"
#include "Globals.h"
#include "Messages.h"
#include "ParamConversion.h"
#include "ParamDatabase.h"
#include "ProgressDlg.h"
#include "UiServices.h"
#include "WindowHandle.h"

namespace {

// Block numbers in read order; the offset, margin and steering curve numbers also serve as
// parameter keys in the database lookups below.
constexpr int kFirstBlock = 1;
constexpr int kOffsetBlock = 20;
constexpr int kMarginBlock = 12;
constexpr int kBendingCurveBlock = 60;
constexpr int kSteeringCurveBlock = 61;
// Bit 0x80 of the flags parameter marks a fitted steering sensor.
constexpr int kFlagsKey = 1000;
constexpr int kSteeringSensorBit = 0x80;
// Factor format used to convert the stored bending curve points.
constexpr int kBendingSensorFactors = 26;
constexpr BYTE kCurveAxisX = 0;
constexpr int kStoredDecimals = 2;
// Progress positions out of 100: 50 when the write starts, 75 after the bending curve and 100 at
// the end. The progress dialog is given kProgressDuration.
constexpr int kProgressFirstBlock = 50;
constexpr int kProgressSecondBlock = 75;
constexpr int kProgressDone = 100;
constexpr int kProgressDuration = 2500;

constexpr UINT kTextParameterMissing = 10070;
constexpr UINT kTextRecordsetFailed = 10060;
constexpr UINT kTextBelowLower = 10086;
constexpr UINT kTextAboveUpper = 10087;
constexpr UINT kTextNotTransferred = 10100;
constexpr UINT kTextTransferring = 10340;
constexpr UINT kTextLinkTerminated = 10027;
constexpr UINT kTextVolts = 12505;
constexpr UINT kTextDigits = 12513;
constexpr char kTextPackingFailed[] = "Error compacting data for transmission!";

// Fills factors for the given format number; returns FALSE when the database has no such factors.
BOOL FactorsOf(int format, FactorRec* factors) {
    factors->P_Description = format;
    return g_ParamDatabase.GetFactors(factors);
}

// The factors of a curve's first axis.
BOOL CurveAxisFactors(int key, DescriptionRec* description, FactorRec* factors) {
    // Each lookup runs only if the one before it succeeded.
    int format = 0;
    return g_ParamDatabase.GetDescription(description, key) &&
           g_ParamDatabase.GetCurveFormat(description->P_DataRef, kCurveAxisX, &format) &&
           FactorsOf(format, factors);
}

// value is left untouched when the key is missing.
BOOL NumberOf(int key, double* value) {
    NumValueRec number;
    if (!g_ParamDatabase.GetNumValue(key, &number, nullptr)) {
        return FALSE;
    }
    *value = number.Val_Data;
    return TRUE;
}

QString Fixed(double value) {
    return QString::fromStdString(FormatFixed(value, kStoredDecimals));
}

} // namespace

CAngleInitMorDlg::CAngleInitMorDlg(QWidget* parent) : CAngleInitDlgBase(parent) {
    setObjectName("CAngleInitMorDlg");
}

// Steering is shown in volts, so its unit labels are set once here; the bending units follow the
// display mode of each straight reading.
bool CAngleInitMorDlg::OnInitDialog() {
    if (!BeginInitDialog()) {
        return false;
    }
    SetUnitLabels({kSteeringFields.storedUnit, kSteeringFields.currentUnit}, kTextVolts);
    // Each opening restarts the read chain at the flags block.
    m_nextBlock = kFirstBlock;
    PostMessage(m_hWnd, WM_PARAM_READ_NEXT, 0, 0);
    return true;
}

void CAngleInitMorDlg::OnFamilyMessage(UINT msg, WPARAM) {
    switch (msg) {
    case WM_PARAM_READ_NEXT:
        OnReadNextBlock();
        break;
    case WM_PARAM_WRITE_BEGIN:
        OnWriteBegin();
        break;
    case WM_SERVICE_NOT_SUPPORTED:
        OnServiceNotSupported();
        break;
    default:
        break;
    }
}

// Reads block m_nextBlock; the result and the answer bytes go to OnParameterBlockReceived.
void CAngleInitMorDlg::OnReadNextBlock() {
    m_transfer.ReadBlock(static_cast<WORD>(m_nextBlock),
                         [this](TransferResult result, const std::vector<BYTE>& answer) {
                             OnParameterBlockReceived(result, answer);
                         });
}

// A failed read, or a block that can't be shown, stops the chain with one message; later blocks
// are not read and their fields stay as they were. Otherwise the next block follows, for example
// 60 after 12, and the chain ends after 61.
void CAngleInitMorDlg::OnParameterBlockReceived(TransferResult result, const std::vector<BYTE>& answer) {
    if (result != TransferResult::Done || !ShowStoredBlock(answer)) {
        ShowTextMessage(kTextParameterMissing);
        return;
    }
    if (m_nextBlock != kSteeringCurveBlock) {
        m_nextBlock = m_nextBlock == kFirstBlock    ? kOffsetBlock
                      : m_nextBlock == kOffsetBlock ? kMarginBlock
                      : m_nextBlock == kMarginBlock ? kBendingCurveBlock
                                                    : kSteeringCurveBlock;
        PostMessage(m_hWnd, WM_PARAM_READ_NEXT, 0, 0);
    }
}

// m_nextBlock still names the block just received. Number blocks are taken from the database by
// key, curve blocks are decoded from the answer bytes, and the default branch is the steering
// curve.
BOOL CAngleInitMorDlg::ShowStoredBlock(const std::vector<BYTE>& answer) {
    double value = 0;
    DescriptionRec description;
    FactorRec factors;
    switch (m_nextBlock) {
    case kFirstBlock:
        if (!NumberOf(kFlagsKey, &value)) {
            return FALSE;
        }
        m_steeringSensorFitted = (static_cast<int>(value) & kSteeringSensorBit) != 0;
        EnableButton(IDC_INIT_STEERING, m_steeringSensorFitted != FALSE);
        return TRUE;
    case kOffsetBlock:
        if (!NumberOf(kOffsetBlock, &value)) {
            return FALSE;
        }
        // The stored offset is converted from digits to volts. The chain reads this block before
        // the bending curve, so the offset is known when the curve's points are shown relative to
        // it.
        m_storedOffsetVolts = value / kDigitsPerVolt;
        return TRUE;
    case kMarginBlock:
        return NumberOf(kMarginBlock, &m_k);
    case kBendingCurveBlock: {
        if (!FactorsOf(kBendingSensorFactors, &factors)) {
            return FALSE;
        }
        // Each point is converted with the sensor factors and shown relative to the stored offset.
        const auto points = CurveBlockPoints(answer.data());
        for (std::size_t i = 0; i < points.size(); ++i) {
            SetField(kBendingFields.stored[i],
                     Fixed(FactorRawToPhysical(factors, points[i]) - m_storedOffsetVolts));
        }
        return TRUE;
    }
    default: {
        if (!CurveAxisFactors(kSteeringCurveBlock, &description, &factors)) {
            return FALSE;
        }
        const auto points = CurveBlockPoints(answer.data());
        for (std::size_t i = 0; i < points.size(); ++i) {
            SetField(kSteeringFields.stored[i], Fixed(FactorRawToPhysical(factors, points[i])));
        }
        return TRUE;
    }
    }
}

void CAngleInitMorDlg::RequestAngles() {
    g_pComm->BuildReadAngleData();
}

// This decode is not empty; a refused read arrives as WM_SERVICE_NOT_SUPPORTED instead. The
// reading's display mode is kept in m_displayMode.
std::optional<AngleReading> CAngleInitMorDlg::TakeAngleAnswer() {
    const std::vector<BYTE> copied = CopyAnswer(kAngleAnswerSize);
    std::array<BYTE, kAngleAnswerSize> answer{};
    std::copy(copied.begin(), copied.end(), answer.begin());
    const AngleReading reading = DecodeMorAngles(answer);
    m_displayMode = reading.displayMode;
    return reading;
}

// The compared value is the raw reading wrapped around the offset set at START by
// OnBendingStraight; before START it uses whatever m_offset holds.
int CAngleInitMorDlg::BendingValue(const AngleReading& reading) const {
    return WrapBending(reading.bending, m_offset);
}

// Digits mode shows the wrapped digits, matching the value compared for the extremes. Other modes
// show the volts of the unwrapped raw value.
QString CAngleInitMorDlg::BendingText(const AngleReading& reading) const {
    if (reading.displayMode == kDigitsDisplayMode) {
        return QString::number(BendingValue(reading));
    }
    return Fixed(SensorVolts(reading.bending));
}

// In digits mode Collect gets no level to judge a reached end from.
std::optional<double> CAngleInitMorDlg::BendingLevel(const AngleReading& reading) const {
    if (reading.displayMode == kDigitsDisplayMode) {
        return std::nullopt;
    }
    return SensorVolts(reading.bending);
}

QString CAngleInitMorDlg::SteeringText(int raw) const {
    return Fixed(SensorVolts(raw));
}

double CAngleInitMorDlg::SteeringLevel(int raw) const {
    return SensorVolts(raw);
}

// Runs on each straight reading, so a change of display mode before START relabels the bending
// units.
void CAngleInitMorDlg::OnStraightReading(const AngleReading& reading) {
    SetUnitLabels({kBendingFields.storedUnit, kBendingFields.currentUnit},
                  reading.displayMode == kDigitsDisplayMode ? kTextDigits : kTextVolts);
}

// The offset is taken from the confirmed straight reading; the bending store later checks it and
// writes it.
void CAngleInitMorDlg::OnBendingStraight(const AngleReading& reading) {
    m_offset = BendingOffset(reading.bending);
}

// A failed database store returns with the poll stopped and the step Finished. On success the
// write starts from the posted WM_PARAM_WRITE_BEGIN, and the modal progress dialog follows the
// PostPosition calls of the write.
void CAngleInitMorDlg::OnStore() {
    if (!BeginStore()) {
        return;
    }
    if (!(m_mode == AngleMode::Bending ? StoreBending() : StoreSteering())) {
        return;
    }
    PostMessage(m_hWnd, WM_PARAM_WRITE_BEGIN, 0, 0);
    CProgressDlg progress(this, kTextTransferring, kProgressDuration, FALSE);
    progress.exec();
}

// All four lookups must succeed before anything is changed. The points are the collected minimum,
// the fixed kBendingCentre and the collected maximum, converted with the curve's axis factors.
// They are written only when the range check, using the START offset and the margin m_k, passes;
// the offset goes into its own parameter.
BOOL CAngleInitMorDlg::StoreBending() {
    DescriptionRec curve;
    DescriptionRec offset;
    FactorRec curveFactors;
    FactorRec offsetFactors;
    int offsetFormat = 0;
    if (!CurveAxisFactors(kBendingCurveBlock, &curve, &curveFactors) ||
        !g_ParamDatabase.GetDescription(&offset, kOffsetBlock) ||
        !g_ParamDatabase.GetNumFormat(offset.P_DataRef, &offsetFormat) ||
        !FactorsOf(offsetFormat, &offsetFactors)) {
        ShowTextMessage(kTextRecordsetFailed);
        return FALSE;
    }
    const CalibrationPoints points =
        ConvertPoints(m_bending.minimum, kBendingCentre, m_bending.maximum, curveFactors);
    const RangeCheck check = CheckBendingRange(points, m_offset, m_k);
    if (check != RangeCheck::Inside) {
        FailCheck(check == RangeCheck::BelowLower ? kTextBelowLower : kTextAboveUpper);
        return FALSE;
    }
    g_ParamDatabase.SetCurveDimension(curve.P_DataRef, kCurveAxisX, CalibrationList(points).c_str());
    g_ParamDatabase.SetNumValueFromRaw(offset.P_DataRef, m_offset, offsetFactors);
    return TRUE;
}

// Like StoreBending, except that the centre is the steering reading saved at START, the check
// needs no offset, and only the curve is written.
BOOL CAngleInitMorDlg::StoreSteering() {
    DescriptionRec curve;
    FactorRec factors;
    if (!CurveAxisFactors(kSteeringCurveBlock, &curve, &factors)) {
        ShowTextMessage(kTextRecordsetFailed);
        return FALSE;
    }
    const CalibrationPoints points =
        ConvertPoints(m_steering.minimum, m_steeringCentre, m_steering.maximum, factors);
    const RangeCheck check = CheckSteeringRange(points, m_k);
    if (check != RangeCheck::Inside) {
        FailCheck(check == RangeCheck::BelowLower ? kTextBelowLower : kTextAboveUpper);
        return FALSE;
    }
    g_ParamDatabase.SetCurveDimension(curve.P_DataRef, kCurveAxisX, CalibrationList(points).c_str());
    return TRUE;
}

// The step stays Finished and the poll stopped, so after a failed check USP stays off until a new
// INIT. The current fields are cleared so the rejected values are no longer shown.
void CAngleInitMorDlg::FailCheck(UINT textId) {
    ClearCurrentFields();
    ShowTextMessage(textId);
    EnableButton(IDC_STORE_ANGLES, false);
}

// Bending writes the curve, then the offset; steering its curve.
void CAngleInitMorDlg::OnWriteBegin() {
    std::vector<int> blocks{kSteeringCurveBlock};
    if (m_mode == AngleMode::Bending) {
        blocks = {kBendingCurveBlock, kOffsetBlock};
    }
    // 50 is posted before the first block. Each written block then moves the progress to 75 after
    // the bending curve or to 100 after any other, so a steering write goes from 50 to 100.
    CProgressDlg::PostPosition(kProgressFirstBlock);
    m_transfer.WriteBlocks(
        blocks,
        [](int block) {
            CProgressDlg::PostPosition(block == kBendingCurveBlock ? kProgressSecondBlock : kProgressDone);
        },
        [this](TransferResult result) { OnAngleTransferDone(result); });
}

// Any result ends at 100, shows at most one message and returns to idle. The stored fields are
// re-read from block 1 whether the write succeeded or not.
void CAngleInitMorDlg::OnAngleTransferDone(TransferResult result) {
    CProgressDlg::PostPosition(kProgressDone);
    if (result == TransferResult::PackFailed) {
        Ui().MessageBox(kTextPackingFailed);
    } else if (result != TransferResult::Done) {
        ShowTextMessage(kTextNotTransferred);
    }
    m_step = AngleStep::Idle;
    HideStatus();
    ShowIdleButtons();
    ClearCurrentFields();
    m_nextBlock = kFirstBlock;
    PostMessage(m_hWnd, WM_PARAM_READ_NEXT, 0, 0);
}

// A refused poll ends the initialisation.
void CAngleInitMorDlg::OnServiceNotSupported() {
    // Acts only while a poll reply is awaited; otherwise the message is ignored. CopyAnswer(0)
    // takes nothing from the answer but leaves the link idle.
    if (!TakeCompletion(WM_REPLY_RECEIVED)) {
        return;
    }
    CopyAnswer(0);
    OnAngleReadRefused();
}

// The progress is set to its end position before the base closes the dialog, so a progress dialog
// open during a write reaches its end.
void CAngleInitMorDlg::OnLinkFailure(UINT textId) {
    CProgressDlg::PostPosition(kProgressDone);
    CAngleInitDlgBase::OnLinkFailure(textId);
}
