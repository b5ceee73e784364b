#pragma once
// The three small dialogs that change one KELM parameter in the parameter database: a number
// within its range, the eight bit flags of key 42, or a choice from a list. OK stores the value
// with the changed mark; nothing goes to the controller.
#include "DialogBase.h"
#include "KelmEditChecks.h"
#include "ParamRecords.h"
#include "ValueRules.h"
#include "WinTypes.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// What the three share: the key, its name label 1959 and the record read when the dialog opens.
class CChangeParamBase : public CDialogBase {
    Q_OBJECT
  public:
    CChangeParamBase(QWidget* parent, int key, const char* caption);

    int Key() const { return m_key; }

  protected:
    // The name label and the record; FALSE (after message 10070) when the parameter is missing.
    BOOL OpenRecord();
    // Stores value with the changed mark and closes with IDOK; a value equal to the one shown
    // closes without storing. Message 10070 when storing fails, and the dialog stays open.
    void TakeValue(double value, double shown);
    int WholeRecordValue() const { return WholeValue(m_record.Val_Data); }
    // The dialog's controls go here, above the OK and Cancel row.
    QVBoxLayout* Body() const { return m_body; }

    NumValueRec m_record;

  private:
    int m_key;
    QLabel* m_name;
    QVBoxLayout* m_body;
};

class CChangeParamDlg : public CChangeParamBase {
    Q_OBJECT
  public:
    CChangeParamDlg(QWidget* parent, int key);

  protected:
    bool OnInitDialog() override;
    void accept() override;

  private:
    QLineEdit* m_value;
    QLabel* m_unit;
    QLabel* m_range;
    ValueLimits m_limits;
};

class CChangeParamBitsDlg : public CChangeParamBase {
    Q_OBJECT
  public:
    CChangeParamBitsDlg(QWidget* parent, int key);

  protected:
    bool OnInitDialog() override;
    void accept() override;

  private:
    std::vector<QCheckBox*> m_boxes;
};

class CChangeParamChoiceDlg : public CChangeParamBase {
    Q_OBJECT
  public:
    CChangeParamChoiceDlg(QWidget* parent, int key);

  protected:
    bool OnInitDialog() override;
    void accept() override;

  private:
    ChoiceLayout m_layout;
    QLabel* m_highLabel;
    QComboBox* m_high;
    QLabel* m_lowLabel;
    QComboBox* m_low;
};
