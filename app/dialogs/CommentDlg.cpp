/*
 * Shows the header dialog with five label/field rows and OK/Cancel, keeping the header in
 * m_fields. EditDocumentHeader copies a header that was filled before into the dialog, runs it,
 * and on OK copies m_fields back. OnInitDialog stamps the current date and user id in normal mode.
 * In language-edit mode it registers the labels for in-place editing instead. accept reads back
 * only chassis, bus and comment; user and date are read-only.
 */
#include "CommentDlg.h"

#include "Globals.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <ctime>

namespace {

// Caption text id, also used by the label editor for right clicks.
constexpr UINT kCaptionText = 10731;

struct FieldLabel {
    int id;
    UINT textId;
};
// Label control id and text id per row, in the same order as the fields array in the constructor.
constexpr FieldLabel kFieldLabels[] = {
    {1869, 10732}, // "Chassis no:"
    {1867, 10733}, // "Bus description:"
    {1866, 10500}, // "Username:"
    {1782, 10734}, // "Date:"
    {1783, 10735}, // "Comment:"
};

QString ToEditLines(const std::string& text) {
    // The edit control works with "\n" line ends, while the record stores "\r\n".
    return QString::fromStdString(text).replace("\r\n", "\n");
}

std::string ToRecordLines(const QString& text) {
    // Copied first because replace changes the string it is called on.
    return QString(text).replace("\n", "\r\n").toStdString();
}

} // namespace

CCommentDlg::CCommentDlg(QWidget* parent)
    : CDialogBase(parent), m_chassis(NewControl<QLineEdit>(this, 1870)),
      m_bus(NewControl<QLineEdit>(this, 1345)), m_user(NewControl<QLineEdit>(this, 1344)),
      m_date(NewControl<QLineEdit>(this, 1360)), m_comment(NewControl<QPlainTextEdit>(this, 1361)) {
    setObjectName("CCommentDlg");
    m_chassis->setMaxLength(kChassisNumberLimit);
    m_bus->setMaxLength(kBusDescriptionLimit);
    m_user->setReadOnly(true);
    m_date->setReadOnly(true);
    // Line ends count as two characters, matching how the comment is stored.
    LimitStoredLength(m_comment, [] { return kCommentLimit; });

    auto* grid = new QGridLayout(this);
    QWidget* fields[] = {m_chassis, m_bus, m_user, m_date, m_comment};
    // Five rows match both kFieldLabels and the fields array; the button row goes below them in
    // row 5.
    for (int row = 0; row < 5; ++row) {
        auto* label = NewControl<QLabel>(this, kFieldLabels[row].id);
        m_labels.push_back({label, kFieldLabels[row].textId});
        grid->addWidget(label, row, 0, Qt::AlignTop);
        grid->addWidget(fields[row], row, 1);
    }
    grid->addLayout(NewButtonRow(this), 5, 0, 1, 2);

    // After each committed edit, labels and field contents are redrawn from the server and
    // m_fields.
    m_labelEditor = new CLabelEditor(this, kCaptionText, [this] {
        ApplyTexts();
        UpdateFields();
    });
}

BOOL CCommentDlg::ExchangeHeader(DocumentHeader* header, BOOL toRecord) {
    if (toRecord) {
        *header = m_fields;
    } else {
        m_fields = *header;
    }
    return TRUE;
}

bool CCommentDlg::OnInitDialog() {
    ApplyTexts();
    // In language-edit mode the fields are not stamped or filled from m_fields at this point.
    if (g_LanguageEditMode) {
        for (const LabelText& label : m_labels) {
            m_labelEditor->RegisterLabel(label.control, label.textId);
        }
        return true;
    }
    // Normal mode always overwrites date and user, even when the header brought earlier values.
    m_fields.date = FormatHeaderDate(std::time(nullptr));
    m_fields.userId = g_UserId;
    UpdateFields();
    return true;
}

void CCommentDlg::ApplyTexts() {
    ::ApplyTexts(this, kCaptionText, m_labels);
}

void CCommentDlg::UpdateFields() {
    m_chassis->setText(QString::fromStdString(m_fields.chassisNumber));
    m_bus->setText(QString::fromStdString(m_fields.busDescription));
    m_user->setText(QString::fromStdString(m_fields.userId));
    m_date->setText(QString::fromStdString(m_fields.date));
    m_comment->setPlainText(ToEditLines(m_fields.comment));
}

void CCommentDlg::accept() {
    m_fields.chassisNumber = m_chassis->text().toStdString();
    m_fields.busDescription = m_bus->text().toStdString();
    // Only the three editable fields are read; userId and date keep the values set before the
    // dialog showed.
    m_fields.comment = ToRecordLines(m_comment->toPlainText());
    QDialog::accept();
}

bool EditDocumentHeader(QWidget* parent, DocumentHeader& header) {
    CCommentDlg dialog(parent);
    // An empty date is taken as a header never filled, so the dialog starts blank. The copy
    // happens before exec, so OnInitDialog already sees it.
    if (!header.date.empty()) {
        dialog.ExchangeHeader(&header, FALSE);
    }
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    // On Cancel the header is left untouched.
    dialog.ExchangeHeader(&header, TRUE);
    return true;
}
