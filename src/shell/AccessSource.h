#pragma once
// Reading an old Access database file (read-only, through libmdb) into a working copy: a
// new SQLite file holding each user table of the Access file with its columns and rows, so
// the migration reads it like any other old database. Values keep their exact text:
// integers and flags as integers, money and decimals as their decimal text, floats as
// reals, texts and dates as text, OLE and binary columns as blobs.
#include <filesystem>

namespace tallyra {

// Writes accessFile's tables into the new SQLite file workingCopy (which must not exist).
// Throws std::runtime_error (or db::DbError) when the Access file cannot be read; the
// partial working copy is then the caller's to delete.
void ConvertAccessFile(const std::filesystem::path& accessFile, const std::filesystem::path& workingCopy);

}  // namespace tallyra
