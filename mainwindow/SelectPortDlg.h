#pragma once
// "Select serial port": stores the port of the link and restarts the link's drivers on it.
#include "DialogBase.h"
#include "LabelEditor.h"
#include "WinTypes.h"

#include <array>
#include <functional>

class QCheckBox;

struct PortEntry {
    int boxId;
    const char* name;
    int uartBase;
    int uartIrq;
};

inline constexpr std::array<PortEntry, 4> kPortTable{{
    {1002, "COM1", 0x3F8, 4},
    {1003, "COM2", 0x2F8, 3},
    {1004, "COM3", 0x3E8, 5},
    {1005, "COM4", 0x2E8, 3},
}};
inline constexpr int kUartRangeLength = 7;

class CSelectPortDlg : public CDialogBase {
    Q_OBJECT
  public:
    // closeLink closes a link that is up before the drivers restart (the main window's own
    // disconnect, so that its display follows); without it the link is closed directly.
    explicit CSelectPortDlg(QWidget* parent, std::function<void()> closeLink = {});

    CLabelEditor& LabelEditor() { return *m_labelEditor; }

  protected:
    bool OnInitDialog() override;
    void accept() override;

  private:
    void OnPortBox(int index);
    bool StorePort();
    bool RestartDrivers();

    std::array<QCheckBox*, kPortTable.size()> m_ports{};
    std::function<void()> m_closeLink;
    bool m_changed = false;
    CLabelEditor* m_labelEditor;
};
