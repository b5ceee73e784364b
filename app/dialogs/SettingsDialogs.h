#pragma once
// The settings dialogs: serial port, MOR controller address and controller
// family.
#include "DialogBase.h"
#include "WinTypes.h"

class QCheckBox;
class QLineEdit;

// "MOR Adress": the address of the MOR controller for the next connection.
class CAddressDlg : public CDialogBase {
    Q_OBJECT
  public:
    explicit CAddressDlg(QWidget* parent);

  protected:
    bool OnInitDialog() override;
    void accept() override;

  private:
    void OnChangeAddress(const QString& text);

    QLineEdit* m_address;
};

// The controller family of this run.
class CHardwareSelectDlg : public CDialogBase {
    Q_OBJECT
  public:
    explicit CHardwareSelectDlg(QWidget* parent);

  protected:
    bool OnInitDialog() override;
    void accept() override;

  private:
    void OnFamilyBox(QCheckBox* clicked);

    QCheckBox* m_mor;
    QCheckBox* m_kelm;
};
