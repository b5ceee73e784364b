/*
 * Builds the text of the error file and the printout as CR LF lines. The header comes first, then
 * a report block per MOR entry or KELM kind, each framed by two lines of stars. All labels and
 * units are loaded from the text server by id. ErrorFileBytes converts the finished UTF-8 text to
 * Windows-1252 for writing. The remaining functions build the default file name and the paths of
 * the PDF documentation.
 */
#include "ErrorFile.h"

#include "Codepage.h"
#include "Globals.h"
#include "TextServer.h"

#include <cstdio>

namespace {

constexpr char kMakerLine[] = "\t\t Tolmerk GmbH\r\n\r\n";
// Closes the parenthesis that ErrorFileHeader opens after the user id.
constexpr char kUserClass[] = "Admin)";
constexpr char R[] = "\r\n";
constexpr int kStarCount = 56;
constexpr int kSecondsPerHour = 3600;
constexpr int kSecondsPerMinute = 60;

constexpr UINT kTextUser = 10500;
constexpr UINT kTextDate = 10734;
constexpr UINT kTextChassis = 10732;
constexpr UINT kTextBus = 10733;
constexpr UINT kTextOperatingHour = 10730;
constexpr UINT kTextComment = 10735;

constexpr UINT kTextFirst = 10354;
constexpr UINT kTextLast = 10384;
constexpr UINT kTextActive = 10355;
constexpr UINT kTextTimes = 10357;
constexpr UINT kTextBackward = 10356;
constexpr UINT kTextCondition = 10353;
constexpr UINT kTextBending = 10358;
constexpr UINT kTextSteering = 10359;
constexpr UINT kTextGradient = 10360;
constexpr UINT kTextBattery = 10385;
constexpr UINT kTextSpeed = 10361;
constexpr UINT kTextTarget = 10362;
constexpr UINT kTextPressure = 10363;
constexpr UINT kUnitDegrees = 12506;
constexpr UINT kUnitDegreesPerSecond = 12509;
constexpr UINT kUnitVolts = 12505;
constexpr UINT kUnitKmh = 12504;
constexpr UINT kUnitMph = 10686;
constexpr UINT kUnitBar = 12511;

// Status bits reported in this order, with their texts.
struct StatusLine {
    BYTE bit;
    UINT text;
};
// Each status bit that is set adds its text line, in this order.
constexpr StatusLine kStatusLines[] = {
    {kStatusAfterFiltering, 10371},  {kStatusFunctionActive, 10372}, {kStatusTestReached, 10373},
    {kStatusBeforeFiltering, 10374}, {kStatusCurrentCycle, 10375},
};

std::string T(UINT id) {
    return g_pTextServer->LoadText(id);
}

std::string StarLines() {
    const std::string line = std::string(kStarCount, '*') + R;
    return line + line;
}

// Two blank lines and two star lines come before the title, which is indented by two tabs.
std::string ReportStart(const std::string& title) {
    return std::string(R) + R + StarLines() + R + "\t\t" + title + R;
}

std::string ReportEnd() {
    return R + StarLines();
}

std::string ValueLine(UINT label, const std::string& value, UINT unit) {
    return T(label) + " " + value + " " + T(unit) + R;
}

} // namespace

// Seconds beyond the minute are dropped. For example, 7384 s is 2 h with 184 s left over, which
// gives 3 min and so "2:03".
std::string FormatOperatingTime(std::uint32_t seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%u:%02u", static_cast<unsigned>(seconds / kSecondsPerHour),
                  static_cast<unsigned>(seconds % kSecondsPerHour / kSecondsPerMinute));
    return text;
}

std::string ErrorFileHeader(const DocumentHeader& header, BYTE family, std::uint32_t operatingSeconds, bool makerLine) {
    std::string text = makerLine ? kMakerLine : "";
    text += T(kTextUser) + "  " + header.userId + "  (" + kUserClass + R;
    text += T(kTextDate) + header.date + R;
    text += T(kTextChassis) + header.chassisNumber + R;
    text += T(kTextBus) + header.busDescription + R;
    if (family != kFamilyKelm) {
        text += T(kTextOperatingHour) + FormatOperatingTime(operatingSeconds) + R;
    }
    text += T(kTextComment) + header.comment + R + R + R;
    return text;
}

// The short form leaves out the last occurrence and the battery voltage. The sporadic text is
// asked for with true here, while the page shows it with false.
std::string MorErrorReport(const ErrorMemoryEntry& entry, bool shortForm) {
    const MorEntryTexts v = FormatMorEntry(entry);
    std::string text = ReportStart(MorPageTitle(entry));
    text += T(kTextFirst) + "  " + v.firstOccurrence + R;
    if (!shortForm) {
        text += T(kTextLast) + "  " + v.lastOccurrence + R;
    }
    text += T(kTextActive) + "  " + v.count + " " + T(kTextTimes) + " " + R;
    text += T(kTextBackward) + "  " + v.backwardCounter + R;
    for (const StatusLine& line : kStatusLines) {
        if (entry.status & line.bit) {
            text += T(line.text) + R;
        }
    }
    text += T(MorSporadicTextId(entry.status, true)) + R;
    text += T(MorFaultKindTextId(entry.status)) + R;
    text += std::string(R) + R + R + T(kTextCondition) + ":\r\n" + R;
    text += ValueLine(kTextBending, v.bendingAngle, kUnitDegrees);
    text += ValueLine(kTextSteering, v.steeringAngle, kUnitDegrees);
    text += ValueLine(kTextGradient, v.gradient, kUnitDegreesPerSecond);
    if (!shortForm) {
        text += T(kTextBattery) + "  " + v.batteryVoltage + " " + T(kUnitVolts) + R;
    }
    // The speed line shows km/h and then mph in parentheses on the same line, so it does not use
    // ValueLine.
    text += T(kTextSpeed) + " " + v.speedKmh + " " + T(kUnitKmh) + "     (" + v.speedMph + " " + T(kUnitMph) +
            ")" + R;
    text += ValueLine(kTextTarget, v.pressureTarget, kUnitBar);
    text += ValueLine(kTextPressure, v.pressure, kUnitBar);
    text += R;
    // Each set input bit below kInputBits adds the text of that input, in bit order.
    for (int bit = 0; bit < kInputBits; ++bit) {
        if (entry.inputs & (1 << bit)) {
            text += T(MorInputTextId(bit)) + R;
        }
    }
    return text + ReportEnd();
}

std::string KelmErrorReport(const KelmKindRecords& records, int kind) {
    std::string text = ReportStart(KelmPageTitle(records, kind));
    for (const KelmRow& row : KelmRows(records, kind)) {
        // Each row of the kind becomes "status  (counter , data1 , data2)".
        text += row.status + "  (" + row.counter + " , " + row.data1 + " , " + row.data2 + ")\r\n";
    }
    return text + ReportEnd();
}

std::vector<BYTE> ErrorFileBytes(const std::string& text) {
    const std::string bytes = Utf8ToCp1252(text);
    return {bytes.begin(), bytes.end()};
}

std::string DefaultErrorFileName(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    char name[64];
    // The name uses a two-digit year, month and day from local time, followed by "_mor_com" and
    // the extension.
    std::strftime(name, sizeof name, "%y-%m-%d_mor_com", &local);
    return std::string(name) + "." + kErrorFileExtension;
}

std::string OverviewDocumentPath(const std::string& baseDir, int language) {
    return baseDir + "/documents/" + std::to_string(language) + "MORSP.PDF";
}

// The language number is placed before the stem. For example, language 1, a MOR error and number
// 12 give "<baseDir>/documents/1MOR_ERR12.pdf".
std::string ErrorDocumentPath(const std::string& baseDir, int language, BYTE family, int number) {
    const char* stem = family == kFamilyKelm ? "KELM_ERR" : "MOR_ERR";
    return baseDir + "/documents/" + std::to_string(language) + stem + std::to_string(number) + ".pdf";
}
