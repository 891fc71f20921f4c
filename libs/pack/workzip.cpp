// The ZIP archive object over libzip.
//
// libzip writes an archive only when it is closed and keeps the slots of
// deleted entries until then, so the object keeps its own list of live entries:
// callers' indexes count that list, and it closes up after each deletion.
// Entries added since opening are read back through the libzip sources they
// were added with, since libzip reads only what is already in the file.
#include "squeza/workzip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <system_error>
#include <unordered_set>

#include "libs/pack/guarded.h"
#include "libs/pack/ziperror.h"
#include "libs/pack/zipformat.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "squeza/squeza.h"

namespace fs = std::filesystem;

namespace squeza {
namespace {

constexpr std::uint16_t kNoEntry = 0xFFFF;
constexpr std::size_t kMaxEntries = 65535;
constexpr std::size_t kMaxFieldBytes = 0xFFFF;  // names and comments have 16-bit lengths
constexpr std::uint32_t kDosReadOnly = 0x01;
constexpr std::uint32_t kDosFolder = 0x10;
constexpr std::uint32_t kDosArchive = 0x20;
constexpr std::size_t kReadChunk = 65535;

// A Windows-1251 path as the file system names it.
fs::path disk_path(const char* text) { return fs::path(plat::path_to_native(plat::cp1251_to_utf8(text))); }

std::uint32_t clamp32(zip_uint64_t v) { return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(v); }

class WorkZipImpl final : public WorkZip {
 public:
  WorkZipImpl() = default;
  WorkZipImpl(const WorkZipImpl&) = delete;
  WorkZipImpl& operator=(const WorkZipImpl&) = delete;
  ~WorkZipImpl() { discard(); }

  // Every operation that can fail runs through guarded(): the failures of the
  // archive engine, of files and of memory reach the caller as plat::ComError.
  // The few that only answer from what the object holds cannot fail.

  void Destroy(int flags) override {
    guarded(kDropped, [&] { close_archive(); });  // nobody is left to hear of a failure
    if (flags & 1)
      delete this;
    else
      this->~WorkZipImpl();
  }

  int CreateArchive(const char* path) override {
    return guarded(kPassOn, [&] {
      close_archive();
      if (!path) return 0;
      const fs::path file = disk_path(path);
      write_empty_archive(file.string(), {});
      open_file(path, file);
      return 1;
    });
  }

  int OpenArchive(const char* path) override {
    return guarded(kPassOn, [&] {
      close_archive();
      if (!path) return 0;
      open_file(path, disk_path(path));
      return 1;
    });
  }

  int CloseArchive() override {
    return guarded(kPassOn, [&] {
      close_archive();
      return 1;
    });
  }

  int SetPassword(const char* text) override {
    return guarded(kPassOn, [&] {
      if (entry_open()) return 0;
      password_ = text ? text : "";
      if (za_) zip_set_default_password(za_, password_.empty() ? nullptr : password_.c_str());
      return 1;
    });
  }

  int AddFile(const char* path) override {
    return guarded(kPassOn, [&] { return path && can_add() && add_disk_item(disk_path(path)) ? 1 : 0; });
  }

  int AddFolderTree(const char* path) override {
    return guarded(kPassOn, [&] {
      if (path && za_) add_tree(disk_path(path));
      return 1;
    });
  }

  int AddFolderEntry(const char* name) override {
    return guarded(kPassOn, [&] {
      if (!name || !*name) return 0;
      std::string folder = name;
      if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
      return add_named_entry(folder, true);
    });
  }

  int AddEmptyFileEntry(const char* name) override {
    return guarded(kPassOn, [&] { return name && *name ? add_named_entry(name, false) : 0; });
  }

  int SelectByName(const char* name) override {
    return guarded(kPassOn, [&] {
      current_ = kNoEntry;
      if (!name) return 0;
      const std::string wanted = with_backslashes(name);
      for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (plat::cp1251_equal_nocase(entries_[i].name, wanted)) {
          current_ = static_cast<std::uint16_t>(i);
          return 1;
        }
      }
      return 0;
    });
  }

  int SelectByIndex(std::uint16_t index) override {
    current_ = index < entries_.size() ? index : kNoEntry;
    return current_ == kNoEntry ? 0 : 1;
  }

  std::uint32_t ReadCurrent(void* buffer, std::uint32_t size) override {
    return guarded(kPassOn, [&]() -> std::uint32_t {
      if (current_ == kNoEntry) return 0;
      if (!reading_) {
        if (!valid(current_) || writing_ || !open_reading(entries_[current_].zi)) return 0;
      }
      if (!buffer || size == 0) return 0;
      return static_cast<std::uint32_t>(read_some(buffer, size));
    });
  }

  int WriteCurrent(const void* buffer, std::uint32_t size) override {
    return guarded(kPassOn, [&] {
      if (!valid(current_) || entry_open() || (size > 0 && !buffer)) return 0;
      const Entry& old = entries_[current_];
      // A folder entry stays, and a data entry cannot share its name.
      if (old.folder) return 0;
      Writing w{{old.stored.bytes, reads_as_utf8(old.stored)}, old.zi, {}};
      const auto* bytes = static_cast<const unsigned char*>(buffer);
      plat::fault_point("squeza.alloc");
      w.data.assign(bytes, bytes + size);
      writing_ = std::move(w);
      return 1;
    });
  }

  int FinishCurrent() override {
    current_ = kNoEntry;
    return guarded(kPassOn, [&] {
      finish_entry();
      return 1;
    });
  }

  int DeleteFileByName(const char* name) override {
    const std::int32_t index = FindEntry(name, 0);
    return index < 0 ? 0 : DeleteFileAt(static_cast<std::uint16_t>(index));
  }

  int DeleteFileAt(std::uint16_t index) override {
    return guarded(kPassOn, [&] {
      if (!valid(index) || entry_open() || entries_[index].folder) return 0;
      delete_entry(index);
      return 1;
    });
  }

  int Reserved16(std::int32_t, std::int32_t) override { return 1; }

  int DeleteFolderAt(std::uint16_t index, std::int32_t) override {
    return guarded(kPassOn, [&] {
      if (!valid(index) || entry_open() || !entries_[index].folder) return 0;
      delete_entry(index);
      return 1;
    });
  }

  void DeleteByNames(const std::vector<std::string>& names) override {
    guarded(kPassOn, [&] {
      if (!za_ || entry_open()) return;
      std::vector<std::string> wanted;
      for (const std::string& n : names) wanted.push_back(with_backslashes(n));
      for (std::size_t i = entries_.size(); i-- > 0;) {
        const bool match = std::any_of(wanted.begin(), wanted.end(), [&](const std::string& n) {
          return plat::cp1251_equal_nocase(entries_[i].name, n);
        });
        if (match) delete_entry(i);
      }
    });
  }

  void DeleteByIndexes(const std::vector<std::uint16_t>& indexes) override {
    guarded(kPassOn, [&] {
      if (!za_ || entry_open()) return;
      std::vector<std::uint16_t> sorted(indexes);
      std::sort(sorted.begin(), sorted.end());
      sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
      for (auto it = sorted.rbegin(); it != sorted.rend(); ++it)
        if (*it < entries_.size()) delete_entry(*it);
    });
  }

  // libzip takes an archive comment only in UTF-8: the format gives it no
  // flag for any other code page.
  int SetArchiveComment(const char* text) override {
    return guarded(kPassOn, [&] {
      if (!za_) return 0;
      const std::string stored = plat::cp1251_to_utf8(text ? text : "");
      if (stored.size() > kMaxFieldBytes ||
          zip_set_archive_comment(za_, stored.data(), static_cast<zip_uint16_t>(stored.size())) < 0)
        return 0;
      dirty_ = true;
      return 1;
    });
  }

  // In UTF-8 as written here, or in code page 866 as older archives have it.
  plat::Variant GetArchiveComment() override {
    return guarded(kPassOn, [&] {
      if (!za_) return plat::Variant::from_text(u"");
      int length = 0;
      const char* raw = zip_get_archive_comment(za_, &length, ZIP_FL_ENC_RAW);
      if (!raw) return plat::Variant::from_text(u"");
      const std::string stored(raw, static_cast<std::size_t>(length));
      // libzip hands back valid UTF-8 as it is and converts anything else.
      const char* guessed = zip_get_archive_comment(za_, &length, ZIP_FL_ENC_GUESS);
      const bool utf8 = guessed && stored == std::string_view(guessed, static_cast<std::size_t>(length));
      return plat::Variant::from_text(utf8 ? plat::utf8_to_utf16(stored) : plat::cp866_to_utf16(stored));
    });
  }

  int SetEntryComment(std::uint16_t index, const char* text) override {
    return guarded(kPassOn, [&] {
      if (!valid(index)) return 0;
      const std::string stored = stored_comment(text ? text : "");
      if (stored.size() > kMaxFieldBytes ||
          zip_file_set_comment(za_, entries_[index].zi, stored.data(), static_cast<zip_uint16_t>(stored.size()),
                               ZIP_FL_ENC_CP437) < 0)
        return 0;
      dirty_ = true;
      return 1;
    });
  }

  plat::Variant GetEntryComment(std::uint16_t index) override {
    return guarded(kPassOn, [&] {
      if (!valid(index)) return plat::Variant();
      zip_uint32_t length = 0;
      const char* raw = zip_file_get_comment(za_, entries_[index].zi, &length, ZIP_FL_ENC_RAW);
      return plat::Variant::from_text(raw ? plat::cp866_to_utf16(std::string_view(raw, length)) : u"");
    });
  }

  plat::Variant GetArchivePath() override {
    return guarded(kPassOn, [&] { return plat::Variant::from_text(plat::cp1251_to_utf16(path_)); });
  }

  std::uint16_t GetEntryCount() override { return static_cast<std::uint16_t>(entries_.size()); }

  int GetEntryInfo(std::uint16_t index, WorkZipEntryInfo* info) override {
    return guarded(kPassOn, [&] {
      if (!valid(index) || !info) return 0;
      const Entry& e = entries_[index];
      zip_stat_t st;
      zip_stat_init(&st);
      if (zip_stat_index(za_, e.zi, 0, &st) < 0) throw_zip_error(zip_get_error(za_));
      const bool added = added_.count(e.zi) != 0;
      const DosTime dos = dos_time((st.valid & ZIP_STAT_MTIME) ? st.mtime : std::time(nullptr));
      std::memcpy(info->signature, "PK\x01\x02", 4);
      info->flag = static_cast<std::uint16_t>((e.encrypted ? 0x0001 : 0) | (e.stored.utf8 ? 0x0800 : 0));
      info->mod_time = dos.time;
      info->mod_date = dos.date;
      // Entries added since opening are compressed only when the archive is written.
      info->compressed_size = !added && (st.valid & ZIP_STAT_COMP_SIZE) ? clamp32(st.comp_size) : 0;
      info->uncompressed_size = (st.valid & ZIP_STAT_SIZE) ? clamp32(st.size) : 0;
      info->name_length = static_cast<std::uint16_t>(e.stored.bytes.size());
      const std::size_t n = std::min<std::size_t>(e.name.size(), sizeof info->name - 1);
      std::memcpy(info->name, e.name.data(), n);
      info->name[n] = '\0';
      return 1;
    });
  }

  int GetCurrentInfo(WorkZipEntryInfo* info) override { return GetEntryInfo(current_, info); }

  std::int32_t FindEntry(const char* name, std::int32_t match_case) override {
    return guarded(kPassOn, [&]() -> std::int32_t {
      if (!name) return -1;
      const std::string wanted = with_backslashes(name);
      for (std::size_t i = 0; i < entries_.size(); ++i) {
        const std::string& n = entries_[i].name;
        if (match_case ? n == wanted : plat::cp1251_equal_nocase(n, wanted)) return static_cast<std::int32_t>(i);
      }
      return -1;
    });
  }

  int Reserved29(std::int32_t, std::int32_t) override { return 1; }

  // Reading the entry raises the engine's failures as every read does; the
  // file written is this operation's own, and one that cannot be written is
  // its 0.
  int ExtractEntry(std::uint16_t index, const char* folder) override {
    return guarded(kPassOn, [&] {
      if (!valid(index) || entry_open() || !folder) return 0;
      const Entry& e = entries_[index];
      const std::optional<fs::path> target = extraction_target(e, disk_path(folder));
      if (!target) return 0;
      if (e.folder) return 1;
      const std::optional<std::string> data = read_whole(e.zi);
      return data && write_extracted(e.zi, *target, *data) ? 1 : 0;
    });
  }

  // libzip sizes its own buffers; the sizes are accepted while no archive is
  // open, as callers expect, and have no effect.
  int SetBufferSizes(std::int32_t, std::int32_t, std::int32_t) override { return za_ ? 0 : 1; }

  int Reserved32(std::int32_t) override { return 0; }

  int IsFolderAt(std::uint16_t index) override { return valid(index) && entries_[index].folder ? 1 : 0; }

  std::int32_t TakeLastError() override { return take_last_cause(); }

 private:
  struct Entry {
    zip_uint64_t zi;      // libzip's index
    StoredName stored;
    std::string unicode;  // UTF-8, as it is extracted
    std::string name;     // as reported
    bool folder;
    bool encrypted;
  };
  struct Reading {
    zip_file_t* file;      // an entry in the file, or
    zip_source_t* source;  // one added since opening
    zip_uint64_t size;
    zip_uint64_t done;
    bool at_end;
  };
  struct Writing {
    StoredName name;
    zip_uint64_t replaces;  // libzip's index of the entry the data replaces
    std::vector<unsigned char> data;
  };

  bool valid(std::uint16_t index) const { return za_ && index < entries_.size(); }
  bool entry_open() const { return reading_ || writing_; }
  bool can_add() const { return za_ && !entry_open() && entries_.size() < kMaxEntries; }

  void open_file(const char* path, const fs::path& file) {
    int code = 0;
    zip_t* za = zip_open(file.c_str(), 0, &code);
    if (!za) throw_zip_error(code, errno);
    za_ = za;
    zip_register_cancel_callback_with_state(za_, write_step, nullptr, this);
    path_ = path;
    file_ = file.string();
    if (!password_.empty()) zip_set_default_password(za_, password_.c_str());
    const zip_int64_t count = zip_get_num_entries(za_, 0);
    for (zip_int64_t i = 0; i < count && entries_.size() < kMaxEntries; ++i) {
      const char* raw = zip_get_name(za_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
      if (!raw) continue;
      Entry e{static_cast<zip_uint64_t>(i), {raw, false}, {}, {}, false, false};
      // libzip hands back a name flagged as UTF-8 (or taken from a Unicode
      // path extra field) unchanged even when asked to follow the format
      // strictly; any other name with high bytes it converts.
      if (std::any_of(e.stored.bytes.begin(), e.stored.bytes.end(), [](char c) { return c & 0x80; })) {
        const char* strict = zip_get_name(za_, e.zi, ZIP_FL_ENC_STRICT);
        e.stored.utf8 = strict && e.stored.bytes == strict;
      }
      e.unicode = unicode_name(e.stored);
      zip_uint8_t opsys = 0;
      zip_uint32_t attributes = 0;
      zip_file_get_external_attributes(za_, e.zi, 0, &opsys, &attributes);
      e.folder = is_folder(opsys, attributes, e.stored.bytes);
      zip_stat_t st;
      zip_stat_init(&st);
      e.encrypted = zip_stat_index(za_, e.zi, 0, &st) == 0 && (st.valid & ZIP_STAT_ENCRYPTION_METHOD) &&
                    st.encryption_method != ZIP_EM_NONE;
      entries_.push_back(std::move(e));
    }
    name_entries(0);
  }

  // Reported names for the entries from `first` on. A name that Windows-1251
  // cannot hold exactly is numbered until no other entry reports alike, letter
  // case ignored as lookups ignore it; exact names are never changed.
  void name_entries(std::size_t first) {
    auto key = [](std::string name) {
      for (char& c : name) c = static_cast<char>(plat::cp1251_to_lower(static_cast<unsigned char>(c)));
      return name;
    };
    std::vector<ReportedName> reported;
    for (std::size_t i = first; i < entries_.size(); ++i) reported.push_back(reported_name(entries_[i].unicode));
    if (std::all_of(reported.begin(), reported.end(), [](const ReportedName& r) { return r.exact; })) {
      for (std::size_t k = 0; k < reported.size(); ++k) entries_[first + k].name = std::move(reported[k].text);
      return;
    }
    std::unordered_set<std::string> taken;
    for (std::size_t i = 0; i < first; ++i) taken.insert(key(entries_[i].name));
    for (const ReportedName& r : reported)
      if (r.exact) taken.insert(key(r.text));
    for (std::size_t k = 0; k < reported.size(); ++k) {
      std::string name = reported[k].text;
      if (!reported[k].exact) {
        for (int n = 2; taken.count(key(name)) != 0; ++n) name = numbered_name(reported[k].text, n);
        taken.insert(key(name));
      }
      entries_[first + k].name = std::move(name);
    }
  }

  // Completes an open entry, writes the archive and closes it. An archive
  // without entries is written by us: libzip would delete its file.
  void close_archive() {
    if (!za_) return;
    std::exception_ptr failure;
    try {
      finish_entry();
    } catch (...) {  // the rest of the archive is still written
      failure = std::current_exception();
    }
    if (entries_.empty()) {
      const bool changed = dirty_;
      const std::string file = file_;
      std::string comment;
      int length = 0;
      if (const char* raw = zip_get_archive_comment(za_, &length, ZIP_FL_ENC_RAW))
        comment.assign(raw, static_cast<std::size_t>(length));
      discard();
      if (changed) write_empty_archive(file, comment);
    } else if (zip_close(za_) == 0) {
      za_ = nullptr;
      discard();
    } else {
      const zip_error_t* error = zip_get_error(za_);
      const int code = zip_error_code_zip(error), system_code = zip_error_code_system(error);
      std::optional<plat::ComError> stopped = std::move(stopped_);
      discard();
      if (stopped) throw *stopped;
      throw_zip_error(code, system_code);
    }
    if (failure) std::rethrow_exception(failure);
  }

  static void write_empty_archive(const std::string& file, std::string_view comment) {
    plat::fault_point("squeza.zip.write");
    if (!plat::write_file_atomic(file, empty_archive(comment)))
      throw std::system_error(errno, std::generic_category(), "archive: cannot write " + file);
  }

  // libzip asks at each step of writing the archive whether to go on: a fault
  // there stops the write mid-way, as a failing disk would.
  static int write_step(zip_t*, void* self) {
    return plat::boundary(
        [] {
          plat::fault_point("squeza.zip.write");
          return 0;
        },
        [self](const plat::ComError& error) {
          static_cast<WorkZipImpl*>(self)->stopped_ = error;
          return 1;
        });
  }

  // Forgets the archive without writing it.
  void discard() noexcept {
    drop_reading();
    writing_.reset();
    for (auto& [zi, source] : added_) zip_source_free(source);
    added_.clear();
    if (za_) zip_discard(za_);
    za_ = nullptr;
    entries_.clear();
    path_.clear();
    file_.clear();
    dirty_ = false;
    stopped_.reset();
  }

  void drop_reading() noexcept {
    if (!reading_) return;
    if (reading_->file) zip_fclose(reading_->file);
    if (reading_->source) zip_source_close(reading_->source);
    reading_.reset();
  }

  void finish_entry() {
    if (writing_)
      complete_writing();
    else if (reading_)
      close_reading();
  }

  // Adds an entry with libzip, which takes the source over. The visible index,
  // or -1 when libzip refuses the name.
  std::int64_t add_entry(const StoredName& name, zip_source_t* source, bool folder, zip_uint8_t opsys,
                         zip_uint32_t attributes, std::time_t mtime) {
    const zip_flags_t encoding = name.utf8 ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_CP437;
    const zip_int64_t added = zip_file_add(za_, name.bytes.c_str(), source, encoding);
    if (added < 0) {
      zip_source_free(source);
      const int code = zip_error_code_zip(zip_get_error(za_));
      zip_error_clear(za_);
      if (code == ZIP_ER_EXISTS || code == ZIP_ER_INVAL) return -1;
      throw_zip_error(code, 0);
    }
    const auto zi = static_cast<zip_uint64_t>(added);
    const DosTime dos = dos_time(mtime);
    const bool encrypt = !folder && !password_.empty();
    if (zip_file_set_external_attributes(za_, zi, 0, opsys, attributes) < 0 ||
        zip_file_set_dostime(za_, zi, dos.time, dos.date, 0) < 0 ||
        zip_set_file_compression(za_, zi, folder ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) < 0 ||
        (encrypt && zip_file_set_encryption(za_, zi, ZIP_EM_TRAD_PKWARE, password_.c_str()) < 0)) {
      const std::string what = zip_strerror(za_);
      zip_delete(za_, zi);
      throw_archive_failure(kZipCauseEntryHeader, what.c_str());
    }
    zip_source_keep(source);
    added_[zi] = source;
    entries_.push_back({zi, name, unicode_name(name), {}, folder, encrypt});
    name_entries(entries_.size() - 1);
    dirty_ = true;
    return static_cast<std::int64_t>(entries_.size() - 1);
  }

  // A new empty source for libzip.
  zip_source_t* empty_source() {
    zip_source_t* source = zip_source_buffer(za_, nullptr, 0, 0);
    if (!source) throw_zip_error(zip_get_error(za_));
    return source;
  }

  int add_named_entry(const std::string& name, bool folder) {
    if (!can_add() || FindEntry(name.c_str(), 0) >= 0) return 0;
    const StoredName stored = stored_name(name);
    if (stored.bytes.size() > kMaxFieldBytes) return 0;
    return add_entry(stored, empty_source(), folder, ZIP_OPSYS_DOS, folder ? kDosFolder : kDosArchive,
                     std::time(nullptr)) >= 0;
  }

  // A file or folder from disk, named by its full path without the leading '/'.
  bool add_disk_item(const fs::path& item) {
    std::error_code ec;
    fs::path full = fs::absolute(item, ec).lexically_normal();
    if (ec) return false;
    if (!full.has_filename() && full.has_relative_path()) full = full.parent_path();
    struct stat st;
    if (::stat(full.c_str(), &st) != 0) return false;
    std::string name = full.relative_path().string();
    if (name.empty()) return false;
    const bool folder = S_ISDIR(st.st_mode);
    zip_source_t* source = nullptr;
    if (folder) {
      name += '/';
      source = empty_source();
    } else if (S_ISREG(st.st_mode)) {
      source = file_source(full);
      if (!source) return false;
    } else {
      return false;
    }
    const StoredName stored = stored_name_utf8(name);
    if (stored.bytes.size() > kMaxFieldBytes) {
      zip_source_free(source);
      return false;
    }
    std::uint32_t dos = folder ? kDosFolder : kDosArchive;
    if ((st.st_mode & 0222) == 0) dos |= kDosReadOnly;
    return add_entry(stored, source, folder, ZIP_OPSYS_UNIX, static_cast<zip_uint32_t>(st.st_mode) << 16 | dos,
                     st.st_mtime) >= 0;
  }

  // A regular file's data, read now: libzip would read it only when it writes
  // the archive, and a file gone or changed by then would fail the whole
  // session's changes. Nothing when the file cannot be read.
  zip_source_t* file_source(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct Closer {
      int fd;
      ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    struct FreeData {
      void operator()(void* p) const { std::free(p); }
    };
    std::unique_ptr<unsigned char, FreeData> data;
    std::size_t size = 0, capacity = 0;
    for (;;) {
      if (capacity - size < kReadChunk) {
        // The size it had when opened, or more for a file still growing.
        const std::size_t wanted = std::max<std::size_t>(size + kReadChunk, static_cast<std::size_t>(st.st_size) + 1);
        plat::fault_point("squeza.alloc");
        auto* bigger = static_cast<unsigned char*>(std::realloc(data.get(), wanted));
        if (!bigger) throw std::bad_alloc();
        static_cast<void>(data.release());
        data.reset(bigger);
        capacity = wanted;
      }
      const ssize_t got = ::read(fd, data.get() + size, kReadChunk);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return nullptr;
      if (got == 0) break;
      size += static_cast<std::size_t>(got);
    }
    zip_source_t* source = zip_source_buffer(za_, data.get(), size, 1);
    if (!source) throw_zip_error(zip_get_error(za_));
    static_cast<void>(data.release());  // libzip frees it with the source
    return source;
  }

  void add_tree(const fs::path& folder) {
    std::vector<fs::path> subfolders;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code item_ec;
      // Following a link to a folder could lead anywhere, and round in circles.
      if (it->is_symlink(item_ec) && fs::is_directory(it->path(), item_ec)) continue;
      if (it->is_directory(item_ec))
        subfolders.push_back(it->path());
      else if (can_add())
        add_disk_item(it->path());
    }
    for (const fs::path& sub : subfolders) {
      if (can_add()) add_disk_item(sub);
      add_tree(sub);
    }
  }

  void delete_entry(std::size_t index) {
    const zip_uint64_t zi = entries_[index].zi;
    if (zip_delete(za_, zi) < 0) throw_zip_error(zip_get_error(za_));
    release_added(zi);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
    dirty_ = true;
  }

  void release_added(zip_uint64_t zi) {
    const auto it = added_.find(zi);
    if (it == added_.end()) return;
    zip_source_free(it->second);
    added_.erase(it);
  }

  // The new data takes the old entry's place only now that it is complete;
  // until here the old entry stayed as it was.
  void complete_writing() {
    Writing w = std::move(*writing_);
    writing_.reset();
    plat::fault_point("squeza.entry.write");
    // libzip's buffer source keeps no fragment of zero bytes and so would
    // never free one: an empty entry gets a source without data.
    void* copy = nullptr;
    if (!w.data.empty()) {
      copy = std::malloc(w.data.size());
      if (!copy) throw std::bad_alloc();
      std::memcpy(copy, w.data.data(), w.data.size());
    }
    zip_source_t* source = zip_source_buffer(za_, copy, w.data.size(), copy ? 1 : 0);
    if (!source) {
      std::free(copy);
      throw_zip_error(zip_get_error(za_));
    }
    if (zip_delete(za_, w.replaces) < 0) {
      zip_source_free(source);
      throw_zip_error(zip_get_error(za_));
    }
    std::int64_t added = -1;
    try {
      added = add_entry(w.name, source, false, ZIP_OPSYS_DOS, kDosArchive, std::time(nullptr));
    } catch (...) {
      zip_unchange(za_, w.replaces);
      throw;
    }
    if (added < 0) {
      zip_unchange(za_, w.replaces);
      throw_archive_failure(kZipCauseEntryHeader, "the replacing entry cannot be added");
    }
    release_added(w.replaces);
    const auto old = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.zi == w.replaces; });
    if (old != entries_.end()) entries_.erase(old);
  }

  // False when the entry cannot be opened for an expected reason (no password
  // for an encrypted entry); engine failures are thrown.
  bool open_reading(zip_uint64_t zi) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za_, zi, 0, &st) < 0) throw_zip_error(zip_get_error(za_));
    Reading r{nullptr, nullptr, (st.valid & ZIP_STAT_SIZE) ? st.size : 0, 0, false};
    if (const auto it = added_.find(zi); it != added_.end()) {
      if (zip_source_open(it->second) < 0) throw_zip_error(zip_source_error(it->second));
      r.source = it->second;
    } else {
      r.file = zip_fopen_index(za_, zi, 0);
      if (!r.file) {
        const zip_error_t* error = zip_get_error(za_);
        const int code = zip_error_code_zip(error), system_code = zip_error_code_system(error);
        zip_error_clear(za_);
        if (code == ZIP_ER_NOPASSWD) return false;
        throw_zip_error(code, system_code);
      }
    }
    reading_ = r;
    return true;
  }

  // Up to n bytes of the open entry; 0 at its end.
  zip_uint64_t read_some(void* buffer, zip_uint64_t n) {
    Reading& r = *reading_;
    if (r.at_end) return 0;
    const zip_int64_t got = r.file ? zip_fread(r.file, buffer, n) : zip_source_read(r.source, buffer, n);
    if (got <= 0) r.at_end = true;
    if (got < 0) throw_zip_error(r.file ? zip_file_get_error(r.file) : zip_source_error(r.source));
    r.done += static_cast<zip_uint64_t>(got);
    return static_cast<zip_uint64_t>(got);
  }

  // libzip checks an entry's CRC and size when a read meets its end. An entry
  // read to its last byte without that read gets it here, so a damaged entry
  // never passes for a good one; nor does one whose headers understate its
  // size, which gives more bytes than they say.
  void close_reading() {
    Reading r = *reading_;
    std::optional<std::pair<int, int>> failure;
    if (r.file && !r.at_end && r.done == r.size) {
      char probe;
      const zip_int64_t more = zip_fread(r.file, &probe, 1);
      if (more < 0) {
        const zip_error_t* error = zip_file_get_error(r.file);
        failure.emplace(zip_error_code_zip(error), zip_error_code_system(error));
      } else if (more > 0) {
        failure.emplace(ZIP_ER_INCONS, 0);
      }
    }
    if (r.file) zip_fclose(r.file);
    if (r.source) zip_source_close(r.source);
    reading_.reset();
    if (failure) throw_zip_error(failure->first, failure->second);
  }

  // The path the entry is extracted to below the folder, with every folder on
  // the way made; nothing when the name would lead out of the folder or a
  // folder cannot be made.
  std::optional<fs::path> extraction_target(const Entry& e, fs::path target) {
    const auto parts = extraction_parts(e.unicode);
    if (!parts) return std::nullopt;
    std::error_code ec;
    fs::create_directories(target, ec);
    if (!fs::is_directory(target, ec)) return std::nullopt;
    // Every folder on the way is made here or is a real folder already: a
    // symbolic link could lead the file out of the target folder.
    const std::size_t folders = e.folder ? parts->size() : parts->size() - 1;
    for (std::size_t i = 0; i < folders; ++i) {
      target /= (*parts)[i];
      const fs::file_status st = fs::symlink_status(target, ec);
      if (!fs::exists(st)) {
        if (!fs::create_directory(target, ec)) return std::nullopt;
      } else if (!fs::is_directory(st)) {
        return std::nullopt;
      }
    }
    if (!e.folder) target /= parts->back();
    return target;
  }

  // The file is replaced by a rename, so a link in its place is replaced, not
  // followed, and a write that fails leaves the earlier file as it was.
  bool write_extracted(zip_uint64_t zi, const fs::path& target, const std::string& data) {
    return guarded(false, [&] {
      plat::fault_point("squeza.extract.write");
      if (!plat::write_file_atomic(target.string(), data, plat::WriteTarget::replace_name)) return false;
      zip_stat_t st;
      zip_stat_init(&st);
      std::error_code ec;
      if (zip_stat_index(za_, zi, 0, &st) == 0 && (st.valid & ZIP_STAT_MTIME))
        fs::last_write_time(target, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(st.mtime)), ec);
      return true;
    });
  }

  // The whole data of an entry; nothing when it cannot be opened.
  std::optional<std::string> read_whole(zip_uint64_t zi) {
    if (!open_reading(zi)) return std::nullopt;
    std::string data;
    try {
      char chunk[kReadChunk];
      while (const zip_uint64_t got = read_some(chunk, sizeof chunk)) {
        plat::fault_point("squeza.alloc");
        data.append(chunk, got);
      }
      close_reading();
    } catch (...) {
      drop_reading();
      throw;
    }
    return data;
  }

  zip_t* za_ = nullptr;
  std::string path_;  // as the caller gave it
  std::string file_;  // as the file system names it
  bool dirty_ = false;
  std::vector<Entry> entries_;
  std::map<zip_uint64_t, zip_source_t*> added_;  // our references to sources of entries added since opening
  std::uint16_t current_ = kNoEntry;
  std::string password_;
  std::optional<Reading> reading_;
  std::optional<Writing> writing_;
  std::optional<plat::ComError> stopped_;  // why writing the archive was stopped
};

}  // namespace
}  // namespace squeza

ORDEL_EXPORT WorkZip* New_WorkZip() {
  return squeza::guarded(nullptr, []() -> WorkZip* { return new squeza::WorkZipImpl(); });
}

static_assert(std::is_same_v<decltype(&New_WorkZip), New_WorkZipFn>);
