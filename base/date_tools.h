#pragma once
// Date numbers of station data: the forms dd.mm.yyyy and yyyy-mm-dd turned
// into integers yyyymmdd. There is no calendar check (the 31st of February
// passes). Bad input writes its message to standard output and gives 0.

#include <string>

// year * 10000 + month * 100 + day for 1000 <= year <= 9999, 1 <= month <= 12
// and 1 <= day <= 31; otherwise writes
// "Error: date2double() -- input not in expected format." and gives 0.
int composeDateNumber(int year, int month, int day);

// A date dd.mm.yyyy (only the first 10 characters count).
int date2double(const std::string& text);

// A date yyyy-mm-dd; 0 without a message unless the text has exactly 10
// characters. A day or month out of range also writes its warning.
int xmlDate2double(const std::string& text);
