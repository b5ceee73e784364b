#pragma once
// The main window's toolbar: six buttons for the most used commands, each with a label under its
// picture and a tooltip that names the controller family of the run.
#include "WinTypes.h"

#include <QToolBar>

#include <string>

class QAction;

// Text id of the tooltip of a toolbar command for a family; 0 for any other command.
UINT ToolTipTextId(UINT command, BYTE family);

class CMainToolBar : public QToolBar {
    Q_OBJECT
  public:
    explicit CMainToolBar(QWidget* parent);

    // Adds the pictures and buttons, labels in the language loaded now.
    BOOL Create();

    void CheckButton(UINT command, BOOL check);
    void EnableButton(UINT command, BOOL enable);
    BOOL IsButtonChecked(UINT command) const;
    BOOL IsButtonEnabled(UINT command) const;
    // The tooltip text of a button in the current language; empty for any other command.
    std::string OnToolTipNeedText(UINT command);

  signals:
    void CommandTriggered(UINT command);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QAction* Button(UINT command) const;

    std::string m_toolTipText;
};
