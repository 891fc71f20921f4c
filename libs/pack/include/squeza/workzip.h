// The ZIP archive object that the compression library hands out (New_WorkZip).
// Callers drive it through this table of operations alone; it has no reference
// count and is released with Destroy(1).
//
// Texts are zero-terminated Windows-1251. Entry names use '\\' between folders
// ('/' is accepted as well); a folder entry's name ends with '\\'. Names that
// other tools stored are read as the ZIP format and common practice allow (a
// Unicode path extra field, the UTF-8 flag, UTF-8 without the flag, else code
// page 866); a character that Windows-1251 lacks is reported as '?', and such
// a name gets "~2", "~3"... before its extension where it would report like
// another entry. Extraction writes every name exactly as stored. Indexes count
// the archive's live entries from 0 in directory order and close up after a
// deletion; the current entry index 0xFFFF means none.
//
// How operations fail: an expected failure (no archive open, an index that is
// not valid, an entry already open, a name taken, a disk file that cannot be
// read, an extracted file that cannot be written) gives the result each
// operation names below, 0, -1 or an empty text, and nothing more. Failures of
// the archive engine, of files and of memory pass out of the operation to the
// caller as plat::ComError and no other type: an archive failure (a damaged
// archive, CRC mismatch, wrong password, unsupported method) carries E_FAIL
// after storing its cause number for TakeLastError; a file error carries
// HRESULT_FROM_WIN32 of its Windows error number and memory exhaustion
// E_OUTOFMEMORY, neither changing the stored cause. Callers catch
// plat::ComError around their calls. Nothing is shown; Destroy never throws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/types/variant.h"
#include "squeza/workzipentryinfo.h"

// Cause numbers kept for TakeLastError.
enum WorkZipCause : std::int32_t {
  kZipCauseNone = 0,
  kZipCauseOther = 1,
  kZipCauseZlibFirst = 2,      // 2..9: zlib statuses Z_STREAM_END down to Z_VERSION_ERROR
  kZipCauseUnsupportedMethod = 10,
  kZipCauseCrc = 11,
  kZipCauseEntryHeader = 16,   // a new entry could not be set up
  kZipCauseWrongPassword = 17,
};

class WorkZip {
 public:
  // Closes the archive as CloseArchive does (a failure is dropped); frees the
  // object when bit 0 of flags is set.
  virtual void Destroy(int flags) = 0;
  // Both close an open archive first. CreateArchive writes a new, empty archive
  // at the path at once (replacing a file there); OpenArchive opens an existing
  // one for reading and changing. 1, or a failure passed on.
  virtual int CreateArchive(const char* path) = 0;
  virtual int OpenArchive(const char* path) = 0;
  // Completes an open entry, writes the changes and closes. An archive left
  // without entries is written as an empty ZIP file. 1; also when none is open.
  // When writing fails the archive is closed all the same, without the changes,
  // and its file stays as it was; the failure is passed on. When completing the
  // open entry fails, the rest is written all the same and that failure passed on.
  virtual int CloseArchive() = 0;
  // For entries written and read from now on; "" means none. 0 while an entry is open.
  virtual int SetPassword(const char* text) = 0;
  // A regular file or a folder on disk, named in the archive by its full path
  // without the leading separator. A file is read whole at once, so what
  // becomes of it later changes nothing. 0 when it cannot be read (or is no
  // regular file) or no entry can be added.
  virtual int AddFile(const char* path) = 0;
  // Everything below the folder, the folder itself excluded; links to folders
  // are not followed. Always 1.
  virtual int AddFolderTree(const char* path) = 0;
  // A folder entry (a '\\' is appended when missing) or an empty file entry.
  // 0 for an empty name, an existing name (letter case ignored) or when no
  // entry can be added.
  virtual int AddFolderEntry(const char* name) = 0;
  virtual int AddEmptyFileEntry(const char* name) = 0;
  // Make an entry current; on failure there is no current entry. 1/0.
  virtual int SelectByName(const char* name) = 0;  // letter case ignored
  virtual int SelectByIndex(std::uint16_t index) = 0;
  // Reads on from the current entry, opening it on the first call; the count
  // read, 0 at the end. FinishCurrent ends the reading.
  virtual std::uint32_t ReadCurrent(void* buffer, std::uint32_t size) = 0;
  // Opens a new data entry with the current entry's name and the given bytes.
  // On FinishCurrent (or CloseArchive) it replaces the current entry and moves
  // to the end of the directory; until then the old entry stays. 1/0.
  virtual int WriteCurrent(const void* buffer, std::uint32_t size) = 0;
  // Ends reading or completes writing; no current entry afterwards. 1.
  virtual int FinishCurrent() = 0;
  // Deleting refuses while an entry is open. The *File* forms delete only file
  // entries, DeleteFolderAt only folder entries (not what lies below). 1/0.
  virtual int DeleteFileByName(const char* name) = 0;  // letter case ignored
  virtual int DeleteFileAt(std::uint16_t index) = 0;
  virtual int Reserved16(std::int32_t a, std::int32_t b) = 0;  // 1
  virtual int DeleteFolderAt(std::uint16_t index, std::int32_t unused) = 0;
  // Entries of any kind; names compared without regard to letter case.
  virtual void DeleteByNames(const std::vector<std::string>& names) = 0;
  virtual void DeleteByIndexes(const std::vector<std::uint16_t>& indexes) = 0;
  // Comments; 0 or an empty text when no archive is open. Entry comments come
  // back as VT_BSTR, or VT_EMPTY for an index that is not valid.
  virtual int SetArchiveComment(const char* text) = 0;
  virtual plat::Variant GetArchiveComment() = 0;
  virtual int SetEntryComment(std::uint16_t index, const char* text) = 0;
  virtual plat::Variant GetEntryComment(std::uint16_t index) = 0;
  virtual plat::Variant GetArchivePath() = 0;  // VT_BSTR; empty when none is open
  virtual std::uint16_t GetEntryCount() = 0;
  // Fill the fields the record marks; on 0 the record is untouched.
  virtual int GetEntryInfo(std::uint16_t index, WorkZipEntryInfo* info) = 0;
  virtual int GetCurrentInfo(WorkZipEntryInfo* info) = 0;
  // The index of the entry of that name, or -1.
  virtual std::int32_t FindEntry(const char* name, std::int32_t match_case) = 0;
  virtual int Reserved29(std::int32_t a, std::int32_t b) = 0;  // 1
  // Writes the entry below the folder under its stored path, the file through a
  // temporary one. Refuses (0) names that would leave the folder: absolute
  // names, drive letters, "..", and paths through symbolic links. 0 also for
  // an entry that cannot be opened and for a file or folder that cannot be
  // made; 1 on success. A write that fails leaves a file of that name as it was.
  virtual int ExtractEntry(std::uint16_t index, const char* folder) = 0;
  // The engine sizes its own buffers: accepted (1) while no archive is open,
  // refused (0) while one is, without effect either way.
  virtual int SetBufferSizes(std::int32_t write_size, std::int32_t general_size,
                             std::int32_t search_size) = 0;
  virtual int Reserved32(std::int32_t a) = 0;  // 0
  virtual int IsFolderAt(std::uint16_t index) = 0;
  // The last cause number (process-wide), reset to 0.
  virtual std::int32_t TakeLastError() = 0;

 protected:
  ~WorkZip() = default;
};
