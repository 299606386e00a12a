#pragma once
// The program's version and build date, shown by the command-line options,
// the start banner and in versioned output file names.

constexpr const char* kTrxVersion = "5.5(QX)";
constexpr const char* kTrxBuildDate = "22.05.2014";
