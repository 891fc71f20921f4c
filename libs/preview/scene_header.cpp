// Reading the header of a scene file up to and including its preview picture.
// The header's information blocks are enciphered; they are passed over by
// their lengths and never deciphered here.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "libs/preview/preview.h"
#include "platform/text/codepage.h"

namespace snapix {
namespace {

constexpr std::size_t kSignatureBytes = 7;
constexpr char kSignature[] = "J7Scene";
// "J-7 фай" in Windows-1251; old files carry it in 1251 or in code page 866.
constexpr char kOldSignature[] = "J-7 \xF4\xE0\xE9";

constexpr std::uint8_t kFirstVersion = 171;
constexpr std::uint8_t kLastVersion = 176;
constexpr std::uint8_t kHighestFormatCode = 24;
constexpr std::uint16_t kTitleLimit = 80;  // the title's length must stay below it
constexpr std::size_t kOldInfoBlockBytes = 150;

// The scene file, read through a buffer of its own. Opened read-only with a
// shared lock, so a file that someone holds under a write lock is refused; it
// is never written.
class SceneFile {
 public:
  SceneFile() = default;
  SceneFile(const SceneFile&) = delete;
  SceneFile& operator=(const SceneFile&) = delete;
  ~SceneFile() {
    if (fd_ >= 0) close(fd_);
  }

  bool open(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) return false;
    struct stat st;
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    size_ = st.st_size;
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;  // the whole file
    // Only a lock held by someone else refuses the file; a file system without
    // locks is read unlocked.
    return fcntl(fd_, F_OFD_SETLK, &lock) == 0 || (errno != EAGAIN && errno != EACCES);
  }

  off_t size() const { return size_; }

  // Delivers all n bytes or fails at the end of the file; a null target passes
  // the bytes over.
  bool read(void* target, std::size_t n) {
    auto* out = static_cast<std::uint8_t*>(target);
    while (n > 0) {
      if (pos_ == end_ && !refill()) return false;
      const std::size_t take = std::min(n, end_ - pos_);
      if (out) {
        std::memcpy(out, buffer_ + pos_, take);
        out += take;
      }
      pos_ += take;
      n -= take;
    }
    return true;
  }
  bool skip(std::size_t n) { return read(nullptr, n); }

  bool read_u8(std::uint8_t& value) { return read(&value, 1); }
  bool read_u16(std::uint16_t& value) {
    std::uint8_t b[2];
    if (!read(b, sizeof b)) return false;
    value = static_cast<std::uint16_t>(b[0] | b[1] << 8);
    return true;
  }
  bool read_u32(std::uint32_t& value) {
    std::uint8_t b[4];
    if (!read(b, sizeof b)) return false;
    value = std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
    return true;
  }

 private:
  bool refill() {
    ssize_t got;
    do {
      got = ::read(fd_, buffer_, sizeof buffer_);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) return false;
    pos_ = 0;
    end_ = static_cast<std::size_t>(got);
    return true;
  }

  int fd_ = -1;
  off_t size_ = 0;
  std::uint8_t buffer_[8192];
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
};

// Recognises the three signatures; the code page 866 form marks an old file.
bool check_signature(const char (&sig)[kSignatureBytes], std::int32_t& old_signature) {
  if (std::memcmp(sig, kSignature, kSignatureBytes) == 0 || std::memcmp(sig, kOldSignature, kSignatureBytes) == 0)
    return true;
  char converted[kSignatureBytes];
  plat::cp866_to_1251_buf(sig, converted, kSignatureBytes);
  if (std::memcmp(converted, kOldSignature, kSignatureBytes) != 0) return false;
  old_signature = 1;
  return true;
}

// Versions 172 and 173: a flags byte announces each part of the header.
bool read_flagged_header(SceneFile& in, std::uint8_t version, ScenePreviewInfo& info) {
  enum : std::uint8_t { kTitle = 0x02, kMonoPicture = 0x04, kPalettePicture = 0x08, kOldInfo = 0x10 };
  std::uint8_t flags;
  if (!in.read_u8(flags)) return false;
  const std::uint8_t allowed = version == 172 ? 0x07 : 0x1F;
  if (flags & ~allowed) return false;
  if (flags & kTitle) {
    std::uint16_t length;
    if (!in.read_u16(length) || length >= kTitleLimit) return false;
    // The title takes the second block's place; the record is zero-filled, so
    // it stays terminated.
    if (!in.read(info.second_block.data(), length)) return false;
  }
  if (flags & kMonoPicture) {
    if (!in.skip(1) || !in.read(info.data.data(), kMonoBytes)) return false;
    info.kind = kMono;
  }
  if (flags & kPalettePicture) {
    if (!in.skip(1) || !in.read(info.data.data(), kPaletteBytes)) return false;
    info.kind = kPalette;
  }
  return !(flags & kOldInfo) || in.skip(kOldInfoBlockBytes);
}

// Versions 174 to 176: version bytes, the two information blocks, the picture
// and a closing zero.
bool read_block_header(SceneFile& in, std::uint8_t version, ScenePreviewInfo& info) {
  std::uint8_t has_info;
  if (!in.read_u8(has_info)) return false;
  if (has_info == 0) return true;
  std::uint8_t version_bytes[3];
  if (!in.read(version_bytes, sizeof version_bytes) || version_bytes[0] > kHighestFormatCode) return false;
  if (!in.read(info.info_block.data(), info.info_block.size()) ||
      !in.read(info.second_block.data(), info.second_block.size()))
    return false;
  std::uint8_t kind;
  if (!in.read_u8(kind)) return false;
  switch (kind) {
    case kNoPreview:
      break;
    case kMono:
      if (!in.read(info.data.data(), kMonoBytes)) return false;
      break;
    case kPalette:
      if (!in.read(info.data.data(), kPaletteBytes)) return false;
      break;
    case kTrueColour:
      if (version == kLastVersion) {
        for (std::int32_t& value : info.picture_values) {
          std::uint32_t v;
          if (!in.read_u32(v)) return false;
          value = static_cast<std::int32_t>(v);
        }
      } else {
        info.picture_values = {0, kPreviewWidth, kPreviewHeight};
      }
      if (!in.read(info.data.data(), kTrueColourBytes)) return false;
      break;
    default:
      return false;
  }
  info.kind = kind;
  std::uint32_t closing;
  return in.read_u32(closing) && closing == 0;
}

// Reads the header from the start of the file; false as soon as a read comes
// up short or a check fails.
bool ReadScenePreviewHeader(SceneFile& in, ScenePreviewInfo& info) {
  if (in.size() <= static_cast<off_t>(kSignatureBytes)) return false;
  char sig[kSignatureBytes];
  if (!in.read(sig, sizeof sig) || !check_signature(sig, info.old_signature)) return false;
  std::uint8_t version;
  if (!in.read_u8(version) || version < kFirstVersion || version > kLastVersion) return false;
  info.version = static_cast<std::uint8_t>(version - 170);
  if (version == kFirstVersion) return info.old_signature == 1;  // nothing further, no picture
  if (version <= 173) return read_flagged_header(in, version, info);
  return read_block_header(in, version, info);
}

}  // namespace

std::unique_ptr<ScenePreviewInfo> LoadScenePreview(const std::string& path) {
  auto info = std::make_unique<ScenePreviewInfo>();
  SceneFile in;
  if (!in.open(path) || !ReadScenePreviewHeader(in, *info)) return nullptr;
  return info;
}

}  // namespace snapix
