#pragma once
// What the angle-initialisation tests of both families share: the buttons, the START of a run and
// moving the sensors.
#include "AngleInitDlg.h"
#include "AngleMisuseFixture.h"

#include <QPushButton>

class AngleInitTest : public ControllerDialogTest {
  protected:
    void Click(CAngleInitDlgBase& dialog, int id) { Find<QPushButton>(&dialog, id)->click(); }

    // START, the straight position confirmed; returns when collecting.
    bool StartCollecting(CAngleInitDlgBase& dialog) {
        m_ui.QueueAnswer(MsgAnswer::Yes);
        Click(dialog, IDC_START_INIT);
        return ProcessUntil([&] {
            return dialog.Step() == AngleStep::CollectingBending ||
                   dialog.Step() == AngleStep::CollectingSteering;
        });
    }

    // Sets the sensors and waits for the field to show text.
    bool Move(CAngleInitDlgBase& dialog, std::uint16_t bending, std::uint16_t steering, int field,
              const std::string& text) {
        m_sim->SetAngleSensors(bending, steering);
        return WaitForText(&dialog, field, text);
    }
};
