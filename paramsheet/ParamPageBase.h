#pragma once
// The second base of every parameter page: its two flags, its title, its tooltip and six virtual
// operations in a fixed order. The parameter sheet creates each page with new, adds it as a tab
// (CPropertyPage: a QWidget with a title), calls ValidateAll and StoreValues on the page class,
// AppendReport and ReloadValues through this base, and deletes the page through the virtual
// destructor.
#include "WinTypes.h"

#include <QString>

#include <map>
#include <string>

class QWidget;

// A page's tooltip: range texts over its labels (the page's own tools) and over its edits.
class CToolTipCtrl {
  public:
    // Shows text over the control; a later tool for the same control replaces the earlier one.
    void AddTool(QWidget* control, const QString& text);
    void Activate(BOOL active);

  private:
    std::map<QWidget*, QString> m_tools;
    BOOL m_active = FALSE;
};

class CParamPageBase {
  public:
    CParamPageBase();
    // Slot 0.
    virtual ~CParamPageBase();
    CParamPageBase(const CParamPageBase&) = delete;
    CParamPageBase& operator=(const CParamPageBase&) = delete;

    // Slot 1: appends the page's block of the parameter printout (UTF-8, "\r\n" line ends).
    virtual BOOL AppendReport(std::string& text);
    // Slot 2: does nothing.
    virtual void NoOp();
    // Slot 3: TRUE whatever the argument.
    virtual BOOL DefaultTrue(int);
    // Slot 4: 0.
    virtual WORD DefaultZero();
    // Slot 5: re-reads the page's values from the parameter database.
    virtual BOOL ReloadValues();

    BOOL IsTooltipCreated() const { return m_bTooltipCreated; }
    BOOL AreValuesLoaded() const { return m_bValuesLoaded; }

  protected:
    BOOL m_bTooltipCreated;
    BOOL m_bValuesLoaded;
    QString m_strTitle;
    CToolTipCtrl m_ToolTip;
};
