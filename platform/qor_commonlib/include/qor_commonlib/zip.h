// Zip archives: open an archive for writing, add files to it, close it.
//
// zip_open writes a new archive (an existing file of that name is replaced when
// the archive closes). A null archive, which a failed zip_open returns, fails
// every zip_add and zip_close, so a caller may pass the result on unchecked.
// Entry names use "/" between folders ("day1/sub/b.log"); a file added with a
// null or empty entry name is stored under its base name. Entries are written
// with the deflate method at the given zlib level (-1 the default, 0 stored,
// 1 to 9), in zip64 form when a file needs it.
#pragma once

#include <cstdint>

typedef struct QorZipArchive* QOR_ZIP_HANDLE;

// The archive, or null when it cannot be created; *err (when not null) is 0 or
// the errno of the failure. `flags` is 0.
QOR_ZIP_HANDLE zip_open(const char* path, int flags, int* err);
// 0 when the file's bytes are in the archive; non-zero for a null archive, a
// file that cannot be read (nothing is added) or a failed write (the archive is
// then broken and zip_close fails).
int zip_add(QOR_ZIP_HANDLE archive, const char* filePath, const char* entryName, int level);
// Finishes and frees the archive: 0 when it was written whole, non-zero for a
// null archive, a broken one (the file is removed) or a failed final write.
int zip_close(QOR_ZIP_HANDLE archive);
