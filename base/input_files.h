#pragma once
// Opening the model's input files for reading.
//
// The readers open their files through OpenInputFile and ReadInputFile, so
// that a file may also be held in memory: PutMemoryFile keeps a text under a
// path, and opening exactly that path then reads the text without touching
// the disk (the fuzz targets hand their inputs to the readers this way).
// After SetMemoryFilesOnly(true) a path that is not held in memory cannot be
// opened at all. Paths are opened as given.

#include <istream>
#include <memory>
#include <string>

namespace trx
{
// The file as a seekable stream, or null when it cannot be opened.
std::unique_ptr<std::istream> OpenInputFile(const std::string& path);
// The whole file into `text`; false when it cannot be opened or read, or when
// a path on disk names no regular file.
bool ReadInputFile(const std::string& path, std::string& text);

// Keeps `text` under `path`, replacing a text kept there before. A stream
// opened on it reads the text as it was at the open; the text must not be
// replaced or cleared while such a stream is in use.
void PutMemoryFile(const std::string& path, std::string text);
// Drops every text kept in memory.
void ClearMemoryFiles();
// With true, only paths held in memory can be opened.
void SetMemoryFilesOnly(bool only);
}  // namespace trx
