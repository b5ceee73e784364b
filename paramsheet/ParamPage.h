#pragma once
// The engine of the parameter pages. A page is a PageTable plus hooks: the engine builds the
// controls, loads the values when WM_PAGE_LOAD arrives after the controls exist, shows labels,
// units and range tips, refuses out-of-range input (beep, focus, selection), stores the changed
// values in the page's order, re-reads them, and writes the page's printout block.
//
// A page class:
//     class CMyPage : public CParamPage {
//       public:
//         CMyPage() : CParamPage(MyPageTable()) {}   // the table lives as long as the program
//         BOOL CheckSomething() { return CheckField(1680); }
//       protected:
//         void OnBoxClicked(int box) override;         // rules of its own, where it has any
//     };
// The hooks below are called at fixed points of the engine's steps; each one's default does
// nothing. The engine's steps (ReadFields, StoreField, CheckField, ...) are there for pages whose
// own rules replace a whole step.
#include "ParamPageBase.h"
#include "ParamPageTable.h"
#include "ParamRecords.h"
#include "PropertyPage.h"

#include <map>
#include <optional>
#include <set>
#include <string>

class CLabelEditor;
class QAbstractButton;
class QComboBox;
class QLineEdit;

// Texts of the page engine.
inline constexpr UINT kTextParameterMissing = 10070;
inline constexpr UINT kTextPointMissing = 10292;
inline constexpr UINT kTextRange = 10277;
inline constexpr UINT kTextMinimum = 10279;
inline constexpr UINT kTextMaximum = 10280;
inline constexpr UINT kTextEnabled = 10739;
inline constexpr UINT kTextDisabled = 10740;
// The unit label of unit code u shows text kUnitTextBase + u.
inline constexpr UINT kUnitTextBase = 12499;
// Size of the pages' dialog templates, in dialog units.
inline constexpr QSize kPageTemplateSize{365, 210};

// The head of a page's printout block: blank lines, two lines of stars and the title.
std::string ReportHeader(UINT titleText);
// Two lines of 76 '*', each ended by "\r\n".
std::string ReportStarLines();

class CParamPage : public CPropertyPage, public CParamPageBase {
  public:
    explicit CParamPage(const PageTable& table);
    ~CParamPage() override;

    // WM_PAGE_LOAD: reads the values and shows them; FALSE when a parameter is missing.
    BOOL OnPageLoad();
    // The range checks in the page's order; FALSE at the first refused edit.
    virtual BOOL ValidateAll();
    // Writes the changed values into the parameter database, in the page's order; ValidateAll has
    // checked them.
    virtual BOOL StoreValues();
    BOOL ReloadValues() override;
    BOOL AppendReport(std::string& text) override;

    // The range check of one edit: FALSE (beep, focus, selection) when refused.
    BOOL CheckField(int edit);
    // Sets the labels, captions and unit labels and marks what may not be edited.
    BOOL ApplyTexts();
    void BuildRangeTips();
    void CommitLabelEdit();
    void BeginLabelEdit(int ctrlId, UINT textId);
    // What describes the page.
    const PageTable& Table() const { return m_table; }

  protected:
    // The load does nothing when this gives FALSE.
    virtual BOOL CanLoad() { return TRUE; }
    // After each field has been read (load and reload).
    virtual void OnFieldRead(const PageField&) {}
    // After the fields, for values the table does not describe; FALSE ends like a missing field.
    virtual BOOL ReadOwnValues() { return TRUE; }
    // The last step of a successful load.
    virtual void OnLoaded() {}
    // A ReloadValues of a page that is not loaded.
    virtual void OnReloadUnloaded() {}
    // After a click on a check box has been taken (outside the language-generation mode).
    virtual void OnBoxClicked(int) {}
    // The user chose an item of a combo box.
    virtual void OnComboSelected(int) {}
    // TRUE: a click on a check box is taken (or opens the label editor) only once loaded.
    virtual BOOL BoxesNeedLoad() const { return FALSE; }
    // TRUE: outside the language-generation mode a click on a check box is taken only once loaded
    // (before, it changes the box on screen only); the caption editor opens at any time.
    virtual BOOL BoxStatesNeedLoad() const { return FALSE; }
    // After the table's fields, for values the table does not describe.
    virtual BOOL StoreOwnValues() { return TRUE; }
    // TRUE: the printout always comes from the controls (FALSE without them).
    virtual BOOL ReportFromControls() const { return FALSE; }
    // A printout line of kind Own, appended to out; FALSE ends the printout without a section.
    virtual BOOL OwnReportLine(const ReportLine&, std::string*) const { return FALSE; }
    // The key asked whether a click may change the box: its bit's key, or its switch parameter's.
    virtual int BoxKey(int box) const;

    // Steps of the engine.
    BOOL ReadFields();
    void ApplyEditLocks();
    BOOL ReadField(const PageField& field);
    BOOL StoreField(const PageField& field);
    // A field as the store order reaches it: a field of a store row goes with its row.
    BOOL StoreInOrder(const PageField& field);
    BOOL StoreRow(const std::vector<int>& row);
    void ApplyEnableRules();
    // A click on a check box: the label editor in the language-generation mode; otherwise the
    // state is taken when the box's parameter may be edited, else the box springs back.
    void TakeBoxClick(int box);
    // Beep; the edit takes the focus with its text selected.
    void Refuse(int edit);

    const PageField* FieldOfControl(int control) const;
    const PageField* FieldOfKey(int key) const;
    const PageControl* TableControl(int id) const;
    std::string ComboItemText(int combo, double value) const;
    NumValueRec* ValueCopy(int key);
    CurveRec* CurveCopy(int key);
    QLineEdit* Edit(int id) const;
    QComboBox* Combo(int id) const;
    QAbstractButton* Box(int id) const;
    // The number an edit holds, rounded to its field's decimals (an identifier: its hexadecimal
    // number); 0 for a text that is no number.
    double EditValue(int edit) const;
    // TRUE while an edit holds the text the page last showed in it (the user has not changed it).
    BOOL IsUntouched(int edit) const;
    // The edit shows text as the page's own (load, reload, store).
    void ShowEditText(int edit, const std::string& text);
    // The text of a curve point as it is stored: an untouched point's item of the stored list, else
    // the typed number in the axis's decimals.
    std::string PointText(const std::string& list, int decimals, int index, int edit) const;
    // What the value of an edit may be: its number's or its curve axis's limits and wire type.
    std::optional<ValueLimits> EditLimits(int edit) const;
    // The same for the value copy of key, or of its curve's axis where axis >= 0.
    std::optional<ValueLimits> KeyLimits(int key, int axis) const;
    BOOL IsBoxChecked(int box) const;
    void SetBox(int box, BOOL checked);
    // The text a printout shows of an edit or combo box, and the point texts of a curve's axis: from
    // the controls once loaded, else from the parameter database (a missing parameter: message 10070).
    BOOL ValueText(int control, std::string* text) const;
    BOOL AxisTexts(int key, int axis, std::vector<std::string>* texts) const;
    // The unit a printout line ends with: its text, or its parameter's or curve axis's own unit.
    BOOL ReportUnitText(const ReportLine& line, std::string* unit) const;

    void CreateControls() override;
    BOOL OnInitDialog() override;
    BOOL OnKillActive() override;
    void OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ShowCombo(const PageField& field, double value);
    void ShowFlag(const PageField& field, double value);
    void ShowCurve(const PageField& field);
    BOOL StoreNumber(const PageField& field, double value, bool evenUnchanged = false);
    BOOL StoreCombo(const PageField& field);
    BOOL StoreFlag(const PageField& field);
    BOOL StoreString(const PageField& field);
    BOOL StoreCurve(const PageField& field);
    BOOL UnitCode(RangeSource unitOf, BYTE* code) const;
    BOOL FillLabelTable();
    UINT BoxCaption(int box) const;
    // The printout shows what the controls show.
    bool FromControls() const;
    QString BuildRangeText(RangeSource range) const;
    BOOL ReportLineText(const ReportLine& line, std::string* out) const;
    // Begins the wait cursor of a load or reload that shows it while reading.
    void BeginLoadCursor(LoadCursor cursor);
    // Takes down the cursor BeginLoadCursor began, if it is on.
    void EndLoadCursor();
    // The end of a successful load or reload that ends a wait cursor begun elsewhere.
    static void EndForeignCursor(LoadCursor cursor);
    BOOL FlagState(int box, BOOL* set) const;
    // The decimals of an edit's number or curve axis.
    int EditDecimals(int edit) const;
    // The edit holds a complete number in its field's form.
    bool HoldsNumber(int edit) const;
    // The value of an edit's parameter or curve point as stored; nothing for a missing point.
    std::optional<double> StoredValue(int edit) const;
    // The edit as the checks see it; nothing for an edit without limits.
    std::optional<FieldEntry> Entry(int edit) const;
    BOOL CurveRowText(const ReportLine& line, std::string* text) const;

    const PageTable& m_table;
    std::map<int, NumValueRec> m_values;
    std::map<int, CurveRec> m_curves;
    std::map<int, std::string> m_strings;
    // Edits: the text the page last showed.
    std::map<int, QString> m_shownTexts;
    // Check boxes: the state the page takes as the user's, and the state last read or written.
    std::map<int, BOOL> m_boxes;
    std::map<int, BOOL> m_storedBoxes;
    // Controls the engine locked because the database holds their parameter read-only.
    std::set<int> m_lockedControls;
    CLabelEditor* m_labelEditor = nullptr;
    BOOL m_labelTableFilled = FALSE;
    BOOL m_checking = FALSE;
    bool m_loadCursorShown = false;
};
