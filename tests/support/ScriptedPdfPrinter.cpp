/*
 * Sets or clears the factory that PrintDialog calls. With a path, each print dialog gets a new
 * high-resolution QPrinter that writes PDF to that path.
 */
#include "ScriptedUiServices.h"

#include <QPrinter>

void ScriptedUiServices::SetPrintToPdf(std::optional<std::string> path) {
    std::lock_guard lock(m_mutex);
    if (!path) {
        m_printer = nullptr;
        return;
    }
    m_printer = [path = *std::move(path)] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(path));
        return printer;
    };
}
