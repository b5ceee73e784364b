/*
 * Builds the main toolbar from a fixed table of entries and maps its buttons back to command
 * numbers. Create adds one action per entry, or a separator where the command is 0. It tags each
 * action and its button with the command number and emits CommandTriggered with that number when
 * the action is triggered. The state accessors find an action by that tag and do nothing before
 * Create has run. The event filter installed on each button answers tooltip events with a text
 * chosen per device family.
 */
#include "MainToolBar.h"

#include "Commands.h"
#include "Globals.h"
#include "Pictures.h"
#include "TextServer.h"

#include <QAction>
#include <QActionGroup>
#include <QHelpEvent>
#include <QToolButton>
#include <QToolTip>

#include <array>

namespace {

enum class ButtonStyle { CheckGroup, Button };

struct ToolBarEntry {
    UINT command; // 0: a separator
    unsigned picture;
    UINT labelId;
    ButtonStyle style;
    UINT toolTipMor;
    UINT toolTipKelm;
};

// Separators are recognised by command 0 alone; their other fields are never read.
constexpr ToolBarEntry kSeparator{0, 0, 0, ButtonStyle::Button, 0, 0};

constexpr std::array kEntries{
    ToolBarEntry{ID_TOOL_CONNECT, IDB_TOOL_CONNECT, 10378, ButtonStyle::CheckGroup, 12702, 13600},
    ToolBarEntry{ID_TOOL_DISCONNECT, IDB_TOOL_DISCONNECT, 10379, ButtonStyle::CheckGroup, 12703, 13601},
    kSeparator,
    ToolBarEntry{ID_INIT_ANGLES, IDB_TOOL_INITIALISATION, 10391, ButtonStyle::Button, 12705, 12705},
    kSeparator,
    ToolBarEntry{ID_ERROR_MEMORY, IDB_TOOL_ERROR_LOG, 10380, ButtonStyle::Button, 12708, 13605},
    ToolBarEntry{ID_TOOL_CURRENT_VALUES, IDB_TOOL_CURRENT_VALUES, 10381, ButtonStyle::Button, 12707, 13604},
    ToolBarEntry{ID_TOOL_SET_OUTPUTS, IDB_TOOL_SET_OUTPUTS, 10382, ButtonStyle::Button, 12710, 13607},
};

constexpr QSize kButtonSize{45, 33};

const char* const kCommandProperty = "command";

} // namespace

// Separators are skipped so that asking for command 0 returns 0 rather than a separator's tooltip.
// Example: ID_INIT_ANGLES gives the same text for MOR and KELM, ID_ERROR_MEMORY a different one.
UINT ToolTipTextId(UINT command, BYTE family) {
    for (const ToolBarEntry& entry : kEntries) {
        if (entry.command != 0 && entry.command == command)
            return family == kFamilyKelm ? entry.toolTipKelm : entry.toolTipMor;
    }
    return 0;
}

CMainToolBar::CMainToolBar(QWidget* parent) : QToolBar(parent) {
    setObjectName(QString::number(IDC_TOOLBAR));
    setMovable(false);
    setFloatable(false);
    setIconSize(kButtonSize);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

BOOL CMainToolBar::Create() {
    // The group is parented to the toolbar and lives as long as it. Exclusive checking means
    // checking the connect button unchecks the disconnect button and the reverse.
    auto* checkGroup = new QActionGroup(this);
    checkGroup->setExclusive(true);
    for (const ToolBarEntry& entry : kEntries) {
        if (entry.command == 0) {
            addSeparator();
            continue;
        }
        QAction* action = addAction(QIcon(LoadPicture(entry.picture)),
                                    QString::fromStdString(g_pTextServer->LoadText(entry.labelId)));
        action->setObjectName(QString::number(entry.command));
        action->setProperty(kCommandProperty, entry.command);
        if (entry.style == ButtonStyle::CheckGroup) {
            action->setCheckable(true);
            checkGroup->addAction(action);
        }
        // In the language-generation mode every button is created disabled, and EnableButton can
        // change that afterwards.
        action->setEnabled(!g_LanguageEditMode);
        connect(action, &QAction::triggered, this,
                [this, command = entry.command] { emit CommandTriggered(command); });
        QWidget* button = widgetForAction(action);
        button->setObjectName(QString::number(entry.command));
        // The button is filtered so that its tooltip events reach eventFilter rather than showing
        // the action's default text.
        button->installEventFilter(this);
    }
    return TRUE;
}

QAction* CMainToolBar::Button(UINT command) const {
    for (QAction* action : actions()) {
        // Separators carry no command property and convert to 0, and the isSeparator test keeps
        // them from matching a lookup for 0.
        if (action->property(kCommandProperty).toUInt() == command && !action->isSeparator())
            return action;
    }
    // An unknown command yields null, so CheckButton and EnableButton then do nothing and both
    // state queries return FALSE.
    return nullptr;
}

void CMainToolBar::CheckButton(UINT command, BOOL check) {
    if (QAction* action = Button(command))
        action->setChecked(check);
}

void CMainToolBar::EnableButton(UINT command, BOOL enable) {
    if (QAction* action = Button(command))
        action->setEnabled(enable);
}

BOOL CMainToolBar::IsButtonChecked(UINT command) const {
    const QAction* action = Button(command);
    return action != nullptr && action->isChecked();
}

BOOL CMainToolBar::IsButtonEnabled(UINT command) const {
    const QAction* action = Button(command);
    return action != nullptr && action->isEnabled();
}

std::string CMainToolBar::OnToolTipNeedText(UINT command) {
    const UINT textId = ToolTipTextId(command, g_DeviceFamily);
    // A command without a table entry gets an empty text; eventFilter still passes it to QToolTip,
    // which shows nothing for an empty string.
    if (textId == 0)
        return {};
    m_toolTipText = g_pTextServer->LoadText(textId);
    return m_toolTipText;
}

bool CMainToolBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QToolBar::eventFilter(watched, event);
    auto* button = qobject_cast<QToolButton*>(watched);
    // Returning false here lets the event continue to the watched object unhandled.
    if (button == nullptr || button->defaultAction() == nullptr)
        return false;
    const std::string text = OnToolTipNeedText(button->defaultAction()->property(kCommandProperty).toUInt());
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), QString::fromStdString(text), button);
    // Returning true consumes the event, so the toolbar's own tooltip handling does not show a
    // second text.
    return true;
}
