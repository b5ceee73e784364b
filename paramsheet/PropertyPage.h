#pragma once
// A tab of a property sheet. The page object exists from its construction; its controls (its
// "window") are built the first time the sheet shows it. The sheet drives a page through
// Activate (before the tab is shown) and Deactivate (before another tab is shown; FALSE keeps the
// page in front).
#include "DialogUnits.h"
#include "WinTypes.h"

#include <QRect>
#include <QString>
#include <QWidget>

class CPropertyPage : public QWidget {
    Q_OBJECT
  public:
    // templateId: the number of the page's dialog template; its size in dialog units gives the
    // page's minimum size.
    CPropertyPage(int templateId, QSize templateDialogUnits);
    ~CPropertyPage() override;

    int TemplateId() const { return m_templateId; }
    // The tab title.
    QString Title() const { return m_title ? *m_title : QString(); }

    // TRUE once the controls exist.
    BOOL HasWindow() const { return m_created; }
    // The handle that private messages are posted to; 0 until the controls exist.
    HWND Handle() const { return m_hwnd; }

    // Builds the controls and runs OnInitDialog the first time; then OnSetActive.
    BOOL Activate();
    // OnKillActive: FALSE keeps the page in front.
    BOOL Deactivate();

    // The page's control with that number, or nullptr (also before the controls exist).
    QWidget* GetDlgItem(int id) const;

  protected:
    // The tab shows this text (owned by the page) as its title.
    void UseTitle(const QString* title) { m_title = title; }

    // Creates the page's controls, each with its number as objectName.
    virtual void CreateControls() = 0;
    virtual BOOL OnInitDialog() { return TRUE; }
    virtual BOOL OnSetActive() { return TRUE; }
    virtual BOOL OnKillActive() { return TRUE; }
    // A private message posted to Handle().
    virtual void OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);

  private:
    int m_templateId;
    const QString* m_title = nullptr;
    BOOL m_created = FALSE;
    HWND m_hwnd = 0;
};
