#pragma once
// Path and text helpers shared by the readers of several subsystems.
//
// Paths: the slash "/" and the backslash both count as separators. Text: a
// split at one delimiter character, trimming a character at both ends, and
// cutting a token at the first of a set of delimiters. All work on plain text
// and report nothing.

#include <string>
#include <vector>

// The path up to and including its last "/" or, when it holds no "/", its
// last backslash; empty when there is no separator or the separator found is
// the path's first character.
std::string extractDirectory(const std::string& path);

// The file name unchanged when it contains a separator; otherwise the
// directory of `reference_path` followed by the file name.
std::string prependDirectoryOf(const std::string& file_name, const std::string& reference_path);

// The part after the last separator (the whole path when there is none);
// without `keep_extension` cut before its last ".".
std::string fileNameFromPath(const std::string& path, bool keep_extension);

// The pieces between delimiters in order; an empty piece between two
// delimiters counts, a delimiter at the very end adds none, an empty text
// gives no piece.
std::vector<std::string> splitString(const std::string& text, char delimiter);

// Removes every leading and trailing occurrence of `c`.
void trimCharacter(std::string& text, char c);

// The text before the first character of `delimiters`; `rest` receives the
// text after that occurrence, skipping as many characters as `delimiters` is
// long. When no delimiter occurs, token and rest are both the whole text.
std::string SplitAtFirstDelimiter(const std::string& text, const std::string& delimiters,
                                  std::string& rest);

// A word from a model file made safe as part of a file name the program
// writes: every "/", backslash and ".." becomes "_", so the name cannot
// leave its directory.
std::string FileNameWord(const std::string& word);
