#pragma once
// "Misuse pages": reads the controller's two misuse records, shows them on two pages, clears them on
// request and reads them again.
#include "DialogBase.h"
#include "LabelEditor.h"
#include "MisuseRecord.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;

inline constexpr int IDC_MISUSE_DELETE = 22993;
inline constexpr int IDC_MISUSE_REREAD = 22994;

// The numbered controls of one misuse page.
struct MisusePageIds {
    int group;
    int description;
    UINT descriptionText;
    int status;
    std::array<int, 2> first; // label, value
    std::array<int, 2> last;
    std::array<int, 2> count;
    int conditionsGroup;
    std::array<int, kMisuseConditionCount> conditions; // bits 0 to 6
};

// One page: the record's occurrences, count and conditions; the user cannot change them.
class CMisusePage : public QWidget {
    Q_OBJECT
  public:
    CMisusePage(const MisusePageIds& ids, QWidget* parent);

    // Takes the record; an initialised page shows it at once, others when they open.
    void SetData(const MisuseRecord* record);
    void OnInitDialog();

  protected:
    // Sets every label from the text server.
    virtual void SetTexts();
    virtual void ShowData();
    virtual void OnConditionClicked(int bit);
    void SetLabel(int id, UINT textId);
    QLabel* AddRow(class QGridLayout* grid, int row, const std::array<int, 2>& ids);

    MisusePageIds m_ids;
    MisuseRecord m_record;
    bool m_initialised = false;
    std::array<QCheckBox*, kMisuseConditionCount> m_conditions{};
    class QGridLayout* m_rows = nullptr;
};

// Maximum bending angle (template 219).
class CMU1Page : public CMisusePage {
    Q_OBJECT
  public:
    explicit CMU1Page(QWidget* parent = nullptr);
};

// Emergency release button (template 220), with the last bending angle; the page that edits its texts
// in the language-generation mode.
class CMU2Page : public CMisusePage {
    Q_OBJECT
  public:
    explicit CMU2Page(QWidget* parent = nullptr);

  protected:
    void SetTexts() override;
    void ShowData() override;
    void OnConditionClicked(int bit) override;

  private:
    CLabelEditor* m_labelEditor;
};

class CMisuseSheet : public CDialogBase {
    Q_OBJECT
  public:
    CMisuseSheet(const QString& caption, QWidget* parent, int selectPage);
    ~CMisuseSheet() override;

    void OnDeleteMisuseData();
    void OnRereadMisuseData();

    CMU1Page* FirstPage() const { return m_page1; }
    CMU2Page* SecondPage() const { return m_page2; }

  protected:
    bool OnInitDialog() override;

  private:
    void OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void OnFetchMisuseData();
    void OnMisuseData1Received();
    void OnMisuseData2Received();
    void OnLinkError();
    void OnMisuseDataCleared();
    // The link and program checks before each read; FALSE ends the sheet.
    BOOL ControllerReady();
    std::vector<BYTE> CopyAnswer();
    void EnableButtons(bool enable);

    HWND m_hWnd = 0;
    MisuseRecord m_maximumAngle;
    MisuseRecord m_emergencyRelease;
    CMU1Page* m_page1 = nullptr; // none in the language-generation mode
    CMU2Page* m_page2 = nullptr;
    QTabWidget* m_tabs;
    QPushButton* m_reread;
    QPushButton* m_delete;
    bool m_ending = false;
};

// The misuse sheet with the caption text 10726 and page 0 selected; its modal result.
int RunMisuseSheet(QWidget* parent);
