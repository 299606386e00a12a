#pragma once
// The model's base path and directory, set once at start-up.
//
// Every reader and writer that builds a file name from the model's base
// path and an extension or suffix uses `model_base_name`; readers that take
// file names relative to the model use `model_directory`.

#include <string>

// The model path without extension, exactly as the user gave it.
extern std::string model_base_name;
// The base path up to and including its last "\", else its last "/";
// empty when it holds neither.
extern std::string model_directory;

// The directory part of a base path by the rule of `model_directory`: the
// last backslash wins even when a slash follows it.
std::string ModelDirectoryOf(const std::string& base_name);

// Sets `model_base_name` and `model_directory` from the base path.
void SetModelPaths(const std::string& base_name);
