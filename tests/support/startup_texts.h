#pragma once
// The program's start-up texts as users see them, for tests that check the
// usage text and the banner.

namespace trx::test
{
constexpr const char* kUsageText =
    "Usage: trx [MODEL_ROOT] [OPTIONS]\n"
    "Where OPTIONS are:\n"
    "  -h [--help]       print this message and exit\n"
    "  -b [--build-info] print build info and exit\n"
    "  --version         print trx version and exit\n";

constexpr const char* kBuildInfoText = "trx version: 5.5(QX)\ntrx date: 22.05.2014\n";

// The banner ends with the file-name prompt and no newline.
constexpr const char* kBannerText =
    "\n"
    "          ###################################################\n"
    "          ##                                               ##\n"
    "          ##               Quennavale-Project              ##\n"
    "          ##                                               ##\n"
    "          ##                                               ##\n"
    "          ##       Version 5.5(QX)  Date 22.05.2014        ##\n"
    "          ##                                               ##\n"
    "          ###################################################\n"
    "\n"
    "          File name (without extension): ";
}  // namespace trx::test
