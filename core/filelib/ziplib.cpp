/*
 * Shows the entries of a zip archive as a library tree and passes reading, writing and deleting on
 * to the archive object. Paths are resolved in the tree first and then turned into entry names
 * with backslashes, except in OpenEntry and ListEntries, which go to the archive directly. The
 * archive has one current entry: opening or adding a file selects it, Read, Write and GetLength
 * work on it, and CloseItem finishes it. Calls that may raise run inside guarded, and the tree is
 * changed only after the archive has accepted the change.
 */
#include "core/filelib/ziplib.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/binding/libbind.h"
#include "core/text/textutil.h"
#include "platform/types/comerror.h"
#include "squeza/workzip.h"

namespace {

// Runs an operation of the archive object; false when it raised.
template <class F>
bool guarded(F&& f) {
  // The return value tells only whether the call raised. Results leave through captured variables
  // that callers set to a failure value beforehand, which is why some of them ignore the answer.
  try {
    f();
    return true;
  } catch (const plat::ComError&) {
    return false;
  } catch (const std::exception&) {
    return false;
  }
}

// A library path (or its components) as an entry name.
std::string entry_name(const char* path, char separator, bool folder) {
  // With '|' as separator, "A|b" becomes "A\b" for a file, and a folder gets one more backslash at
  // its end.
  std::string name = path ? path : "";
  for (char& c : name)
    if (c == separator) c = '\\';
  if (folder && (name.empty() || name.back() != '\\')) name += '\\';
  return name;
}

// Whether an entry name begins with the prefix, letter case ignored as the
// archive compares names.
bool starts_with_nocase(const char* name, const std::string& prefix) {
  // The test for NUL stops the loop at the end of a name shorter than the prefix.
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (name[i] == '\0' || text_to_lower(name[i]) != text_to_lower(prefix[i])) return false;
  return true;
}

}  // namespace

CZipFileLibVrt::~CZipFileLibVrt() { drop_archive(); }

std::string CZipFileLibVrt::child_path(const VRT_NODE* parent, const std::string& name) const {
  std::string out;
  GetNodePath(parent, out);
  return out + name;
}

// Clearing the pointer makes a second call do nothing, such as the destructor's after a failed
// Open.
void CZipFileLibVrt::drop_archive() {
  if (archive_) archive_->Destroy(1);
  archive_ = nullptr;
}

int CZipFileLibVrt::Create(const char* path, const char* title, const char* masks, char sep) {
  if (!archive_) {
    if (!lib_bindings.packb.New_WorkZip) return 0;
    archive_ = lib_bindings.packb.New_WorkZip();
    if (!archive_) return 0;
  }
  int created = 0;
  if (!guarded([&] { created = archive_->CreateArchive(path); }) || !created) return 0;
  // Open replaces the archive object used here with a new one and builds the tree from the file
  // just created.
  return Open(path, title, masks, sep);
}

int CZipFileLibVrt::Open(const char* path, const char* title, const char* masks, char sep) {
  separator = sep;
  if (archive_) {
    drop_archive();
    ClearTree();
  }
  open = 0;
  if (!lib_bindings.packb.New_WorkZip || !(archive_ = lib_bindings.packb.New_WorkZip())) return 0;
  int opened = 0;
  if (!guarded([&] { opened = archive_->OpenArchive(path); }) || !opened) {
    drop_archive();
    return 0;
  }
  this->title = title && *title ? title : path;
  SetMasks(masks);
  StartTree(path);
  read_entries();
  open = 1;
  this->path = path;
  return 1;
}

void CZipFileLibVrt::read_entries() {
  struct Entry {
    std::vector<std::string> parts;
    bool folder;
  };
  std::vector<Entry> entries;
  // If the archive raises midway, the entries gathered so far still go into the tree.
  guarded([&] {
    const std::uint16_t n = archive_->GetEntryCount();
    for (std::uint16_t i = 0; i < n; ++i) {
      WorkZipEntryInfo info{};
      if (!archive_->GetEntryInfo(i, &info)) continue;
      Entry e;
      SplitPath(info.name, '\\', e.parts);
      e.folder = archive_->IsFolderAt(i) != 0;
      if (!e.parts.empty()) entries.push_back(std::move(e));
    }
  });
  // Folders go in parents first, whatever order the archive gives them in.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    // Files get the key 0 and folders their depth, so parents precede the folders inside them.
    return (a.folder ? a.parts.size() : 0) < (b.folder ? b.parts.size() : 0);
  });
  for (int pass = 0; pass < 2; ++pass)
    for (const Entry& e : entries) {
      // The first pass adds the folders and the second the files, so a file's folder is already
      // there when the file is added.
      if (e.folder != (pass == 0)) continue;
      // Masks apply to files alone; a folder is shown even when none of its files match.
      if (!e.folder && !MatchesMask(e.parts.back().c_str())) continue;
      CFileNodeVRT payload;
      payload.SetName(e.parts.back().c_str());
      AddByComponents(e.parts, payload, e.folder ? 1 : 0);
    }
}

// The archive object itself stays after closing; the next Open or the destructor destroys it.
int CZipFileLibVrt::Close() {
  if (!archive_) return 0;
  int closed = 0;
  const bool ok = guarded([&] { closed = archive_->CloseArchive(); });
  open = 0;  // closed all the same when writing failed
  return ok ? closed : 0;
}

int CZipFileLibVrt::add_entry(const char* entry_path, int append, bool folder) {
  if (!usable()) return 0;
  VRT_NODE* parent = FindParentFolder(entry_path);
  if (!parent) return 0;
  const std::string name = LastComponent(entry_path, separator);
  const std::string entry = entry_name(child_path(parent, name).c_str(), separator, folder);
  int added = 0;
  const bool ok = guarded([&] {
    // The entry in work is finished before a new file is added and selected.
    if (!folder) archive_->FinishCurrent();
    // The archive is asked as well as the tree, because masks can hide an entry that exists. The
    // early return leaves added at 0, so a duplicate is refused.
    if (archive_->FindEntry(entry.c_str(), 0) != -1) return;
    added = folder ? archive_->AddFolderEntry(entry.c_str()) : archive_->AddEmptyFileEntry(entry.c_str());
    if (added && !folder) archive_->SelectByName(entry.c_str());
  });
  if (!ok || !added) return 0;
  CFileNodeVRT payload;
  payload.SetName(name.c_str());
  AddNode(parent, payload, folder ? 1 : 0, append);
  return added;
}

int CZipFileLibVrt::AddFolder(const char* folder_path, int append) { return add_entry(folder_path, append, true); }
int CZipFileLibVrt::AddFile(const char* file_path, int append) { return add_entry(file_path, append, false); }

int CZipFileLibVrt::OpenItem(const char* item_path) {
  if (!usable()) return 0;
  VRT_NODE* node = FindNode(item_path);
  int selected = 0;
  // Only files can be opened; a folder's path ends like a missing one, with nothing selected.
  if (node && IsFile(node)) {
    std::string own_path;
    GetNodePath(node, own_path);
    const std::string entry = entry_name(own_path.c_str(), separator, false);
    guarded([&] {
      archive_->FinishCurrent();
      selected = archive_->SelectByName(entry.c_str());
    });
  }
  // A failed opening also finishes the earlier entry, so that later reads do not go on with it by
  // mistake.
  if (!selected) guarded([&] { archive_->FinishCurrent(); });
  return selected ? 1 : 0;
}

int CZipFileLibVrt::CloseItem() {
  if (!usable()) return 0;
  int done = 0;
  if (!guarded([&] { done = archive_->FinishCurrent(); })) last_error_ = archive_->TakeLastError();
  return done;
}

std::int32_t CZipFileLibVrt::Read(void* buffer, std::int32_t count) {
  if (!usable() || count < 0) return 0;
  std::uint32_t read = 0;
  if (!guarded([&] { read = archive_->ReadCurrent(buffer, static_cast<std::uint32_t>(count)); })) {
    // After an error the buffer is zeroed, so a caller that overlooks the -1 does not work on
    // partly read data.
    std::memset(buffer, 0, static_cast<std::size_t>(count));
    last_error_ = archive_->TakeLastError();
    return -1;
  }
  last_error_ = 0;
  return static_cast<std::int32_t>(read);
}

std::int32_t CZipFileLibVrt::Write(const void* buffer, std::int32_t count) {
  if (!usable() || count < 0) return 0;
  int written = 0;
  if (!guarded([&] { written = archive_->WriteCurrent(buffer, static_cast<std::uint32_t>(count)); })) {
    last_error_ = archive_->TakeLastError();
    return -1;
  }
  return written;
}

// An answer of 0 can mean an empty entry as well as no known current entry.
std::int32_t CZipFileLibVrt::GetLength() {
  if (!usable()) return 0;
  WorkZipEntryInfo info{};
  int known = 0;
  guarded([&] { known = archive_->GetCurrentInfo(&info); });
  return known ? static_cast<std::int32_t>(info.uncompressed_size) : 0;
}

std::int64_t CZipFileLibVrt::Seek(std::int32_t, int) { return 0; }

int CZipFileLibVrt::Delete(const char* item_path, int) {
  if (!usable()) return 0;
  VRT_NODE* node = FindNode(item_path);
  if (!node) return 0;
  std::string own_path;
  GetNodePath(node, own_path);
  const bool folder = !IsFile(node);
  const std::string entry = entry_name(own_path.c_str(), separator, folder);
  bool gone = false;
  const bool ok = guarded([&] {
    archive_->FinishCurrent();
    const std::int32_t index = archive_->FindEntry(entry.c_str(), 0);
    // A folder known only from the paths of its files has no entry of its own and is not deleted.
    if (index < 0) return;
    if (!folder) {
      gone = archive_->DeleteFileAt(static_cast<std::uint16_t>(index)) != 0;
      return;
    }
    // The folder's entry and every entry below it, shown or not.
    std::vector<std::uint16_t> below;
    const std::uint16_t n = archive_->GetEntryCount();
    for (std::uint16_t i = 0; i < n; ++i) {
      WorkZipEntryInfo info{};
      // The indexes are gathered first and handed over in one call, so none is used after a
      // deletion has changed the list. The prefix ends with a backslash, which keeps folder "AB"
      // out when "A" is deleted.
      if (archive_->GetEntryInfo(i, &info) && starts_with_nocase(info.name, entry)) below.push_back(i);
    }
    archive_->DeleteByIndexes(below);
    // Success is judged by searching again: the folder's own entry must no longer be found.
    gone = archive_->FindEntry(entry.c_str(), 0) == -1;
  });
  if (!ok || !gone) return 0;
  RemoveNode(node);
  return 1;
}

// The caller releases the block with VFree. An empty file gives null and size 0, just as a missing
// one does.
void* CZipFileLibVrt::ReadWhole(const char* item_path, std::int32_t* size, WorkZipEntryInfo* info) {
  *size = 0;
  if (!OpenItem(item_path)) return nullptr;
  const std::int32_t length = GetLength();
  if (length <= 0) {
    CloseItem();
    return nullptr;
  }
  if (info) guarded([&] { archive_->GetCurrentInfo(info); });
  auto* block = static_cast<char*>(VMalloc(length));
  std::int32_t got = 0;
  // Read may deliver less than asked, so the loop goes on behind what has arrived: of 1000 bytes,
  // 600 and then 400. An error or an early end stops it, and the incomplete block is released
  // below.
  while (got < length) {
    const std::int32_t n = Read(block + got, length - got);
    if (n < 1) break;
    got += n;
  }
  CloseItem();
  if (got < length) {
    VFree(block);
    return nullptr;
  }
  *size = length;
  return block;
}

// The password goes to the present archive object; Open makes a new one and does not pass it on.
int CZipFileLibVrt::SetArchivePassword(const char* text) {
  if (!archive_) return 0;
  int accepted = 0;
  guarded([&] { accepted = archive_->SetPassword(text ? text : ""); });
  return accepted;
}

// Takes the name as the archive writes it and so also reaches entries that the masks keep out of
// the tree. Folders are refused.
int CZipFileLibVrt::OpenEntry(const char* entry) {
  if (!usable() || !entry || !*entry) return 0;
  int selected = 0;
  guarded([&] {
    archive_->FinishCurrent();
    const std::int32_t index = archive_->FindEntry(entry, 0);
    if (index >= 0 && !archive_->IsFolderAt(static_cast<std::uint16_t>(index)))
      selected = archive_->SelectByIndex(static_cast<std::uint16_t>(index));
  });
  return selected ? 1 : 0;
}

// The full entry names are returned, in a form that OpenEntry accepts. If the archive raises, the
// names found until then remain in out.
void CZipFileLibVrt::ListEntries(std::vector<std::string>& out) {
  out.clear();
  if (!usable()) return;
  guarded([&] {
    const std::uint16_t n = archive_->GetEntryCount();
    for (std::uint16_t i = 0; i < n; ++i) {
      WorkZipEntryInfo info{};
      if (!archive_->GetEntryInfo(i, &info) || archive_->IsFolderAt(i)) continue;
      std::vector<std::string> parts;
      SplitPath(info.name, '\\', parts);
      if (!parts.empty() && MatchesMask(parts.back().c_str())) out.emplace_back(info.name);
    }
  });
}

// item_path uses '|' between names. A folder answers 0, since OpenItem selects only files, and so
// does an archive that cannot be opened.
int zip_item_exists(const char* archive_path, const char* item_path) {
  CZipFileLibVrt lib;
  if (!lib.Open(archive_path, "", "*.*", '|')) return 0;
  const int found = lib.OpenItem(item_path);
  if (found) lib.CloseItem();
  lib.Close();
  return found;
}
