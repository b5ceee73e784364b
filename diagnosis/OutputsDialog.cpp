/*
 * Gives both set-outputs windows their shared behaviour: each box click and each level-field
 * change posts WM_OUTPUT_SEND to the window, and the subclass answers it by building a command and
 * calling SendOutputCommand. The globals g_OutputKind, g_OutputCycle and g_OutputDuty hold the
 * kept output. SendOutputCommand overwrites them before the transfer starts and saves the previous
 * values in m_controllerOutput, which RestoreRefusedOutput puts back when the controller refuses.
 * m_ready decides whether field changes send, and m_changeWaiting decides whether answers may
 * redraw the boxes.
 */
#include "OutputsDialog.h"

#include "CommunicationClass.h"
#include "DelayClock.h"
#include "DialogTexts.h"
#include "Globals.h"
#include "Messages.h"
#include "UiServices.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <utility>

namespace {

// Delay before a message is posted again. The handlers call RepostWhileBusy again on each repost,
// so the message keeps coming back at this interval until the link is idle.
constexpr std::chrono::milliseconds kBusyRepost{200};
constexpr UINT kTextSendFailed = 10012;
constexpr UINT kTextNoResponse = 10027;

} // namespace

COutputsDialog::~COutputsDialog() {
    // The link transfer is cancelled only outside language-generation mode.
    if (!g_LanguageEditMode) {
        CancelLinkTransfer();
    }
}

void COutputsDialog::SetOutputBoxes(const std::vector<ControlText>& boxes) {
    for (const ControlText& box : boxes) {
        auto* checkBox = Ctl<QCheckBox>(box.id);
        // The index is the box's position before push_back, so the box of kBoxes entry i reports
        // output i + 1 in CheckedOutput.
        const std::size_t index = m_boxes.size();
        m_boxes.push_back(checkBox);
        connect(checkBox, &QCheckBox::clicked, this, [this, index] { OnBoxClicked(index); });
    }
}

// In language-generation mode the click edits the box's text instead.
void COutputsDialog::OnBoxClicked(std::size_t index) {
    if (g_LanguageEditMode) {
        return;
    }
    // Unchecks every other box so that at most one stays checked. Clicking the box that was
    // already checked leaves none checked, and CheckedOutput then returns nullopt.
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        if (i != index) {
            m_boxes[i]->setChecked(false);
        }
    }
    // The groups are updated before the send is posted, so the enabled level fields match the new
    // box when the command is built.
    OnOutputClicked();
    PostUserChange();
}

void COutputsDialog::PostUserChange() {
    // Set before posting, so an answer that arrives before WM_OUTPUT_SEND is handled does not
    // redraw the boxes over the user's choice. SendOutputCommand clears it.
    m_changeWaiting = true;
    PostToSelf(WM_OUTPUT_SEND);
}

std::optional<BYTE> COutputsDialog::CheckedOutput() const {
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        if (m_boxes[i]->isChecked()) {
            return static_cast<BYTE>(i + 1);
        }
    }
    return std::nullopt;
}

void COutputsDialog::CheckOutput(BYTE output, bool checked) {
    // Out-of-range numbers are ignored. CheckOutput(kNoOutput, true) uses 255 against eight or ten
    // boxes and checks nothing, so a window with no kept output opens with every box clear.
    if (output >= 1 && output <= m_boxes.size()) {
        m_boxes[output - 1U]->setChecked(checked);
    }
}

CUpDownControl* COutputsDialog::NewLevel(QWidget* parent, int id, int editId, int lower, int upper,
                                         int preset) {
    auto* level = new CUpDownControl(parent, id, editId);
    level->SetRange(lower, upper);
    level->SetPos(preset);
    m_levels.push_back(level);
    // textChanged also fires for SetPos calls made in code. m_ready keeps presets and restored
    // levels from posting a send: it is false until SetReady and is cleared around ShowKeptLevels.
    connect(level->Buddy(), &QLineEdit::textChanged, this, [this] {
        if (m_ready && !g_LanguageEditMode) {
            PostUserChange();
        }
    });
    return level;
}

bool COutputsDialog::RepostWhileBusy(UINT msg) {
    // Returns true while the link is busy. The caller then returns and handles the reposted
    // message later.
    if (LinkIdle()) {
        return false;
    }
    SingleShot(this, kBusyRepost, [this, msg] { PostToSelf(msg); });
    return true;
}

bool COutputsDialog::ControllerReady() {
    const std::optional<UINT> refusal = ControllerRefusal();
    if (!refusal) {
        return true;
    }
    ShowTextMessage(*refusal);
    // Only the link-down refusal ends the window here. Any other refusal just shows its text and
    // returns false.
    if (*refusal == kTextLinkDown) {
        EndDialog(Accepted);
    }
    return false;
}

KeptOutput COutputsDialog::Kept() {
    return {g_OutputKind, g_OutputCycle, g_OutputDuty};
}

// The command carries the boxes and levels as they are, so a change is no longer waiting.
bool COutputsDialog::SendOutputCommand(const KeptOutput& kept) {
    m_changeWaiting = false;
    // Read before the globals change below, because Kept() returns the globals, which still hold
    // what the controller runs now.
    m_controllerOutput = Kept(); // a refused command changes nothing on the controller
    g_OutputKind = kept.kind;
    g_OutputCycle = kept.cycle;
    g_OutputDuty = kept.duty;
    // The reply or a refusal arrives later as a posted message, and the handler for it restores
    // the wait cursor.
    if (g_pComm->StartTransfer(Handle(), WM_OUTPUT_REPLY)) {
        ShowWaitCursor();
        return true;
    }
    ShowTextMessage(kTextSendFailed);
    update();
    return false;
}

void COutputsDialog::RestoreRefusedOutput(const std::string& refusal) {
    g_OutputKind = m_controllerOutput.kind;
    g_OutputCycle = m_controllerOutput.cycle;
    g_OutputDuty = m_controllerOutput.duty;
    // With a change waiting, the boxes keep the user's choice, because the pending WM_OUTPUT_SEND
    // will send it anyway.
    if (!m_changeWaiting) {
        ShowControllerOutput();
    }
    Ui().MessageBox(refusal);
}

void COutputsDialog::ShowControllerOutput() {
    // Clears the current box first. If the kept kind is kNoOutput, the following CheckOutput does
    // nothing and every box ends clear.
    if (const std::optional<BYTE> checked = CheckedOutput()) {
        CheckOutput(*checked, false);
    }
    CheckOutput(g_OutputKind, true);
    // m_ready is false during ShowKeptLevels so that its SetPos calls post no sends; afterwards it
    // goes back to its old value.
    const bool ready = std::exchange(m_ready, false);
    ShowKeptLevels();
    m_ready = ready;
}

void COutputsDialog::EndOnLinkTerminated() {
    RestoreWaitCursor();
    // Nothing is kept on, so the next opening shows every box clear.
    g_OutputKind = kNoOutput;
    ShowTextMessage(kTextNoResponse);
    PostToParent(WM_LINK_TERMINATED);
    EndDialog(Rejected);
}

// Enter in a level field moves its control into range and sends; elsewhere it closes as OK does.
void COutputsDialog::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only Enter in a level's buddy field is handled here. Any other key, or Enter elsewhere, goes
    // to the base class.
    for (CUpDownControl* level : m_levels) {
        if (enter && level->Buddy()->hasFocus()) {
            level->SetPos(level->GetPos());
            PostUserChange();
            // Returning here keeps the base class from closing the window.
            return;
        }
    }
    CLinkDialog::keyPressEvent(event);
}
