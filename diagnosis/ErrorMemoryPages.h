#pragma once
// The pages of the error-memory sheet: a full and a compact page per MOR error, a list page per
// KELM error kind, and the page that shows "Transfer data" or that no error is stored.
#include "ErrorMemoryPayloads.h"
#include "LabelEditor.h"
#include "WinTypes.h"

#include <QWidget>

#include <string>
#include <vector>

class QLabel;
class QTreeWidget;

inline constexpr UINT kTextTransferData = 10640;
inline constexpr UINT kTextNoErrors = 10066;

class CEDTPage : public QWidget {
    Q_OBJECT
  public:
    explicit CEDTPage(UINT textId = kTextTransferData);
    void SetTextId(UINT textId);

  private:
    void ApplyTexts();

    UINT m_textId;
    QLabel* m_text;
    CLabelEditor* m_labelEditor;
};

// As large as a full error page.
class CEDTPage_Big : public CEDTPage {
    Q_OBJECT
  public:
    explicit CEDTPage_Big(UINT textId = kTextTransferData);
};

// A page builds its controls the first time it shows.
class CEMDataPage : public QWidget {
    Q_OBJECT
  public:
    CEMDataPage();

    // Copies the entry and sets the tab title; called before the page is added.
    void SetEntry(const ErrorMemoryEntry* entry, BOOL shortForm);
    const QString& Title() const { return m_title; }
    // Appends the page's block of the error file.
    void AppendReport(std::string& text) const;

  protected:
    void showEvent(QShowEvent* event) override;
    virtual void OnInitDialog();
    void ShowEntry();

    ErrorMemoryEntry m_entry;
    QString m_title;
    BOOL m_shortForm = FALSE;
    BOOL m_initialised = FALSE;
    std::vector<LabelText> m_labels;

  private:
    void SetTexts();
    void BuildEditingTable();

    CLabelEditor* m_labelEditor = nullptr;
};

// The compact view: the error's name, its times and counters, and "->" to the full pages.
class CEMDataPage_Short : public CEMDataPage {
    Q_OBJECT
  public:
    // The "->" button posts WM_ERRMEM_SHOW_DETAIL to sheet.
    explicit CEMDataPage_Short(HWND sheet);

  protected:
    void OnInitDialog() override;

  private:
    void OnShowDetail();

    HWND m_sheet;
};

class CEMDataPage_KELM : public QWidget {
    Q_OBJECT
  public:
    CEMDataPage_KELM();

    // The kind's four records stay in the sheet's table.
    void SetData(const KelmKindRecords* records, BYTE kind);
    const QString& Title() const { return m_title; }
    BYTE Kind() const { return m_kind; }
    void AppendReport(std::string& text) const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void InsertColumns();
    void FillList();

    const KelmKindRecords* m_records = nullptr;
    BYTE m_kind = 0;
    QString m_title;
    bool m_initialised = false;
    QTreeWidget* m_list = nullptr;
};
