/*
 * Asks the questions before a printout in a fixed order: the document header, whether to print to
 * a file, then a file name or a printer. A cancel at any step yields nothing; the header is edited
 * in the caller's object.
 */
#include "PrintTarget.h"

#include "CommentDlg.h"
#include "PrintOutput.h"
#include "PrintToDlg.h"
#include "UiServices.h"

#include <ctime>

std::optional<PrintTarget> ChoosePrintTarget(QWidget* parent, DocumentHeader& header) {
    if (!EditDocumentHeader(parent, header)) {
        return std::nullopt;
    }
    CPrintToDlg printTo(parent);
    if (printTo.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    PrintTarget target;
    if (printTo.IsToFile()) {
        FileDialogRequest request;
        // The offered file name comes from the current local date.
        request.fileName = ProposedPrintFileName(std::time(nullptr));
        request.filter = kPrintFileFilter;
        request.extension = kPrintFileExtension;
        target.path = Ui().SaveFileName(request);
        if (!target.path) {
            return std::nullopt;
        }
    } else {
        // No printer from the print dialog counts as a cancel.
        target.printer = Ui().PrintDialog();
        if (!target.printer) {
            return std::nullopt;
        }
    }
    return target;
}
