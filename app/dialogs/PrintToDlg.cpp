/*
 * Builds the "Print to...." dialog: a prompt and two independent check boxes for printer and file.
 * Their texts come from numbered texts and can be edited through the label editor. The choice
 * lives in m_toPrinter and m_toFile: the boxes show it on opening and after each text edit, and
 * only accept copies the boxes back into it.
 */
#include "PrintToDlg.h"

#include "Globals.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr UINT kCaptionText = 10386; // "Print to...."
constexpr UINT kPromptText = 10387;  // "Please select the target for the print action:"
constexpr UINT kPrinterText = 10388; // "Printer"
constexpr UINT kFileText = 10389;    // "File"

} // namespace

CPrintToDlg::CPrintToDlg(QWidget* parent)
    : CDialogBase(parent), m_printer(NewControl<QCheckBox>(this, 1871)),
      m_file(NewControl<QCheckBox>(this, 22988)) {
    setObjectName("CPrintToDlg");
    auto* prompt = NewControl<QLabel>(this, 1872);
    m_labels = {{prompt, kPromptText}, {m_printer, kPrinterText}, {m_file, kFileText}};

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(m_printer);
    layout->addWidget(m_file);
    layout->addLayout(NewButtonRow(this));

    // After a text is edited, the texts are applied anew and the boxes are reset from the stored
    // choice, so clicks not yet accepted are dropped.
    m_labelEditor = new CLabelEditor(this, kCaptionText, [this] {
        ApplyTexts();
        m_printer->setChecked(m_toPrinter);
        m_file->setChecked(m_toFile);
    });
}

bool CPrintToDlg::OnInitDialog() {
    ApplyTexts();
    // m_labels[0] is the prompt, as the constructor orders the list; the check boxes register as
    // buttons.
    m_labelEditor->RegisterLabel(m_labels[0].control, kPromptText);
    m_labelEditor->RegisterButton(m_printer, kPrinterText);
    m_labelEditor->RegisterButton(m_file, kFileText);
    m_printer->setChecked(m_toPrinter);
    m_file->setChecked(m_toFile);
    return true;
}

void CPrintToDlg::ApplyTexts() {
    ::ApplyTexts(this, kCaptionText, m_labels);
}

// Cancel leaves the stored choice as it was, which starts with printer on and file off.
void CPrintToDlg::accept() {
    m_toPrinter = m_printer->isChecked();
    m_toFile = m_file->isChecked();
    QDialog::accept();
}
