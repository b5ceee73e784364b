/*
 * Keeps each control's range text in a map and sets it as the Qt tooltip only while active, and
 * gives the page base its defaults: a placeholder printout block between two star lines, and a
 * reload that reports FALSE.
 */
#include "ParamPageBase.h"

#include <QWidget>

void CToolTipCtrl::AddTool(QWidget* control, const QString& text) {
    m_tools[control] = text;
    if (m_active) {
        control->setToolTip(text);
    }
}

// Switching off clears every tooltip but keeps the texts, so a later Activate(TRUE) shows them
// again.
void CToolTipCtrl::Activate(BOOL active) {
    m_active = active;
    for (const auto& [control, text] : m_tools) {
        control->setToolTip(active ? text : QString());
    }
}

namespace {

constexpr int kPlaceholderStars = 46;

} // namespace

CParamPageBase::CParamPageBase() : m_bTooltipCreated(FALSE), m_bValuesLoaded(FALSE) {}

CParamPageBase::~CParamPageBase() = default;

BOOL CParamPageBase::AppendReport(std::string& text) {
    const std::string stars(kPlaceholderStars, '*');
    text += "\r\n" + stars + "\r\n" + "\t\t\t Not yet implemented!" + "\r\n" + stars + "\r\n" + "\r\n";
    return TRUE;
}

void CParamPageBase::NoOp() {}

BOOL CParamPageBase::DefaultTrue(int) {
    return TRUE;
}

WORD CParamPageBase::DefaultZero() {
    return 0;
}

BOOL CParamPageBase::ReloadValues() {
    return FALSE;
}
