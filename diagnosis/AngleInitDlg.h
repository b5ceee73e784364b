#pragma once
// What the angle-initialisation dialogs of both families share: the window (template 177/253), its
// buttons and steps, the 100 ms poll of the raw sensor values and the collection of their extremes.
// The families differ in how they show values, and in what they read and write.
#include "AngleCalibration.h"
#include "ControllerTransfer.h"
#include "DialogBase.h"
#include "WinTypes.h"

#include <QTimer>

#include <array>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// Buttons.
inline constexpr int IDC_ANGLE_OK = 1;
inline constexpr int IDC_STORE_ANGLES = 3;  // "USP"
inline constexpr int IDC_INIT_STEERING = 4; // "INITLW"
inline constexpr int IDC_INIT_BENDING = 5;  // "INITKW"
inline constexpr int IDC_CANCEL_INIT = 6;   // "CINIT"
inline constexpr int IDC_START_INIT = 7;    // "START"
inline constexpr int IDC_ANGLE_STATUS = 1284;
inline constexpr int kAnglePollTimer = 14;

// Fields of one angle: stored and current values left, middle, right, and the two unit labels.
struct AngleFieldIds {
    int group;
    std::array<int, 3> stored;
    std::array<int, 3> current;
    int storedUnit;
    int currentUnit;
};
inline constexpr AngleFieldIds kBendingFields{1479, {1104, 1100, 1108}, {1106, 1103, 1109}, 1101, 1105};
inline constexpr AngleFieldIds kSteeringFields{1775, {1116, 1112, 1120}, {1111, 1107, 1115}, 1113, 1117};

enum class AngleMode { Bending, Steering };
enum class AngleStep {
    Idle,
    WaitingStraight,
    StartConfirmed,
    CollectingBending,
    CollectingSteering,
    Finished
};

class CAngleInitDlgBase : public CDialogBase {
    Q_OBJECT
  public:
    explicit CAngleInitDlgBase(QWidget* parent);
    ~CAngleInitDlgBase() override;

    // Closing stops the poll and cancels a pending transfer.
    void done(int result) override;

    void OnInitBending();
    void OnInitSteering();
    void OnStart();
    void OnCancelInit();
    virtual void OnStore() = 0;

    AngleStep Step() const { return m_step; }

  protected:
    // Link and program checks, tooltips, status hidden, the idle buttons; FALSE ends the dialog.
    bool BeginInitDialog();

    // Family parts.
    virtual void RequestAngles() = 0;
    // The reading of the answer just received; nothing when the controller refused it.
    virtual std::optional<AngleReading> TakeAngleAnswer() = 0;
    // The value compared for the bending extremes, its text, and the level that tells a reached end.
    virtual int BendingValue(const AngleReading& reading) const = 0;
    virtual QString BendingText(const AngleReading& reading) const = 0;
    virtual std::optional<double> BendingLevel(const AngleReading& reading) const = 0;
    virtual QString SteeringText(int raw) const = 0;
    virtual double SteeringLevel(int raw) const = 0;
    // The straight position on the scale of BendingValue.
    virtual int StraightBendingValue() const = 0;
    // A reading while the vehicle is being put straight (MOR: the unit of the bending values).
    virtual void OnStraightReading(const AngleReading&) {}
    // The straight position confirmed for the bending angle.
    virtual void OnBendingStraight(const AngleReading&) {}
    virtual void OnFamilyMessage(UINT msg, WPARAM wParam) = 0;

    // Starts the built request; the completion is the message awaited.
    BOOL StartRequest(UINT doneMsg);
    // TRUE when msg is the completion awaited; then nothing is awaited any more.
    BOOL TakeCompletion(UINT msg);
    // Posts msg to the dialog as the completion awaited, without a transfer.
    void PostAwaited(UINT msg);
    // The answer's bytes in a zeroed buffer of `size` bytes; the link is idle after.
    std::vector<BYTE> CopyAnswer(std::size_t size);

    void StopPoll();
    void ShowStatus(UINT textId);
    void HideStatus();
    void EnableButton(int id, bool enable);
    void SetField(int id, const QString& text);
    void ClearCurrentFields();
    void SetUnitLabels(const std::vector<int>& ids, UINT textId);
    // Idle buttons: INIT (steering only when fitted) and OK; START, CINIT and USP disabled.
    void ShowIdleButtons();
    // Ends the dialog after a link failure with its text (only the first failure counts).
    virtual void OnLinkFailure(UINT textId);
    // The controller refused the angle read: the initialisation ends.
    void OnAngleReadRefused();
    // Collecting, and the sensor has moved to both sides of its straight position: a store would
    // write a calibration with a span.
    bool CanStore() const;
    // When a store may be made: the polling stops and collecting is finished; false otherwise.
    bool BeginStore();
    // Back to collecting after a store the controller refused: the values collected stay, and the
    // store may be tried again.
    void ResumeCollecting();

    HWND m_hWnd = 0;
    ControllerTransfer m_transfer;
    AngleMode m_mode = AngleMode::Bending;
    AngleStep m_step = AngleStep::Idle;
    Extremes m_bending;
    Extremes m_steering;
    int m_straightBending = 0;
    int m_straightSteering = 0;
    int m_steeringCentre = 0;
    BOOL m_steeringSensorFitted = TRUE;
    bool m_ending = false;

  private:
    void OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void StartInit(AngleMode mode);
    void OnAnglePoll();
    void OnAnglesReceived();
    void TakeReading(const AngleReading& reading);
    void BeginCollecting(const AngleReading& reading);
    void CollectBending(const AngleReading& reading);
    void CollectSteering(const AngleReading& reading);
    void ShowStraight(const AngleReading& reading);

    QTimer m_pollTimer;
    UINT m_awaited = 0;
    QLabel* m_status = nullptr;
};

// The angle-initialisation dialog of the controller family; its modal result.
int RunAngleInitialisation(QWidget* parent);
