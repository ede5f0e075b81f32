#pragma once
// File routines over the platform's file system: folder sizes, the lock test,
// the shell's file operations, and deleting or renaming at the next start.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/FileSystem.h"
#include "platform/SystemInfo.h"

namespace tw {

// Total size in bytes of the entries matching the mask (folder plus pattern,
// e.g. "C:\Quarantine\*.*"), with the folders among them whose attributes are
// exactly "directory" and whose names do not begin with "." counted with
// their whole content.
int64_t GetFolderSize(FileSystem& files, const std::string& mask);

// True when the file exists and cannot be opened for reading and writing
// without sharing.
bool IsFileLocked(FileSystem& files, const std::string& fileName);

// Operation 0 move, 1 copy, 2 delete, 3 rename (no questions, files only);
// 4 delete to the recycle bin after the shell's question. Source and target
// are passed whole, whatever their length. The shell's result: 0 on success;
// 87 (invalid parameter) for another operation number; 123 (invalid name)
// for a name holding a NUL, which would turn it into a list of names.
int ShellFileOperation(FileSystem& files, const std::string& source, const std::string& target, int operation);

// Replaces the file with the bytes as FileSystem::WriteBytes does, a
// read-only one too (the attribute guards against stray changes, not
// against a fix or a restore the user asked for); the file keeps its
// attributes. FileError as WriteBytes, with the attributes put back.
void WriteBytesKeepingAttributes(FileSystem& files, const std::string& path, std::string_view bytes);

// Moves the file to the recycle bin after the shell's question; true on success.
bool DeleteToRecycleBin(FileSystem& files, const std::string& fileName);

// Mode 1: delete the file at the next start of Windows; mode 2: rename it to
// `newName` then. On Windows NT the system keeps the request; on Windows
// 95/98/Me a line is inserted into the "[rename]" section of "wininit.ini" in
// the Windows folder; on Win32s the last error becomes 50 and the result is
// false. Throws "Invalid 8.3 format short filename." / "Invalid 8.3 format
// filename." for a new name wininit.ini cannot take (nothing is written
// then), and FileError when wininit.ini cannot be written.
bool MoveFileOnRestart(FileSystem& files, SystemInfo& system, const std::string& fileName, const std::string& newName,
                       int mode);

}  // namespace tw
