#pragma once
// "Insert comment": asks for the header of a printout or export.
#include "DialogBase.h"
#include "DocumentHeader.h"
#include "LabelEditor.h"
#include "WinTypes.h"

class QLineEdit;
class QPlainTextEdit;

inline constexpr int kChassisNumberLimit = 50;
inline constexpr int kBusDescriptionLimit = 50;
inline constexpr int kCommentLimit = 255;

class CCommentDlg : public CDialogBase {
    Q_OBJECT
  public:
    explicit CCommentDlg(QWidget* parent);

    // toRecord TRUE copies the dialog's fields into the header, FALSE the header into the dialog.
    BOOL ExchangeHeader(DocumentHeader* header, BOOL toRecord);

    CLabelEditor& LabelEditor() { return *m_labelEditor; }

  protected:
    bool OnInitDialog() override;
    void accept() override;

  private:
    void ApplyTexts();
    void UpdateFields();

    DocumentHeader m_fields;
    std::vector<LabelText> m_labels;
    QLineEdit* m_chassis;
    QLineEdit* m_bus;
    QLineEdit* m_user;
    QLineEdit* m_date;
    QPlainTextEdit* m_comment;
    CLabelEditor* m_labelEditor;
};

// The owners' calling sequence: offers the header's last texts once it has been filled, and on
// OK stores the dialog's texts in it. False when the user cancelled.
bool EditDocumentHeader(QWidget* parent, DocumentHeader& header);
