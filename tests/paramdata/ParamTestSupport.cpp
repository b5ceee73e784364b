/*
 * Helpers shared by the parameter-database tests. They provide one scripted UI installed on first
 * use, a throwaway SQLite copy of the demo database changed by a test's SQL and opened as
 * g_ParamDatabase, a dump and a disturbance of every value, and the byte form of a MOR block
 * answer. DemoCopy resets the globals and the UI record before opening the copy, so each test that
 * builds one starts from a known state. AllValues and DisturbAllValues both walk the keys 1 to
 * 4999 that have a description.
 */
#include "ParamTestSupport.h"

#include "Conversion.h"
#include "DemoDatabase.h"
#include "Globals.h"
#include "ParamDatabase.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <gtest/gtest.h>

#include <unistd.h>

ScriptedUiServices& TestUi() {
    static ScriptedUiServices ui;
    // The comma expression runs SetUi once, on the first call, as part of the static's
    // initialisation.
    static const bool installed = (SetUi(&ui), true);
    (void)installed;
    return ui;
}

DemoCopy::DemoCopy(unsigned char family, std::initializer_list<const char*> statements) {
    ResetGlobals();
    g_DeviceFamily = family;
    TestUi().ClearRecord();
    // The process id and a running count keep file names apart between processes and between
    // copies made in one process.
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
    // The copy is then opened through its connect string rather than through the data source.
    EXPECT_TRUE(Reopen());
}

DemoCopy::~DemoCopy() {
    std::filesystem::remove(file_);
}

bool DemoCopy::Reopen() const {
    return g_ParamDatabase.Open(SqliteConnectString(file_.string()));
}

// Every value of a parameter set: numbers with their decimals, texts and point lists.
std::vector<std::string> AllValues() {
    std::vector<std::string> values;
    DescriptionRec d;
    for (int key = 1; key < 5000; ++key) {
        NumValueRec number;
        std::string text;
        CurveRec curve;
        if (!g_ParamDatabase.GetDescription(&d, key)) {
            continue;
        }
        // Each key yields at most one entry, tried in this order: number, text, then curve. A
        // curve record's third list carries a map's Z values.
        if (g_ParamDatabase.GetNumValue(key, &number, nullptr)) {
            values.push_back(std::to_string(key) + "=" + FormatFixed(number.Val_Data, number.Val_Prec));
        } else if (g_ParamDatabase.GetStringValue(key, &text)) {
            values.push_back(std::to_string(key) + "=" + text);
        } else if (g_ParamDatabase.GetCurve(key, &curve)) {
            values.push_back(std::to_string(key) + "=" + curve.Val_Data_Dim1 + "|" + curve.Val_Data_Dim2 +
                             "|" + curve.Val_Data_Dim3);
        }
    }
    return values;
}

void DisturbAllValues() {
    DescriptionRec d;
    for (int key = 1; key < 5000; ++key) {
        NumValueRec number;
        if (!g_ParamDatabase.GetDescription(&d, key)) {
            continue;
        }
        if (g_ParamDatabase.GetNumValue(key, &number, nullptr)) {
            EXPECT_TRUE(g_ParamDatabase.SetNumValue(key, d.P_DataRef, number.Val_Max, FALSE));
        } else if (d.P_DataType == kTypeFixedString) {
            EXPECT_TRUE(g_ParamDatabase.SetStringValue(key, "-", FALSE));
        } else if (d.P_DataType == kTypeCurve) {
            EXPECT_TRUE(g_ParamDatabase.SetCurve(key, "", "", FALSE));
        } else if (d.P_DataType == kTypeMap) {
            EXPECT_TRUE(g_ParamDatabase.SetMap(key, "", "", "", FALSE));
        }
    }
}

std::vector<unsigned char> BlockAnswer(int key, const std::vector<unsigned char>& values) {
    // The length byte counts 0xE0, the two key bytes and the values, but neither itself nor the
    // checksum, and the key goes high byte first. For example, key 975 with 'h','i',0 gives 6,
    // 0xE0, 0x03, 0xCF, then the values.
    std::vector<unsigned char> answer = {static_cast<unsigned char>(3 + values.size()), 0xE0,
                                         static_cast<unsigned char>(key >> 8),
                                         static_cast<unsigned char>(key & 0xFF)};
    answer.insert(answer.end(), values.begin(), values.end());
    // The checksum is the sum of all earlier bytes, length byte included, modulo 256. For the
    // example above it is 649 mod 256 = 137.
    unsigned char sum = 0;
    for (unsigned char b : answer) {
        sum = static_cast<unsigned char>(sum + b);
    }
    answer.push_back(sum);
    return answer;
}
