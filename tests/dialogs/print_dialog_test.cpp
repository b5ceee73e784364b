// The program's print dialog on a machine without a printer queue: a PDF file is a printer. The
// printer set-up only chooses.
#include "DialogTestSupport.h"
#include "PrintOutput.h"
#include "QtUiServices.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <sys/stat.h>

namespace {

QString PdfText(const QString& pdf) {
    QProcess pdftotext;
    pdftotext.start("pdftotext", {pdf, "-"});
    EXPECT_TRUE(pdftotext.waitForFinished(30000));
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// Chooses the dialog's PDF entry with file path; the entry's text, or an empty text (the dialog
// rejected) when the dialog offers no PDF file.
QString ChoosePdfFile(QPrintDialog& dialog, const QString& path) {
    auto* printers = dialog.findChild<QComboBox*>("printers");
    auto* fileName = dialog.findChild<QLineEdit*>("filename");
    const int pdfEntry = printers == nullptr ? -1 : printers->findText("PDF", Qt::MatchContains);
    if (pdfEntry < 0 || fileName == nullptr) {
        dialog.reject();
        return {};
    }
    printers->setCurrentIndex(pdfEntry);
    fileName->setText(path);
    return printers->itemText(pdfEntry);
}

TEST_F(DialogTest, PrintDialogOffersAPdfFileThatThePrintoutReaches) {
    const QString pdf = QString::fromStdString(Path("printout.pdf"));
    QString offered;
    OnNextDialog<QPrintDialog>([&](QPrintDialog& dialog) {
        offered = ChoosePdfFile(dialog, pdf);
        if (!offered.isEmpty()) {
            dialog.accept();
        }
    });
    const std::unique_ptr<QPrinter> printer = QtUi().PrintDialog();
    ASSERT_NE(printer, nullptr) << "the dialog offered no PDF file";
    EXPECT_FALSE(offered.isEmpty());
    EXPECT_EQ(printer->outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer->outputFileName(), pdf);

    EXPECT_TRUE(PrintSections(*printer, {"Chassis no:WDB 4711\r\n", "Pressure switch 1 => Disabled\r\n"}));
    const QString printed = PdfText(pdf);
    EXPECT_TRUE(printed.contains("Chassis no:WDB 4711")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("Pressure switch 1 => Disabled"));
    EXPECT_TRUE(printed.contains("Page: 1"));
}

// The dialog's own check of the file would wait for a reader of a pipe; the pipe is taken, and the
// printout tells at once that nobody reads it.
TEST_F(DialogTest, PrintToAPipeThatNobodyReadsTellsWhy) {
    const std::string fifo = Path("pipe.pdf");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    OnNextDialog<QPrintDialog>([&](QPrintDialog& dialog) {
        if (!ChoosePdfFile(dialog, QString::fromStdString(fifo)).isEmpty()) {
            dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        }
    });
    const std::unique_ptr<QPrinter> printer = QtUi().PrintDialog();
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(printer->outputFileName().toStdString(), fifo);

    const PrintResult result = PrintSections(*printer, {"Chassis no:WDB 4711\r\n"});
    EXPECT_EQ(result.fileError, std::make_error_code(std::errc::no_such_device_or_address));
    EXPECT_EQ(PrintFailureText(*printer, result.fileError), fifo + ": No such device or address");
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

TEST_F(DialogTest, PrinterSetupOffersNoFileAndItsOkOnlyChooses) {
    for (const bool chosen : {true, false}) {
        QString ok;
        int pdfEntry = 0;
        bool fileOption = true;
        OnNextDialog<QPrintDialog>([&](QPrintDialog& dialog) {
            ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->text();
            auto* printers = dialog.findChild<QComboBox*>("printers");
            pdfEntry = printers == nullptr ? 0 : printers->findText("PDF", Qt::MatchContains);
            fileOption = dialog.testOption(QAbstractPrintDialog::PrintToFile);
            chosen ? dialog.accept() : dialog.reject();
        });
        EXPECT_EQ(QtUi().PrinterSetup(), chosen);
        EXPECT_EQ(ok, "OK") << "the button does not promise a print";
        EXPECT_EQ(pdfEntry, -1) << "no print-to-file";
        EXPECT_FALSE(fileOption);
    }
}

// Qt's dialog shows a page range for the print server even without the option, and a PDF file
// ignores it: the printouts print all pages, so neither dialog offers a range.
TEST_F(DialogTest, PrintDialogsOfferNoPageRange) {
    const std::function<void()> dialogs[] = {[] { QtUi().PrintDialog(); }, [] { QtUi().PrinterSetup(); }};
    for (const auto& run : dialogs) {
        bool expanded = false;
        QStringList spinBoxes;
        QStringList choices;
        OnNextDialog<QPrintDialog>([&](QPrintDialog& dialog) {
            for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
                if (button->text().contains("Options")) {
                    button->click();
                }
            }
            for (QSpinBox* spinBox : dialog.findChildren<QSpinBox*>()) {
                if (spinBox->isVisible()) {
                    spinBoxes << spinBox->objectName();
                }
            }
            for (QRadioButton* choice : dialog.findChildren<QRadioButton*>()) {
                if (choice->isVisible()) {
                    choices << choice->text();
                }
            }
            expanded = spinBoxes.contains("copies");
            dialog.reject();
        });
        run();
        ASSERT_TRUE(expanded) << "the options were not shown";
        EXPECT_EQ(spinBoxes.join(", ").toStdString(), "copies");
        EXPECT_EQ(choices.filter("Page").join(", ").toStdString(), "");
    }
}

} // namespace
