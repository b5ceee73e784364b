// kelmcom: service and diagnosis tool for articulation-joint controllers.
#include "DiagnosisApp.h"
#include "QtUiServices.h"

#include <QApplication>

#include <clocale>
#include <iostream>

int main(int argc, char* argv[]) {
    SetUi(&QtUi());
    QApplication application(argc, argv);
    // Creating the QApplication can set the locale from the environment. Resetting LC_NUMERIC to
    // "C" keeps '.' as the decimal point in C number formatting and parsing.
    std::setlocale(LC_NUMERIC, "C");
    QtUi().ShowPendingMessages();
    std::vector<std::string> args(argv + 1, argv + argc);
    CDiagnosisApp app(std::move(args), CSingleInstance::DefaultFolder());
    app.InitInstance();
    QtUi().WritePendingMessages(std::cerr);
    // The exit code is 0 whatever InitInstance did.
    return 0;
}
