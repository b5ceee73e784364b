#pragma once
// What the current-values and set-outputs windows share: a window handle for the link's and their
// own messages, the main window's handle for what they forward, endings from the opening or the
// run, a wait cursor that is restored once, and the controls they build.
#include "DialogBase.h"
#include "LabelEditor.h"
#include "WinTypes.h"

#include <QString>

#include <optional>
#include <vector>

class QGridLayout;
class QLabel;
class QRadioButton;

// A control's number and the id of its text.
struct ControlText {
    int id;
    UINT textId;
};

class CLinkDialog : public CDialogBase {
    Q_OBJECT
  public:
    // parentWindow receives what the window forwards (the main window).
    CLinkDialog(QWidget* parent, HWND parentWindow, UINT captionId);

    // Accepted or Rejected, also when the opening ended the window.
    int exec() override;

    HWND Handle() const { return m_hWnd; }
    CLabelEditor& LabelEditor() { return *m_labelEditor; }

  protected:
    virtual void OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
    // OK, Enter on the OK button, Esc and the close box.
    virtual void OnOK() = 0;
    void accept() override { OnOK(); }
    void reject() override { OnOK(); }

    // Ends the window; during OnInitDialog the opening then returns false.
    void EndDialog(int code);
    bool Ended() const { return m_ended; }
    void PostToSelf(UINT msg);
    void PostToParent(UINT msg);

    void ShowWaitCursor();
    void RestoreWaitCursor();
    // The controller refused a request: says so with the text the first time only.
    void ShowRefusalOnce(UINT textId);

    // Sets the caption and every text of the table, buttons included.
    virtual void ApplyTexts();
    // In language-generation mode: the labels a left click edits and the buttons whose click edits
    // their own text.
    void RegisterTexts(const std::vector<ControlText>& labels, const std::vector<ControlText>& buttons);
    void AddTexts(const std::vector<ControlText>& texts);

    template <class Control> Control* Ctl(int id) const { return findChild<Control*>(QString::number(id)); }
    void EnableControls(const std::vector<int>& ids, bool enabled) const;
    void ShowControls(const std::vector<int>& ids, bool shown) const;

  private:
    HWND m_hWnd;
    HWND m_parentWindow;
    UINT m_captionId;
    std::vector<LabelText> m_texts;
    CLabelEditor* m_labelEditor;
    int m_initEnd = -1;
    bool m_ended = false;
    bool m_waitCursor = false;
    bool m_refusalShown = false;
};

// The link is up (there is no link object in language-generation mode).
bool LinkConnected();
bool LinkIdle();
void CancelLinkTransfer();
// A refused request ends without an answer to fetch; this frees the link for the next request.
void TakeRefusedAnswer();

// The text that says why the controller cannot be served: the link is down, or the controller
// runs no application.
inline constexpr UINT kTextLinkDown = 10010;
inline constexpr UINT kTextNoApplication = 10071;
std::optional<UINT> ControllerRefusal();
// MOR: asks for the current values, answered as WM_REPLY_RECEIVED; a busy link sends nothing.
void RequestMorCurrentValues(HWND window);

// A read-only value field: sunken, right-aligned.
QLabel* NewValueField(QWidget* parent, int id);
// A radio button that the program checks and clears; outside language-generation mode the user
// cannot change it.
QRadioButton* NewStateButton(QWidget* parent, int id);
// label, value, unit[, value, unit] in one row of the grid; 0 leaves a cell empty.
struct ValueRow {
    int label;
    int value;
    int unit;
    int value2 = 0;
    int unit2 = 0;
};
void AddValueRows(QWidget* parent, QGridLayout* grid, const std::vector<ValueRow>& rows);
// The text of a value field as a whole number (0 when it shows none).
int ShownInteger(const QLabel* field);
