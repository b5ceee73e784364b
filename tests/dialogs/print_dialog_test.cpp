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

namespace {

QString PdfText(const QString& pdf) {
    QProcess pdftotext;
    pdftotext.start("pdftotext", {pdf, "-"});
    EXPECT_TRUE(pdftotext.waitForFinished(30000));
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

TEST_F(DialogTest, PrintDialogOffersAPdfFileThatThePrintoutReaches) {
    const QString pdf = QString::fromStdString(Path("printout.pdf"));
    QString offered;
    OnNextDialog<QPrintDialog>([&](QPrintDialog& dialog) {
        auto* printers = dialog.findChild<QComboBox*>("printers");
        auto* fileName = dialog.findChild<QLineEdit*>("filename");
        if (printers == nullptr || fileName == nullptr) {
            dialog.reject();
            return;
        }
        const int pdfEntry = printers->findText("PDF", Qt::MatchContains);
        offered = printers->itemText(pdfEntry);
        printers->setCurrentIndex(pdfEntry);
        fileName->setText(pdf);
        dialog.accept();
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

} // namespace
