#pragma once
// The application: the start-up up to the main window's modal run, the single-instance check and
// the teardown after it.
#include "SingleInstance.h"
#include "WinTypes.h"

#include <QString>

#include <string>
#include <vector>

class CDiagnosisApp {
  public:
    // args: the command line without the program name; instanceFolder: where the copies of the
    // program find each other.
    CDiagnosisApp(std::vector<std::string> args, const QString& instanceFolder);

    // The whole run; always FALSE, as the program then ends.
    BOOL InitInstance();

  private:
    BOOL CheckSingleInstance();

    std::vector<std::string> m_args;
    CSingleInstance m_instance;
};
