#pragma once
// The printout of the error memory: the error file's text on pages with the controller's version at
// the top right and the page number at the bottom right.
#include <QString>

#include <functional>
#include <vector>

class QPrinter;

// Splits text into pages, each the longest rest prefix that `fits`, at least one character.
std::vector<QString> PaginateText(const QString& text, const std::function<bool(const QString&)>& fits);

struct PrintoutTexts {
    QString jobName;
    QString versionText;
    QString pageLabel; // followed by the page number
};

// Prints text on printer; false when the job could not be started or a page not ended (the job
// is aborted then).
bool PrintErrorText(QPrinter& printer, const QString& text, const PrintoutTexts& texts);
