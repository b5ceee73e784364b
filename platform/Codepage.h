#pragma once
// Windows-1252 at the file boundary; UTF-8 inside the program.
#include <string>
#include <string_view>

// Characters Windows-1252 cannot hold become '?'.
std::string Utf8ToCp1252(std::string_view utf8);
std::string Cp1252ToUtf8(std::string_view cp1252);
