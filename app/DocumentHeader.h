#pragma once
// The header of every printout, print file and error file: who printed what, for which bus.
#include <ctime>
#include <string>

struct DocumentHeader {
    std::string chassisNumber;
    std::string busDescription;
    std::string userId;
    std::string date;
    std::string comment; // lines end with "\r\n"
};

// "06-06-21  14.05": two-digit year, month, day, two blanks, hours and minutes (local time).
std::string FormatHeaderDate(std::time_t time);
