#pragma once
// The questions before a parameter printout: the document header, then a print file or a printer.
#include "DocumentHeader.h"

#include <QPrinter>

#include <memory>
#include <optional>
#include <string>

class QWidget;

// A print file when path is set, else the printer.
struct PrintTarget {
    std::optional<std::string> path;
    std::unique_ptr<QPrinter> printer;
};

// Edits the header, asks "print to" and then the file name or the printer; nothing when the user
// cancelled one of them.
std::optional<PrintTarget> ChoosePrintTarget(QWidget* parent, DocumentHeader& header);
