#include "PropertyPage.h"

#include "WindowHandle.h"

namespace {

// Horizontal and vertical pixels of four dialog units across and eight down.
constexpr int kBaseUnitX = 6;
constexpr int kBaseUnitY = 13;

int ScaleX(int units) {
    return (units * kBaseUnitX + 2) / 4;
}
int ScaleY(int units) {
    return (units * kBaseUnitY + 4) / 8;
}

} // namespace

QRect DialogUnitsToPixels(const QRect& dialogUnits) {
    return QRect(ScaleX(dialogUnits.x()), ScaleY(dialogUnits.y()), ScaleX(dialogUnits.width()),
                 ScaleY(dialogUnits.height()));
}

CPropertyPage::CPropertyPage(int templateId, QSize templateDialogUnits) : m_templateId(templateId) {
    setMinimumSize(DialogUnitsToPixels(QRect(QPoint(0, 0), templateDialogUnits)).size());
}

CPropertyPage::~CPropertyPage() {
    if (m_hwnd) {
        UnregisterWindow(m_hwnd);
    }
}

BOOL CPropertyPage::Activate() {
    if (!m_created) {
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
    return findChild<QWidget*>(QString::number(id));
}

void CPropertyPage::OnMessage(UINT, WPARAM, LPARAM) {}
