#pragma once
// What both set-outputs windows share: one check box per output of which at most one is checked,
// level fields that send when they change, Enter in a level field sends, a command that finds the
// link busy is posted again 200 ms later, and the transfer is cancelled when the window goes.
#include "LinkDialog.h"
#include "OutputPayloads.h"
#include "UpDownControl.h"

#include <QCheckBox>

#include <array>
#include <optional>
#include <string>
#include <vector>

class COutputsDialog : public CLinkDialog {
    Q_OBJECT
  public:
    using CLinkDialog::CLinkDialog;
    ~COutputsDialog() override;

    // The output whose box is checked (kind or code = box index + 1).
    std::optional<BYTE> CheckedOutput() const;

  protected:
    static constexpr UINT kTextOutputRefused = 10088;

    // The boxes in the order of their outputs; a click sends the new selection.
    void SetOutputBoxes(const std::vector<ControlText>& boxes);
    template <std::size_t N> std::array<bool, N> CheckedBoxes() const {
        std::array<bool, N> checked{};
        for (std::size_t i = 0; i < N && i < m_boxes.size(); ++i) {
            checked[i] = m_boxes[i]->isChecked();
        }
        return checked;
    }
    void CheckOutput(BYTE output, bool checked);
    // Changes of the field send once the window is ready.
    CUpDownControl* NewLevel(QWidget* parent, int id, int editId, int lower, int upper, int preset);
    void SetReady() { m_ready = true; }
    // A change of the user's is waiting to be sent: answers leave the boxes and level fields alone.
    bool ChangeWaiting() const { return m_changeWaiting; }

    // The message goes out again after 200 ms when the link is not idle; true then.
    bool RepostWhileBusy(UINT msg);

    // The opening outside language-generation mode goes on; a link that is down ends the window
    // as accepted.
    bool ControllerReady();
    // The output kept between openings.
    static KeptOutput Kept();
    // Keeps the output and sends the command built into the link; the reply comes as
    // WM_OUTPUT_REPLY. False, after saying so, when the transfer did not start.
    bool SendOutputCommand(const KeptOutput& kept);
    // The controller refused the command: the output it still runs is kept again, the boxes, groups
    // and level fields show it unless a change is waiting, and the user is told with `refusal`.
    void RestoreRefusedOutput(const std::string& refusal);
    // The groups and the level fields of the kept output; called where changes of the fields send
    // nothing.
    virtual void ShowKeptLevels() = 0;
    // The controller stopped answering: nothing is kept on, the main window is told, the window ends.
    void EndOnLinkTerminated();

    // After the clicked box has become the only one checked.
    virtual void OnOutputClicked() = 0;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void OnBoxClicked(std::size_t index);
    void PostUserChange();
    // The boxes, groups and level fields show the kept output.
    void ShowControllerOutput();

    std::vector<QCheckBox*> m_boxes;
    std::vector<CUpDownControl*> m_levels;
    KeptOutput m_controllerOutput{kNoOutput, 0, 0}; // what runs should the command be refused
    bool m_ready = false;
    bool m_changeWaiting = false;
};
