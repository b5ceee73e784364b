/*
 * Builds a page's controls lazily: on the first Activate the page creates its controls, registers
 * a handle that routes private messages to OnMessage, and runs OnInitDialog; every Activate then
 * runs OnSetActive.
 */
#include "PropertyPage.h"

#include "WindowHandle.h"

CPropertyPage::CPropertyPage(int templateId, QSize templateDialogUnits) : m_templateId(templateId) {
    setMinimumSize(DialogUnitsToPixels(this, templateDialogUnits));
}

CPropertyPage::~CPropertyPage() {
    if (m_hwnd) {
        UnregisterWindow(m_hwnd);
    }
}

BOOL CPropertyPage::Activate() {
    if (!m_created) {
        // The flag is set before the controls are built, so GetDlgItem already finds them in
        // CreateControls and OnInitDialog.
        m_created = TRUE;
        CreateControls();
        m_hwnd = RegisterWindow(
            this, [this](UINT msg, WPARAM wParam, LPARAM lParam) { OnMessage(msg, wParam, lParam); });
        OnInitDialog();
    }
    return OnSetActive();
}

BOOL CPropertyPage::Deactivate() {
    return OnKillActive();
}

QWidget* CPropertyPage::GetDlgItem(int id) const {
    if (!m_created) {
        return nullptr;
    }
    // Controls are found by their objectName, the number as text, so id 1005 looks for "1005".
    return findChild<QWidget*>(QString::number(id));
}

void CPropertyPage::OnMessage(UINT, WPARAM, LPARAM) {}
