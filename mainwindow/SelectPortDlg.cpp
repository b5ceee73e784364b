/*
 * Offers four port check boxes built from kPortTable and makes them behave as one choice.
 * OnInitDialog checks the box whose digit matches the current port name. A click clears the other
 * boxes and marks the choice as changed. accept then stores the port, writes the configuration and
 * restarts the driver. If either step fails, it stays open and shows a message. In language edit
 * mode, clicks and OK only commit label edits.
 */
#include "SelectPortDlg.h"

#include "CommunicationClass.h"
#include "ConfigFile.h"
#include "DialogTexts.h"
#include "Globals.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace {

constexpr UINT kPortCaptionText = 10351;     // "Select serial port"
constexpr UINT kPortBusyText = 10072;        // "Unable to change communication port while communicating ..."
constexpr UINT kConfigSaveErrorText = 10049; // the configuration could not be saved
constexpr UINT kDriverErrorText = 10020;     // "Error code: 2 \r\nError while loading windows driver!"
constexpr int kTestButtonId = 3;
constexpr int kPortDigitIndex = 3; // "COM1": the digit behind "COM"

} // namespace

CSelectPortDlg::CSelectPortDlg(QWidget* parent, std::function<void()> closeLink)
    : CDialogBase(parent), m_closeLink(std::move(closeLink)) {
    setObjectName("CSelectPortDlg");
    setWindowTitle("Select Communication- Port");
    auto* layout = new QVBoxLayout(this);
    // Box i stands for kPortTable[i], and the lambda captures i so that OnPortBox receives that
    // table index.
    for (std::size_t i = 0; i < kPortTable.size(); ++i) {
        m_ports[i] = NewControl<QCheckBox>(this, kPortTable[i].boxId);
        m_ports[i]->setText(kPortTable[i].name);
        layout->addWidget(m_ports[i]);
        connect(m_ports[i], &QCheckBox::clicked, this, [this, i] { OnPortBox(static_cast<int>(i)); });
    }
    QHBoxLayout* buttons = NewButtonRow(this);
    auto* test = NewButton(this, kTestButtonId, "TEST");
    test->setEnabled(false);
    buttons->insertWidget(0, test);
    layout->addLayout(buttons);
    m_labelEditor = new CLabelEditor(
        this, kPortCaptionText, [this] { setWindowTitle(LoadQText(kPortCaptionText)); },
        CLabelEditor::RightButton::CaptionWhenClosed);
}

bool CSelectPortDlg::OnInitDialog() {
    setWindowTitle(LoadQText(kPortCaptionText));
    if (g_LanguageEditMode) {
        return true;
    }
    // While g_ControllerAppPresent is set, the boxes are left as they are and no port can be
    // picked.
    if (g_ControllerAppPresent) {
        ShowTextMessage(kPortBusyText);
        return false;
    }
    // Only the fourth character is compared; e.g. g_PortName "COM3" checks kPortTable[2] alone,
    // and a digit not in the table leaves every box clear.
    const char digit = g_PortName[kPortDigitIndex];
    for (std::size_t i = 0; i < kPortTable.size(); ++i) {
        m_ports[i]->setChecked(kPortTable[i].name[kPortDigitIndex] == digit);
    }
    m_changed = false;
    return true;
}

// In language edit mode, a click commits the open label edit and clears the box again, so the port
// choice never changes there.
void CSelectPortDlg::OnPortBox(int index) {
    if (g_LanguageEditMode) {
        m_labelEditor->CommitLabelEdit();
        m_ports[index]->setChecked(false);
        return;
    }
    // The clicked box is always set checked, even when Qt has just unchecked it because it was
    // already checked. A box therefore cannot be cleared by clicking it.
    for (std::size_t i = 0; i < m_ports.size(); ++i) {
        m_ports[i]->setChecked(static_cast<int>(i) == index);
    }
    m_changed = true;
}

void CSelectPortDlg::accept() {
    if (g_LanguageEditMode) {
        m_labelEditor->CommitLabelEdit();
        QDialog::accept();
        return;
    }
    // Without a click, OK closes with no configuration write and no driver restart.
    if (!m_changed) {
        QDialog::accept();
        return;
    }
    // On failure, the dialog stays open, but g_PortName and the UART globals already hold the new
    // port.
    if (!StorePort()) {
        ShowTextMessage(kConfigSaveErrorText);
        return;
    }
    if (!RestartDrivers()) {
        ShowTextMessage(kDriverErrorText);
        return;
    }
    QDialog::accept();
}

// Sets the settings of the first checked port (COM1 when none is) and writes
// the configuration.
bool CSelectPortDlg::StorePort() {
    // chosen ends at m_ports.size() when no box is checked, and the table then falls back to entry
    // 0. With only the COM3 box checked, chosen is 2, which gives base 0x3E8 and IRQ 5.
    std::size_t chosen = 0;
    while (chosen < m_ports.size() && !m_ports[chosen]->isChecked()) {
        ++chosen;
    }
    const PortEntry& port = kPortTable[chosen < m_ports.size() ? chosen : 0];
    // snprintf cuts the name to the buffer and always ends it with a null.
    std::snprintf(g_PortName, sizeof g_PortName, "%s", port.name);
    g_UartBase = port.uartBase;
    g_UartIrq = port.uartIrq;
    g_UartRange = kUartRangeLength;
    return WriteConfigFile() != FALSE;
}

// A link that is up is closed first, so that its threads do not run on a closed
// driver.
bool CSelectPortDlg::RestartDrivers() {
    // Without a communication object there is no driver to restart, and accept goes on as if it
    // had succeeded.
    if (!g_pComm) {
        return true;
    }
    if (g_pComm->IsConnected()) {
        if (m_closeLink) {
            m_closeLink();
        } else {
            g_pComm->CloseConnection();
        }
    }
    // The driver is closed and reopened on every accepted port change, whether or not a link was
    // up; the result is TRUE only when the reopen succeeds.
    g_pComm->CloseDriver();
    return g_pComm->OpenDriver() != FALSE;
}
