#pragma once
// Whole-file reads and safe replacement of files the program writes over.
#include "WinTypes.h"

#include <span>
#include <string>
#include <system_error>
#include <vector>

// Reads all of the regular file at path into bytes, without waiting at the open: invalid_argument for
// anything else (a FIFO, a device, a folder).
std::error_code ReadWholeFile(const std::string& path, std::vector<BYTE>& bytes);

// The same for a file of at most maxBytes, checked before anything is read: file_too_large for a
// longer file.
std::error_code ReadRegularFile(const std::string& path, std::size_t maxBytes, std::vector<BYTE>& bytes);

// Writes bytes to a temporary file in path's folder and renames it over path, so path holds either
// its old or its new contents. An existing path that may not be written is refused; one that is no
// regular file (a device, a pipe) is written in place, and a pipe that nobody reads fails at once with
// ENXIO, as a reader that leaves before the end fails with EPIPE.
std::error_code ReplaceFile(const std::string& path, std::span<const BYTE> bytes);

// Writes all of bytes to an open descriptor.
std::error_code WriteAll(int fd, std::span<const BYTE> bytes);

// The description of a file error as the user reads it.
std::string FileErrorText(const std::string& path, std::error_code error);
