/*
 * Reads and writes pass through one 65,536-byte window, whose first byte stands at buf_offset in a
 * system file or a MemFile, so small requests cost a memory copy instead of a system call. The
 * stream's position is buf_offset + pos, and only the window's first valid bytes mean anything.
 * Opening clears the record and fills it through adopt or bfs_mem_attach. Reading advances the
 * window with refill, writing sends it out with write_window, and a dirty window has to be written
 * before it moves. bfs_close and bfs_close_mem flush first, then let go of the file or block and
 * clear the record.
 */
#include "core/files/bfs.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/alloc/alloc.h"
#include "core/app/seams.h"
#include "core/files/fileio.h"
#include "core/msg/msg.h"
#include "platform/files/paths.h"
#include "platform/files/winerr.h"
#include "platform/libraries/boundary.h"

// The growable memory file behind memory streams: a VMalloc block, its
// capacity, the data's length and a position.
class MemFile {
 public:
  // The step is the unit the capacity is rounded up to when a write needs more room; zero or a
  // negative step would break that division, so 4096 stands in.
  explicit MemFile(std::int32_t step) : step_(step > 0 ? step : 4096) {}
  ~MemFile() { VFree(data_); }
  MemFile(const MemFile&) = delete;
  MemFile& operator=(const MemFile&) = delete;

  // Takes ownership of the block without releasing one held before, so it belongs on a fresh or
  // detached object.
  void attach(void* block, std::int32_t capacity, std::int32_t length) {
    data_ = static_cast<std::uint8_t*>(block);
    capacity_ = capacity;
    length_ = length;
    pos_ = 0;
  }
  // Gives the block up (the caller owns it now).
  void* detach() {
    void* block = data_;
    data_ = nullptr;
    capacity_ = length_ = pos_ = 0;
    return block;
  }
  std::int32_t length() const { return length_; }
  void empty() { length_ = pos_ = 0; }
  // A position past the data is accepted: a read there gives 0 bytes, and a write there first
  // fills the gap with zeros.
  std::int64_t seek(std::int64_t pos) {
    if (pos < 0 || pos > 0x7FFFFFFF) return -1;
    pos_ = static_cast<std::int32_t>(pos);
    return pos_;
  }
  std::int32_t read(void* out, std::int32_t n) {
    const std::int32_t have = pos_ < length_ ? length_ - pos_ : 0;
    if (n > have) n = have;
    if (n > 0) std::memcpy(out, data_ + pos_, static_cast<std::size_t>(n));
    pos_ += n;
    return n;
  }
  // False when the data would pass 2 GiB.
  bool write(const void* in, std::int32_t n) {
    const std::int64_t end = static_cast<std::int64_t>(pos_) + n;
    if (end > 0x7FFFFFFF) return false;
    if (end > capacity_) {
      // Rounds up to a whole number of steps: with a step of 4096 and data ending at 5000, the
      // capacity becomes 8192. The sum is done in 64 bits so that the cap below sees the true
      // value.
      std::int64_t grown = (end + step_ - 1) / step_ * step_;
      if (grown > 0x7FFFFFFF) grown = 0x7FFFFFFF;
      data_ = static_cast<std::uint8_t*>(data_ ? VRealloc(data_, static_cast<std::int32_t>(grown))
                                               : VMalloc(static_cast<std::int32_t>(grown)));
      capacity_ = static_cast<std::int32_t>(grown);
    }
    // Without this, bytes skipped by a seek past the end would show whatever the block held there.
    if (pos_ > length_) std::memset(data_ + length_, 0, static_cast<std::size_t>(pos_ - length_));
    std::memcpy(data_ + pos_, in, static_cast<std::size_t>(n));
    pos_ = static_cast<std::int32_t>(end);
    if (pos_ > length_) length_ = pos_;
    return true;
  }

 private:
  std::uint8_t* data_ = nullptr;
  std::int32_t capacity_ = 0;
  std::int32_t length_ = 0;
  std::int32_t pos_ = 0;
  std::int32_t step_;
};

namespace {

constexpr int kEndOfFile = 105;

// Takes the error number from file_last_error, so a caller with its own cause has to set it
// immediately before, with no file call in between.
void report_system(const char* arg = nullptr) { file_report(200 + static_cast<int>(file_last_error()), arg); }

// A link to nothing (which would make a file where it points), a device or a
// FIFO (whose open would wait) is refused by name and cause before the open;
// a folder is left to the open's file error.
bool refused_before_open(const char* path) {
  const int refusal = plat::write_target_refusal(file_native_name(path));
  if (!refusal || refusal == EISDIR) return false;
  file_say_not_written(path, refusal);
  return true;
}

// The lower routines: the memory file when there is one, the system file otherwise.
bool raw_seek(BFS* s, std::uint32_t pos) {
  if (s->mem_file) return s->mem_file->seek(pos) >= 0;
  return file_seek_raw(s->handle, pos, 0) == static_cast<std::int64_t>(pos);
}

// Writes and reads go to a file offset: one system call each, no seek before.
bool raw_write_at(BFS* s, const void* data, std::uint32_t n, std::uint32_t offset) {
  if (s->mem_file) {
    if (s->mem_file->seek(offset) >= 0 && s->mem_file->write(data, static_cast<std::int32_t>(n))) return true;
    file_set_last_error(plat::kErrorFileTooLarge);
    return false;
  }
  const std::int32_t put = file_write_at(s->handle, data, static_cast<std::int32_t>(n), offset);
  if (put == static_cast<std::int32_t>(n)) return true;
  // A short write leaves no system error behind, so it is given one here; when nothing was
  // written, the error already recorded stands.
  if (put > 0) file_set_last_error(plat::kErrorHandleDiskFull);
  return false;
}

// Bytes read, or -1 on a read error.
std::int32_t raw_read_at(BFS* s, void* data, std::uint32_t n, std::uint32_t offset) {
  if (s->mem_file) return s->mem_file->seek(offset) >= 0 ? s->mem_file->read(data, static_cast<std::int32_t>(n)) : 0;
  // A result of 0 can mean the end of the file or a failure. With errno cleared first, a nonzero
  // value afterwards tells the failure apart.
  errno = 0;
  const std::int32_t got = file_read_at(s->handle, data, static_cast<std::int32_t>(n), offset);
  return got == 0 && errno != 0 ? -1 : got;
}

// Writes the buffer's valid bytes at its file offset.
bool write_window(BFS* s) {
  if (!raw_write_at(s, s->buffer, s->valid, s->buf_offset)) {
    report_system();
    return false;
  }
  s->dirty = 0;
  return true;
}

// Moves the window past what it holds and fills it from the file: 1 bytes came,
// 0 the end of the file, -1 a failure (reported).
int refill(BFS* s) {
  // The flush comes first because write_window uses buf_offset and valid, which the next lines
  // change.
  if (s->dirty && !bfs_flush(s)) return -1;
  // Callers come here with pos equal to valid, so the stream's position is the same before and
  // after the move.
  s->buf_offset += s->valid;
  s->valid = s->pos = 0;
  const std::int32_t got = raw_read_at(s, s->buffer, BFS_BUFFER_SIZE, s->buf_offset);
  if (got < 0) {
    report_system();
    return -1;
  }
  if (got == 0) return 0;
  s->valid = static_cast<std::uint32_t>(got);
  return 1;
}

void clear(BFS* s) {
  std::memset(s, 0, sizeof *s);
  // Descriptor 0 is a valid file, so a record that is merely zeroed would seem to hold one; -1
  // marks that there is none.
  s->handle = -1;
}

// The stream takes an open file; one the 32-bit offsets cannot reach is closed and refused.
int adopt(BFS* s, int fd, const char* path) {
  const std::uint64_t size = file_size64(fd);
  if (size > FILE_SIZE_LIMIT) {
    // Closed before the error is set, so that the close cannot replace the number about to be
    // reported.
    file_close_raw(fd);
    file_set_last_error(plat::kErrorFileTooLarge);
    report_system(path);
    return 0;
  }
  s->handle = fd;
  s->buffer = static_cast<std::uint8_t*>(VMalloc(BFS_BUFFER_SIZE));
  s->length = static_cast<std::uint32_t>(size);
  return 1;
}

}  // namespace

int bfs_open(BFS* s, const char* path, int mode) {
  // An empty path returns before the record is cleared, so its contents stay as the caller left
  // them. From clear onward quiet_eof and skip are 0, so callers set them after opening.
  if (!path || !*path) return 0;
  clear(s);
  std::uint32_t flags, share;
  std::int16_t temporary = 0;
  switch (mode) {
    case 0: flags = 0x8302; share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    case 1: flags = 0x8000; share = FILE_SHARE_READ; break;
    case 2: flags = 0x8302; share = 0; temporary = 1; break;
    default: flags = 0x8002; share = 0; break;
  }
  if ((flags & FILE_MODE_CREATE) && refused_before_open(path)) return 0;
  int fd = file_open_raw(path, flags, temporary, share);
  // Only a sharing conflict is worth waiting for, since the other holder may close the file; other
  // errors are reported at once.
  if (fd == FILE_INVALID && (file_last_error() == plat::kErrorSharingViolation ||
                             file_last_error() == plat::kErrorSharingBufferExceeded)) {
    file_wait_ms(200);
    fd = file_open_raw(path, flags, temporary, share);
  }
  if (fd == FILE_INVALID) {
    report_system(path);
    return 0;
  }
  return adopt(s, fd, path);
}

int bfs_open_fd(BFS* s, int fd) {
  clear(s);
  return fd < 0 ? 0 : adopt(s, fd, nullptr);
}

int bfs_open_replace(BFS* s, const char* path) {
  clear(s);
  if (!path || !*path) return 0;
  if (refused_before_open(path)) return 0;
  std::string target = file_native_name(path);
  // A link leads the write to the file it names.
  if (char* real = realpath(target.c_str(), nullptr)) {
    target = real;
    std::free(real);
  }
  // Since a link was already followed, this looks at the real target. A target that exists but is
  // no regular file is refused, because the final rename would put a plain file in its place.
  struct stat st {};
  const bool exists = stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    file_set_last_error(plat::kErrorAccessDenied);
    report_system(path);
    return 0;
  }
  // The new file goes into the target's own folder because rename works only within one file
  // system. mkostemp replaces the six X characters with a unique ending.
  std::string temp = plat::path_folder(target) + "." + std::string(plat::path_file_name(target)) + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    file_set_last_error(plat::win_error_from_errno(errno));
    report_system(path);
    return 0;
  }
  // mkostemp makes files that only their owner can use, so the mode is set here: the old file's
  // permission bits, or 0644 for a new target.
  fchmod(fd, exists ? (st.st_mode & 07777) : 0644);
  if (!adopt(s, fd, path)) {
    ::unlink(temp.c_str());
    return 0;
  }
  // Two strings and their two NULs in one block: a target of 4 characters and a new file name of
  // 12 take 18 bytes, the second string starting at offset 5. A non-null replace_paths is also
  // what marks the stream as a replace stream for writing and closing.
  const std::size_t size = target.size() + temp.size() + 2;
  s->replace_paths = static_cast<char*>(VMalloc(static_cast<std::int32_t>(size)));
  std::memcpy(s->replace_paths, target.c_str(), target.size() + 1);
  std::memcpy(s->replace_paths + target.size() + 1, temp.c_str(), temp.size() + 1);
  return 1;
}

int bfs_open_mem(BFS* s, void* block, std::int32_t size) {
  clear(s);
  // bfs_mem_attach tells a given block from a new one by whether this is null.
  s->mem_block = block;
  if (!bfs_mem_attach(s, size)) return 0;
  // A new block is empty; a given one is read as content.
  if (!block) s->mem_file->empty();
  s->buffer = static_cast<std::uint8_t*>(VMalloc(BFS_BUFFER_SIZE));
  s->length = static_cast<std::uint32_t>(s->mem_file->length());
  return 1;
}

namespace {

// A replace stream's end: the new file on disk under the target's name (the
// folder synced too, so the rename survives a crash), or removed.
int finish_replace(BFS* s, bool keep) {
  const char* target = s->replace_paths;
  const char* temp = target + std::strlen(target) + 1;
  // The steps depend on their order: flush, fsync, close, rename. Renaming before the data is on
  // disk could leave the target's name on an incomplete file after a crash. Once one step fails,
  // ok stays false, the rename is skipped and the new file is removed; with keep false the
  // buffered bytes are never written.
  bool ok = keep && bfs_flush(s);
  if (ok && fsync(s->handle) != 0) {
    file_set_last_error(plat::win_error_from_errno(errno));
    report_system();
    ok = false;
  }
  mem_free_null(&s->buffer);
  if (!file_close_raw(s->handle)) {
    if (ok) report_system();
    ok = false;
  }
  if (ok && rename(temp, target) != 0) {
    file_set_last_error(plat::win_error_from_errno(errno));
    report_system();
    ok = false;
  }
  if (ok) {
    // By now the target has been replaced, so a folder that cannot be opened or synced does not
    // change the answer.
    const int dir = open(plat::path_folder(target).empty() ? "." : plat::path_folder(target).c_str(),
                         O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      fsync(dir);
      close(dir);
    }
  } else {
    ::unlink(temp);
  }
  // Both names point into this block, so it is released only after their last use.
  VFree(s->replace_paths);
  s->replace_paths = nullptr;
  return ok ? 1 : 0;
}

// Flushes and closes; the memory block (if any) stays in the record.
int close_stream(BFS* s) {
  if (s->replace_paths) return finish_replace(s, true);
  // The flush needs both the buffer and the memory file or descriptor, so it precedes their
  // release. A failed flush does not stop the rest of the closing; it only turns the answer to 0.
  int ok = bfs_flush(s);
  mem_free_null(&s->buffer);
  if (s->mem_file) {
    bfs_mem_detach(s);
  } else if (s->handle != -1 && !file_close_raw(s->handle)) {
    report_system();
    ok = 0;
  }
  return ok;
}

}  // namespace

int bfs_close(BFS* s) {
  const int ok = close_stream(s);
  // For a memory stream, close_stream has just moved the block back from the memory file into the
  // record, so it is released here.
  if (s->mem_block) VFree(s->mem_block);
  clear(s);
  return ok;
}

void bfs_abandon(BFS* s) {
  if (!s->replace_paths) {
    bfs_close(s);
    return;
  }
  s->dirty = 0;
  finish_replace(s, false);
  clear(s);
}

int bfs_close_mem(BFS* s, void** block_out, std::int32_t* length_out) {
  const int ok = close_stream(s);
  if (block_out) {
    *block_out = s->mem_block;
  } else if (s->mem_block) {
    VFree(s->mem_block);
  }
  // Read before clear, which zeroes the length along with the rest of the record.
  if (length_out) *length_out = s->mem_length;
  clear(s);
  return ok;
}

// Each pass hands out what the window holds, then gets more. For 100 bytes with 40 left in the
// window, it delivers 40, refills, and delivers the other 60 on the next pass. At the end of the
// file or on a failure the count delivered so far is returned, so a short count is the caller's
// sign of trouble.
std::uint32_t bfs_read(BFS* s, void* target, std::uint32_t count) {
  auto* out = static_cast<std::uint8_t*>(s->skip ? nullptr : target);
  std::uint32_t delivered = 0;
  while (count > 0) {
    if (s->pos + count <= s->valid) {
      if (out) std::memcpy(out + delivered, s->buffer + s->pos, count);
      s->pos += count;
      return delivered + count;
    }
    const std::uint32_t have = s->valid - s->pos;
    if (out && have) std::memcpy(out + delivered, s->buffer + s->pos, have);
    delivered += have;
    count -= have;
    s->pos = s->valid;
    // A read of a buffer or more goes straight into the target: the same bytes
    // and the same position, without copying them through the window.
    if (out && count >= BFS_BUFFER_SIZE) {
      if (s->dirty && !bfs_flush(s)) return delivered;
      // Leaves an empty window at the position, so that bfs_tell stays right and no old bytes are
      // taken for data at the new offset.
      s->buf_offset += s->valid;
      s->valid = s->pos = 0;
      const std::int32_t got =
          raw_read_at(s, out + delivered, std::min<std::uint32_t>(count, 0x40000000u), s->buf_offset);
      if (got < 0) {
        report_system();
        return delivered;
      }
      if (got == 0) {
        if (!s->quiet_eof) file_report(kEndOfFile, nullptr);
        return delivered;
      }
      s->buf_offset += static_cast<std::uint32_t>(got);
      delivered += static_cast<std::uint32_t>(got);
      count -= static_cast<std::uint32_t>(got);
      continue;
    }
    // Skipped data comes this way whatever its size: with no target it is still read into the
    // window, which also finds the true end of the file.
    const int filled = refill(s);
    if (filled < 0) return delivered;
    if (filled == 0) {
      if (!s->quiet_eof) file_report(kEndOfFile, nullptr);
      return delivered;
    }
  }
  return delivered;
}

int bfs_read_exact(BFS* s, std::uint32_t count, void* target) { return bfs_read(s, target, count) == count ? 1 : 0; }

int bfs_write(BFS* s, std::uint32_t count, const void* source) {
  if (s->replace_paths && plat::fault_code("scene.write") != S_OK) {
    file_set_last_error(plat::kErrorWriteFault);
    report_system();
    return 0;
  }
  // Checked in 64 bits before anything is copied, so a refused write leaves the position and the
  // window unchanged.
  if (static_cast<std::uint64_t>(bfs_tell(s)) + count > FILE_SIZE_LIMIT) {
    file_set_last_error(plat::kErrorFileTooLarge);
    report_system();
    return 0;
  }
  const auto* in = static_cast<const std::uint8_t*>(source);
  s->dirty = 1;
  // Runs only when the data goes past the window; one filled exactly is kept until later. With pos
  // at 65,000 and 1,000 bytes to write, 536 complete the window, which is written, and the
  // remaining 464 start the next one.
  while (s->pos + count > BFS_BUFFER_SIZE) {
    const std::uint32_t part = BFS_BUFFER_SIZE - s->pos;
    std::memcpy(s->buffer + s->pos, in, part);
    s->valid = BFS_BUFFER_SIZE;
    if (!write_window(s)) return 0;
    s->buf_offset += BFS_BUFFER_SIZE;
    s->pos = s->valid = 0;
    in += part;
    count -= part;
    s->dirty = 1;
  }
  std::memcpy(s->buffer + s->pos, in, count);
  s->pos += count;
  // Overwriting bytes inside the window must not shorten it, so valid only grows here.
  if (s->pos > s->valid) s->valid = s->pos;
  if (bfs_tell(s) > s->length) s->length = bfs_tell(s);
  return 1;
}

int bfs_flush(BFS* s) {
  if (!s->dirty) return 1;
  return write_window(s) ? 1 : 0;
}

int bfs_seek(BFS* s, std::int64_t position) {
  if (position == -1) position = s->length;
  if (position < 0 || static_cast<std::uint64_t>(position) > FILE_SIZE_LIMIT) {
    file_set_last_error(plat::kErrorInvalidParameter);
    report_system();
    return 0;
  }
  const auto pos = static_cast<std::uint32_t>(position);
  // A target inside the window, or directly at its end, needs no file access and keeps unwritten
  // bytes in place. With buf_offset 65,536 and valid 1,000, that covers 65,536 to 66,536.
  if (pos >= s->buf_offset && pos - s->buf_offset <= s->valid) {
    s->pos = pos - s->buf_offset;
    return 1;
  }
  // The window's bytes belong to the old offset, so they are written before buf_offset changes; if
  // that fails, the seek is given up with the position unchanged.
  if (!bfs_flush(s)) return 0;
  s->buf_offset = pos;
  s->valid = s->pos = 0;
  if (!raw_seek(s, pos)) {
    report_system();
    return 0;
  }
  return 1;
}

std::uint32_t bfs_tell(const BFS* s) { return s->buf_offset + s->pos; }

std::uint32_t bfs_bytes_left(const BFS* s) {
  const std::uint32_t at = bfs_tell(s);
  // A seek may go past the end, where the unsigned subtraction would wrap to a huge number.
  return s->length > at ? s->length - at : 0;
}

int bfs_write_string(BFS* s, const char* text) {
  std::size_t n = std::strlen(text ? text : "") + 1;
  // The length byte counts the NUL, so at most 254 characters are kept and longer text is cut.
  // "abc" is stored as the byte 4, the three letters and a NUL.
  if (n > 255) n = 255;
  const auto len = static_cast<std::uint8_t>(n);
  const std::uint8_t nul = 0;
  return bfs_write(s, 1, &len) && bfs_write(s, len - 1u, text ? text : "") && bfs_write(s, 1, &nul) ? 1 : 0;
}

// Unlike bfs_read_string, this accepts a length byte of 0 as an empty string.
int bfs_read_string_len(BFS* s, char* target, std::uint8_t* length) {
  std::uint8_t len = 0;
  if (!bfs_read_exact(s, 1, &len)) return 0;
  if (length) *length = len;
  if (len == 0) {
    target[0] = '\0';
    return 1;
  }
  char area[256];
  // The text is read into a local area and must end in a NUL before any of it is copied, so a
  // truncated or damaged string leaves the target untouched.
  if (!bfs_read_exact(s, len, area) || area[len - 1] != '\0') return 0;
  std::memcpy(target, area, len);
  return 1;
}

int bfs_read_string(BFS* s, char* target) {
  std::uint8_t len = 0;
  // A length of 0 cannot come from bfs_write_string, which counts the NUL, so it is treated as a
  // failure.
  if (!bfs_read_exact(s, 1, &len) || len == 0) return 0;
  char area[256];
  if (!bfs_read_exact(s, len, area) || area[len - 1] != '\0') return 0;
  std::memcpy(target, area, len);
  return 1;
}

int bfs_read_line(BFS* s, std::uint16_t room, char* target) {
  if (room == 0) return 0;
  // One byte of the room is kept for the NUL. The LF counts against the limit while the line is
  // gathered, although it is removed afterwards.
  const std::uint32_t limit = room - 1u;
  std::uint32_t taken = 0;
  bool ended = false;
  while (taken < limit) {
    // A line may span windows: each pass searches only the bytes at hand for the LF, copies them
    // and refills for the rest.
    if (s->pos >= s->valid) {
      const int filled = refill(s);
      if (filled < 0) return 0;
      // Text at the end of the file without an LF still counts as a line; only when nothing was
      // taken is the end reported.
      if (filled == 0) break;
    }
    const std::uint32_t span = std::min(s->valid - s->pos, limit - taken);
    const auto* start = s->buffer + s->pos;
    const void* lf = std::memchr(start, '\n', span);
    const std::uint32_t n = lf ? static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(lf) - start) + 1 : span;
    std::memcpy(target + taken, start, n);
    taken += n;
    s->pos += n;
    if (lf) {
      ended = true;
      break;
    }
  }
  if (taken == 0 && !ended && limit > 0) {
    if (!s->quiet_eof) file_report(kEndOfFile, nullptr);
    return 0;
  }
  if (ended) {
    // Drops the LF and then a CR before it: "ab" with CR LF is 4 bytes taken, cut to 2, and the
    // answer is 3. An empty line answers 1, which keeps it apart from the 0 of the end.
    --taken;
    if (taken > 0 && target[taken - 1] == '\r') --taken;
  }
  target[taken] = '\0';
  ++s->lines_read;
  return static_cast<int>(taken) + 1;
}

int bfs_mem_attach(BFS* s, std::int32_t size) {
  const bool given = s->mem_block != nullptr;
  // A given block holds exactly its content, none at all included.
  const std::int32_t content = size > 0 ? size : 0;
  if (size <= 0) size = 4096;
  if (!given) s->mem_block = VMalloc(size);
  s->mem_file = new MemFile(size);
  // A new block starts with its whole size counted as data; bfs_open_mem empties it afterwards.
  s->mem_file->attach(s->mem_block, given ? content : size, given ? content : size);
  s->mem_block = nullptr;  // the memory file holds it until detached
  return 1;
}

std::int32_t bfs_mem_length(const BFS* s) { return s->mem_file ? s->mem_file->length() : 0; }

int bfs_mem_detach(BFS* s) {
  if (!s->mem_file) return 0;
  // Read before detach, which sets the memory file's length to 0. Detaching before the delete
  // keeps the destructor from releasing the block.
  s->mem_length = s->mem_file->length();
  // The memory file grew its block with VRealloc, which keeps the allocator's
  // tracking table up to date.
  s->mem_block = s->mem_file->detach();
  delete s->mem_file;
  s->mem_file = nullptr;
  return 1;
}

int file_read_table(const char* name, void* list, int value_a, int value_b) {
  BFS stream{};
  if (!bfs_open(&stream, name, 1)) return 0;
  int result = 0;
  if (!app_seams.text_list_read) {
    msg_show(13012, nullptr, 0);
  } else {
    result = app_seams.text_list_read(&stream, list, value_a, value_b);
  }
  // Closed whether or not a reader was there; the answer of the close does not affect the result.
  bfs_close(&stream);
  return result;
}
