#pragma once
// Printing a sectioned text: pages with the controller's version in a header band, the page
// number in a footer band, and the sections laid into the body between them.
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QPrinter;

// Height that a text takes in the body with word wrap.
using MeasureText = std::function<int(const QString& text)>;

// The text of each printed page. A section that does not fit on a page it begins is split at the
// character where its measured height reaches bodyHeight; a page takes the sections that follow
// whole while they fit, at most three sections beginning on it.
std::vector<QString> PaginateSections(const std::vector<QString>& sections, int bodyHeight,
                                      const MeasureText& measure);

struct PrintJob {
    std::string documentName;
    std::string versionText; // header band of every page
    std::string pageLabel;   // footer band, followed by the page number
    std::vector<std::string> sections;
};

// Prints the job; false when the printer refused the document or a page (the job is aborted).
bool PrintSections(QPrinter& printer, const PrintJob& job);
