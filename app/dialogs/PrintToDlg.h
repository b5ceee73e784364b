#pragma once
// "Print to....": printer or print file.
#include "DialogBase.h"
#include "LabelEditor.h"
#include "WinTypes.h"

class QCheckBox;

class CPrintToDlg : public CDialogBase {
    Q_OBJECT
  public:
    explicit CPrintToDlg(QWidget* parent);

    // The state of "File" after the dialog: TRUE prints into a file, whatever "Printer" shows.
    BOOL IsToFile() const { return m_toFile; }

    CLabelEditor& LabelEditor() { return *m_labelEditor; }

  protected:
    bool OnInitDialog() override;
    void accept() override;

  private:
    void ApplyTexts();

    BOOL m_toPrinter = TRUE;
    BOOL m_toFile = FALSE;
    std::vector<LabelText> m_labels;
    QCheckBox* m_printer;
    QCheckBox* m_file;
    CLabelEditor* m_labelEditor;
};
