#pragma once
// Whole-file reads and safe replacement of files the program writes over.
#include "WinTypes.h"

#include <span>
#include <string>
#include <system_error>
#include <vector>

// Reads all of the regular file at path into bytes: invalid_argument for anything else (a FIFO, a
// device, a folder), which is not opened.
std::error_code ReadWholeFile(const std::string& path, std::vector<BYTE>& bytes);

// The same for a file of at most maxBytes, checked before anything is read: file_too_large for a
// longer file.
std::error_code ReadRegularFile(const std::string& path, std::size_t maxBytes, std::vector<BYTE>& bytes);

// Writes bytes to the file path names, following its symbolic links (a link to a missing file makes
// that file, the links stay links). Where the new file can be all the old one was (one name, the same
// owner, group and mode), the bytes go to a new file of a name no other file has in the target's
// folder, which then is renamed over the target, so the target holds either its old or its new
// contents. Otherwise, and where the folder takes no new file or refuses the rename, the file is
// written in place: its room is taken first where the file system can, so that a full disk or the
// size limit leaves it as it was. No other file is touched. An existing target that may not be
// written is refused. One that is no regular file (a device, a pipe) is written as it is: a pipe that
// nobody reads fails at once with ENXIO, as a reader that leaves before the end fails with EPIPE.
std::error_code ReplaceFile(const std::string& path, std::span<const BYTE> bytes);

// Writes all of bytes to an open descriptor.
std::error_code WriteAll(int fd, std::span<const BYTE> bytes);

// The description of a file error as the user reads it.
std::string FileErrorText(const std::string& path, std::error_code error);
