#include "ParamTestSupport.h"

#include "DemoDatabase.h"
#include "Globals.h"
#include "ParamDatabase.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <gtest/gtest.h>

#include <unistd.h>

RecordingUi& TestUi() {
    static RecordingUi ui;
    return ui;
}

// The program's UI services in this test program.
__attribute__((weak)) IUiServices& Ui() {
    return TestUi();
}

DemoCopy::DemoCopy(unsigned char family, std::initializer_list<const char*> statements) {
    ResetGlobals();
    g_DeviceFamily = family;
    TestUi().messages.clear();
    static int copies = 0;
    file_ = std::filesystem::temp_directory_path() /
            ("paramdata_copy_" + std::to_string(::getpid()) + "_" + std::to_string(++copies) + ".sqlite");
    std::filesystem::copy_file(KELMCOM_DEMO_DATABASE, file_,
                               std::filesystem::copy_options::overwrite_existing);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QODBC", "demo_copy");
        db.setDatabaseName(QString::fromStdString(SqliteConnectString(file_.string())));
        EXPECT_TRUE(db.open());
        QSqlQuery query(db);
        for (const char* sql : statements) {
            EXPECT_TRUE(query.exec(sql)) << sql;
        }
    }
    QSqlDatabase::removeDatabase("demo_copy");
    EXPECT_TRUE(Reopen());
}

DemoCopy::~DemoCopy() {
    std::filesystem::remove(file_);
}

bool DemoCopy::Reopen() const {
    return g_ParamDatabase.Open(SqliteConnectString(file_.string()));
}
