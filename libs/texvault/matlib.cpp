/*
 * Keeps a material library in four files with one base path: .iml holds the title and the material
 * index, .lml the material records, .ibl the picture index and .lbl the JPEG data one after
 * another. Create or Open sets base_ and the lists in memory, and the other methods build on both.
 * Changes go to the files first and reach the matching list only after its files were written.
 * Entry i of .iml belongs to record i of .lml, and a material names its picture by a number from
 * 1. Removed materials keep their slot, while removed pictures close the gap and renumber the
 * later ones.
 */
#include "libs/texvault/matlib.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "libs/texvault/texts.h"
#include "platform/files/paths.h"
#include "platform/image/image_read.h"
#include "platform/libraries/boundary.h"
#include "platform/text/codepage.h"

namespace texvault {

namespace {

constexpr char kMatSignature[] = "RARIZED_V1.0";
constexpr char kPicSignature[] = "LOOKJPG_V1.0";
constexpr std::size_t kCopyBuffer = 16384;

// The lowest byte comes first, whatever the machine's own order: 10 27 00 00 in hex gives 10000.
// The casts to unsigned char keep bytes from 0x80 up from spreading their sign. The caller must
// make sure that four bytes are there.
std::uint32_t get_u32(const std::string& b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::int32_t get_i32(const std::string& b, std::size_t at) { return static_cast<std::int32_t>(get_u32(b, at)); }
// Takes over the bit pattern unchanged, so a float that is read and written back stays identical.
float get_f32(const std::string& b, std::size_t at) { return std::bit_cast<float>(get_u32(b, at)); }
void put_u32(std::string& b, std::size_t at, std::uint32_t v) {
  // The shift is done before the mask: 0x12345678 is stored as 78 56 34 12.
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i) & 0xFF);
}
void put_i32(std::string& b, std::size_t at, std::int32_t v) { put_u32(b, at, static_cast<std::uint32_t>(v)); }
void put_f32(std::string& b, std::size_t at, float v) { put_u32(b, at, std::bit_cast<std::uint32_t>(v)); }

// A zero-ended text of a fixed field; a field without its zero ends with the field.
std::string get_text(const std::string& b, std::size_t at, std::size_t field) {
  // The view limits the search to the field. Without a zero, find gives npos and substr returns
  // the whole field.
  const std::string_view f(b.data() + at, field);
  return std::string(f.substr(0, f.find('\0')));
}
void put_text(std::string& b, std::size_t at, std::size_t field, const std::string& text) {
  // The field is cleared first, so a shorter text leaves no rest of a longer old one behind. At
  // most field - 1 bytes are copied, which keeps the closing zero: a field of 32 holds 31
  // characters.
  std::fill_n(b.begin() + static_cast<std::ptrdiff_t>(at), field, '\0');
  std::copy_n(text.begin(), std::min(text.size(), field - 1), b.begin() + static_cast<std::ptrdiff_t>(at));
}

// Counts bytes, not characters; a text that is already short enough comes back whole.
std::string cut(const std::string& text, int length) { return text.substr(0, static_cast<std::size_t>(length)); }

// The name takes bytes 0 to 31 and the offset the four after it. decode_index has to read the same
// layout.
std::string encode_index(const MatIndexRecord& r) {
  std::string b(kMatIndexSize, '\0');
  put_text(b, 0, 32, r.name);
  put_i32(b, 32, r.offset);
  return b;
}
MatIndexRecord decode_index(const std::string& b, std::size_t at) { return {get_text(b, at, 32), get_i32(b, at + 32)}; }

std::string encode_material(const MatRecord& r) {
  std::string b(kMatRecordSize, '\0');
  // Four groups of three floats take 48 bytes and the nine single values 36 more, which leads to
  // 84, where the fixed offsets below begin.
  const float* groups[] = {r.color, r.diffuse, r.specular, r.emission};
  std::size_t at = 0;
  for (const float* g : groups)
    for (int c = 0; c < 3; ++c, at += 4) put_f32(b, at, g[c]);
  for (float v : {r.width, r.height, r.shift_h, r.shift_v, r.shininess, r.transparency, r.refraction, r.absorption,
                  r.scattering}) {
    put_f32(b, at, v);
    at += 4;
  }
  put_u32(b, 84, r.size_reflection);
  // The reserved values are carried along as they were read, so rewriting a record does not lose
  // them.
  put_u32(b, 88, r.reserved1[0]);
  put_u32(b, 92, r.reserved1[1]);
  put_u32(b, 96, r.flags);
  put_u32(b, 100, r.transparent_color);
  put_i32(b, 104, r.picture);
  put_u32(b, 108, r.reserved2[0]);
  put_u32(b, 112, r.reserved2[1]);
  return b;
}
// Has to follow encode_material field by field. The floats are taken in the order of the two
// lists, so changing the order in one function alone would mix up the values.
MatRecord decode_material(const std::string& b, std::size_t base) {
  MatRecord r;
  float* groups[] = {r.color, r.diffuse, r.specular, r.emission};
  std::size_t at = base;
  for (float* g : groups)
    for (int c = 0; c < 3; ++c, at += 4) g[c] = get_f32(b, at);
  for (float* v : {&r.width, &r.height, &r.shift_h, &r.shift_v, &r.shininess, &r.transparency, &r.refraction,
                   &r.absorption, &r.scattering}) {
    *v = get_f32(b, at);
    at += 4;
  }
  r.size_reflection = get_u32(b, base + 84);
  r.reserved1[0] = get_u32(b, base + 88);
  r.reserved1[1] = get_u32(b, base + 92);
  r.flags = get_u32(b, base + 96);
  r.transparent_color = get_u32(b, base + 100);
  r.picture = get_i32(b, base + 104);
  r.reserved2[0] = get_u32(b, base + 108);
  r.reserved2[1] = get_u32(b, base + 112);
  return r;
}

std::string encode_picture(const PicRecord& r) {
  std::string b(kPicRecordSize, '\0');
  put_text(b, 0, 32, r.name);
  put_i32(b, 32, r.offset);
  put_i32(b, 36, r.length);
  return b;
}
PicRecord decode_picture(const std::string& b, std::size_t at) {
  return {get_text(b, at, 32), get_i32(b, at + 32), get_i32(b, at + 36)};
}

// Builds the complete .ibl. The count at byte 20 comes from the list itself, so header and records
// always agree.
std::string pic_file(const std::vector<PicRecord>& pictures) {
  std::string b(kPicHeaderSize, '\0');
  put_text(b, 0, 16, kPicSignature);
  put_u32(b, 16, 1);
  put_i32(b, 20, static_cast<std::int32_t>(pictures.size()));
  for (const PicRecord& p : pictures) b += encode_picture(p);
  return b;
}

// Reads 16 bytes, so callers check the size of the header first.
bool signature_is(const std::string& b, const char* signature) { return get_text(b, 0, 16) == signature; }

std::optional<std::uint64_t> file_size(const std::string& path) {
  struct stat st {};
  // A folder or a device of that name counts as no file at all.
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

// `length` bytes at `offset` of a file; nothing when the file is shorter.
std::optional<std::string> read_range(const std::string& path, std::uint64_t offset, std::size_t length) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string out(length, '\0');
  std::size_t got = 0;
  // pread may deliver less than asked for, so the loop goes on until everything has arrived. An
  // interrupted call is repeated; the end of the file or an error ends the loop, and the short
  // result is then dropped.
  while (got < length) {
    const ssize_t n = pread(fd, out.data() + got, length - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (got < length) return std::nullopt;
  return out;
}

// Writes all of data at the fd's position; the fault point "file.write" fails it.
bool write_all(int fd, const char* p, std::size_t left) {
  // write may take only part of the data, so the pointer and the rest move on by what was written.
  // The fault point is asked before each piece, which lets a test fail the writing at this place.
  while (left > 0) {
    if (plat::fault_code("file.write") != S_OK) return false;
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// Appends data to an existing file and flushes it; a failed append is cut back.
// The offset it starts at, or nothing.
std::optional<std::uint64_t> append_file(const std::string& path, const std::string& data) {
  // Opened without O_CREAT, so a missing file makes the append fail instead of starting a new one.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  const off_t start = lseek(fd, 0, SEEK_END);
  const bool ok = start >= 0 && write_all(fd, data.data(), data.size()) && fsync(fd) == 0;
  // Cutting the file back to its old end removes a partly written tail. If that fails too, it is
  // only reported, since the append has already failed.
  if (!ok && start >= 0 && ftruncate(fd, start) != 0) std::perror(path.c_str());
  ::close(fd);
  if (!ok) return std::nullopt;
  return static_cast<std::uint64_t>(start);
}

void cut_back(const std::string& path, std::uint64_t size) {
  if (truncate(path.c_str(), static_cast<off_t>(size)) != 0) std::perror(path.c_str());
}

// The whole file, read bounded by its size.
std::optional<std::string> whole(const std::string& path) { return plat::read_file(path); }

// The two start bytes sort out other files cheaply; the full decoding then makes sure that the
// picture can really be shown.
bool is_jpeg(const std::string& bytes) {
  if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0xFF || static_cast<unsigned char>(bytes[1]) != 0xD8)
    return false;
  plat::DecodedImage image;
  return plat::image_decode(plat::IMAGE_JPEG, bytes.data(), bytes.size(), image);
}

// A file written whole and flushed (the temporaries of a picture removal).
bool write_new_file(const std::string& path, const std::string& data) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = write_all(fd, data.data(), data.size()) && fsync(fd) == 0;
  // close stands on the left, so the file is closed even when writing failed.
  return ::close(fd) == 0 && ok;
}

// The order matters: Create pairs these with its list of contents by position.
constexpr const char* kExtensions[] = {".iml", ".lml", ".ibl", ".lbl"};

}  // namespace

// Looks for the file without regard to case, so LIB.IML is found for lib.iml. If there is none,
// the plain name is returned, which then serves for creating it or for a message.
std::string CMatLibrary::file(const char* extension) const {
  const std::string folder = plat::path_folder(base_);
  const std::string name = std::string(plat::path_file_name(base_)) + extension;
  if (auto found = plat::find_file_nocase(folder, name)) return *found;
  return base_ + extension;
}

bool CMatLibrary::Create(const std::string& folder, const std::string& name, const std::string& title) {
  // Reset first, so create_failure_ speaks of this call and not of an earlier one.
  create_failure_ = CreateFailure::none;
  if (folder.empty() || name.empty()) {
    create_failure_ = CreateFailure::empty_name;
    return false;
  }
  base_ = plat::path_join(plat::path_to_native(folder), name);
  // One existing file of the four is enough to refuse, so Create does not overwrite part of
  // another library.
  for (const char* ext : kExtensions)
    if (plat::file_exists(file(ext))) {
      create_failure_ = CreateFailure::exists;
      return false;
    }
  std::string header(kMatHeaderSize, '\0');
  // Signature at 0, the value 1 at 16 and the title at 24. The material count at 20 stays zero
  // from the fill, which is right for an empty library.
  put_text(header, 0, 16, kMatSignature);
  put_u32(header, 16, 1);
  put_text(header, 24, 64, title);
  const std::string contents[] = {header, std::string(), pic_file({}), std::string()};
  for (std::size_t i = 0; i < 4; ++i)
    if (!plat::write_file_atomic(base_ + kExtensions[i], contents[i])) {
      // Removes the files already written: when the third one fails, the first two go. No half
      // library is left to block the next attempt with "exists".
      for (std::size_t j = 0; j < i; ++j) std::remove((base_ + kExtensions[j]).c_str());
      create_failure_ = CreateFailure::write;
      return false;
    }
  title_ = cut(title, kTitleLength);
  index_.clear();
  pictures_.clear();
  return true;
}

bool CMatLibrary::Open(const std::string& path) {
  const std::string native = plat::path_to_native(path);
  // Any extension will do, since it is only stripped to get the base path; a path without one is
  // refused.
  if (plat::path_extension(native).empty()) return false;
  // Set before the files are checked, because file() builds their paths from it.
  base_ = plat::path_without_extension(native);

  const std::string iml_path = file(".iml");
  const auto iml = whole(iml_path);
  if (!iml) {
    show_message(text(TXT_LIB_NOT_FOUND) + "\r\n" + plat::utf8_to_cp1251(iml_path));
    return false;
  }
  if (iml->size() < kMatHeaderSize || !signature_is(*iml, kMatSignature)) {
    show_message(text(TXT_LIB_NOT_FOUND));
    return false;
  }
  const std::int32_t n = get_i32(*iml, 20);
  // Dividing the space after the header gives the number of whole records that fit. The count from
  // the file is compared with that, so it is known to be usable before the loop relies on it.
  if (n < 0 || static_cast<std::uint64_t>(n) > (iml->size() - kMatHeaderSize) / kMatIndexSize) {
    show_message(text(TXT_LIB_BAD_FORMAT));
    return false;
  }
  title_ = get_text(*iml, 24, 64);
  index_.clear();
  for (std::int32_t i = 0; i < n; ++i)
    index_.push_back(decode_index(*iml, kMatHeaderSize + kMatIndexSize * static_cast<std::size_t>(i)));

  // Names the missing file in the box and returns false, so that the callers below can return its
  // result directly.
  const auto missing = [](const std::string& p) {
    show_message(text(TXT_LIB_FILE_MISSING) + "\r\n" + plat::utf8_to_cp1251(p));
    return false;
  };
  const std::string ibl_path = file(".ibl");
  const auto ibl = whole(ibl_path);
  if (!ibl) return missing(ibl_path);
  const std::string lml_path = file(".lml"), lbl_path = file(".lbl");
  const auto lml_size = file_size(lml_path), lbl_size = file_size(lbl_path);
  if (!lml_size) return missing(lml_path);
  if (!lbl_size) return missing(lbl_path);

  bool sound = ibl->size() >= kPicHeaderSize && signature_is(*ibl, kPicSignature);
  // The count is read only from a header that passed the check; otherwise it is 0 and the loop
  // below does not start.
  const std::int32_t m = sound ? get_i32(*ibl, 20) : 0;
  sound = sound && m >= 0 && static_cast<std::uint64_t>(m) <= (ibl->size() - kPicHeaderSize) / kPicRecordSize &&
          *lml_size >= static_cast<std::uint64_t>(n) * kMatRecordSize;
  pictures_.clear();
  // Each picture must lie wholly inside .lbl. The sum is formed in 64 bits, because two large
  // 32-bit values would overflow. The first bad record ends the loop.
  for (std::int32_t k = 0; sound && k < m; ++k) {
    const PicRecord p = decode_picture(*ibl, kPicHeaderSize + kPicRecordSize * static_cast<std::size_t>(k));
    sound = p.offset >= 0 && p.length >= 0 &&
            static_cast<std::uint64_t>(p.offset) + static_cast<std::uint64_t>(p.length) <= *lbl_size;
    pictures_.push_back(p);
  }
  if (!sound) {
    show_message(text(TXT_LIB_BAD_FORMAT));
    return false;
  }
  return true;
}

// Takes the 0-based position and reads from the file, not from index_. There is no check against
// the count: a position behind the end is refused because read_range comes back short.
bool CMatLibrary::ReadIndexRecord(int i, MatIndexRecord& out) const {
  if (i < 0) return false;
  const auto b = read_range(file(".iml"), kMatHeaderSize + static_cast<std::uint64_t>(i) * kMatIndexSize, kMatIndexSize);
  if (!b) return false;
  out = decode_index(*b, 0);
  return true;
}

bool CMatLibrary::ReadMatRecord(int i, MatRecord& out) const {
  if (i < 0) return false;
  const auto b = read_range(file(".lml"), static_cast<std::uint64_t>(i) * kMatRecordSize, kMatRecordSize);
  if (!b) return false;
  out = decode_material(*b, 0);
  return true;
}

bool CMatLibrary::ReadPicture(int k, plat::DecodedImage& out) const {
  // Emptied first, so a failed call does not leave the previous picture in out.
  out = {};
  if (k < 1 || k > picture_count()) return false;
  const PicRecord& r = pictures_[static_cast<std::size_t>(k - 1)];
  // A length of 0 marks an entry without data, such as the ones RemovePicture writes for unusable
  // records.
  if (r.offset < 0 || r.length <= 0) return false;
  return plat::image_decode_file(plat::IMAGE_JPEG, file(".lbl"), static_cast<std::uint64_t>(r.offset),
                                 static_cast<std::uint64_t>(r.length), out);
}

bool CMatLibrary::SetTitle(const std::string& title) {
  const std::string t = cut(title, kTitleLength);
  // The new title is cut before the comparison, so one that differs only behind the limit counts
  // as unchanged and nothing is written.
  if (t == title_) return true;
  const std::string path = file(".iml");
  auto iml = whole(path);
  if (!iml || iml->size() < kMatHeaderSize) return false;
  // Only the title field changes; the rest of the file, with the index behind the header, is
  // written back as it was read.
  put_text(*iml, 24, 64, t);
  if (!plat::write_file_atomic(path, *iml)) return false;
  title_ = t;
  return true;
}

bool CMatLibrary::AddMaterial(MatIndexRecord index, const MatRecord& record) {
  index.name = cut(index.name, kNameLength);
  // Compares the names after cutting, in the form in which they are stored. Two long names that
  // differ only behind the limit are therefore duplicates.
  for (const MatIndexRecord& r : index_)
    if (r.name == index.name) {
      show_message(text(TXT_DUPLICATE_NAME));
      return false;
    }
  // The first removed entry is used again. Without one, slot is the end and i the current count,
  // which means a new entry; the code below tests for this several times, so index_ must not
  // change before the end.
  const auto slot = std::find_if(index_.begin(), index_.end(), [](const MatIndexRecord& r) { return r.removed(); });
  const std::size_t i = static_cast<std::size_t>(slot - index_.begin());
  // The offset follows from the position and replaces whatever the caller passed in.
  index.offset = static_cast<std::int32_t>(kMatRecordSize * i);

  const std::string iml_path = file(".iml"), lml_path = file(".lml");
  auto iml = whole(iml_path);
  const auto lml = whole(lml_path);
  const std::size_t n = index_.size();
  // Both files must hold at least the n known records, otherwise the positions used below could
  // lie outside them.
  if (!iml || !lml || iml->size() < kMatHeaderSize + kMatIndexSize * n || lml->size() < kMatRecordSize * n)
    return false;
  // Records first, the header that counts them last; the records go back when the header fails.
  std::string new_lml = *lml;
  // For a new record, anything behind the last known one is dropped, so the record lands exactly
  // at its offset.
  if (slot == index_.end()) new_lml.resize(kMatRecordSize * n);
  // For a new record i equals n, nothing is left to replace and the call simply appends. For a
  // reused slot the old record is replaced in full.
  new_lml.replace(kMatRecordSize * i, std::min<std::size_t>(kMatRecordSize, new_lml.size() - kMatRecordSize * i),
                  encode_material(record));
  // Only ever grows the file, to make room for entry i; for a reused slot the room is there
  // already.
  iml->resize(std::max(iml->size(), kMatHeaderSize + kMatIndexSize * (i + 1)));
  iml->replace(kMatHeaderSize + kMatIndexSize * i, kMatIndexSize, encode_index(index));
  // A reused slot was counted before, so the count goes up only for a new entry.
  if (slot == index_.end()) put_i32(*iml, 20, static_cast<std::int32_t>(n + 1));
  if (!plat::write_file_atomic(lml_path, new_lml)) return false;
  if (!plat::write_file_atomic(iml_path, *iml)) {
    plat::write_file_atomic(lml_path, *lml);
    return false;
  }
  if (slot == index_.end())
    index_.push_back(index);
  else
    *slot = index;
  return true;
}

// Takes a 0-based position. The index entry is stored as passed in, offset included, so the caller
// has to supply the offset that belongs to this record.
bool CMatLibrary::UpdateMaterial(MatIndexRecord index, const MatRecord& record, int i) {
  if (i < 0 || i >= count()) return false;
  index.name = cut(index.name, kNameLength);
  const std::size_t at = static_cast<std::size_t>(i);
  const std::string iml_path = file(".iml"), lml_path = file(".lml");
  auto iml = whole(iml_path);
  auto lml = whole(lml_path);
  if (!iml || !lml || iml->size() < kMatHeaderSize + kMatIndexSize * (at + 1) || lml->size() < kMatRecordSize * (at + 1))
    return false;
  // Kept to restore the records if writing the index fails, so that the two files still fit
  // together.
  const std::string old_lml = *lml;
  lml->replace(kMatRecordSize * at, kMatRecordSize, encode_material(record));
  iml->replace(kMatHeaderSize + kMatIndexSize * at, kMatIndexSize, encode_index(index));
  if (!plat::write_file_atomic(lml_path, *lml)) return false;
  if (!plat::write_file_atomic(iml_path, *iml)) {
    plat::write_file_atomic(lml_path, old_lml);
    return false;
  }
  index_[at] = index;
  return true;
}

bool CMatLibrary::RemoveMaterial(int i) {
  if (i < 0 || i >= count()) return false;
  const std::size_t at = static_cast<std::size_t>(i);
  // Only the index entry is overwritten; the record in .lml stays where it is. The later materials
  // keep their numbers, and AddMaterial can fill the slot again.
  const MatIndexRecord removed{kRemovedName, -1};
  const std::string path = file(".iml");
  auto iml = whole(path);
  if (!iml || iml->size() < kMatHeaderSize + kMatIndexSize * (at + 1)) return false;
  iml->replace(kMatHeaderSize + kMatIndexSize * at, kMatIndexSize, encode_index(removed));
  if (!plat::write_file_atomic(path, *iml)) return false;
  index_[at] = removed;
  return true;
}

bool CMatLibrary::AddPicture(const std::string& jpeg_path, const std::string& name) {
  const auto bytes = whole(jpeg_path);
  // The length is stored as a signed 32-bit number, so a larger file is refused.
  if (!bytes || !is_jpeg(*bytes) || bytes->size() > static_cast<std::size_t>(INT32_MAX)) return false;
  const std::string lbl_path = file(".lbl"), ibl_path = file(".ibl");
  const auto lbl_size = file_size(lbl_path);
  // The end of the data has to fit into 32 bits as well, which keeps every stored offset in range.
  if (!lbl_size || *lbl_size + bytes->size() > static_cast<std::uint64_t>(INT32_MAX)) return false;
  // The data go first, so the index never points to bytes that are not there yet. If the index
  // cannot be written, .lbl is cut back to its old size.
  const auto offset = append_file(lbl_path, *bytes);
  if (!offset) return false;
  // Works on a copy, so pictures_ stays as it was when a write fails.
  std::vector<PicRecord> pictures = pictures_;
  pictures.push_back({cut(name, kNameLength), static_cast<std::int32_t>(*offset), static_cast<std::int32_t>(bytes->size())});
  if (!plat::write_file_atomic(ibl_path, pic_file(pictures))) {
    cut_back(lbl_path, *offset);
    return false;
  }
  pictures_ = std::move(pictures);
  return true;
}

bool CMatLibrary::RemovePicture(int k) {
  if (k < 1 || k > picture_count()) return false;
  const std::string ibl_path = file(".ibl"), lbl_path = file(".lbl"), lml_path = file(".lml");
  const auto ibl = whole(ibl_path);
  const auto lbl_size = file_size(lbl_path);
  const auto lml = whole(lml_path);
  if (!ibl || !lbl_size || !lml || ibl->size() < kPicHeaderSize) return false;

  // The records as stored; the packed data go to B.lb~ and the new index to B.ib~.
  const std::size_t stored =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(get_i32(*ibl, 20), 0)),
                            (ibl->size() - kPicHeaderSize) / kPicRecordSize);
  // The temporaries stand beside the library, so a rename can put each in place in one step
  // without copying.
  const std::string ib_tmp = base_ + ".ib~", lb_tmp = base_ + ".lb~";
  std::vector<PicRecord> kept;
  const int in = ::open(lbl_path.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = ::open(lb_tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = in >= 0 && out >= 0;
  // Where the next kept picture starts in the packed file.
  std::int64_t position = 0;
  std::string buffer(kCopyBuffer, '\0');
  for (std::size_t r = 0; ok && r < stored; ++r) {
    // k counts from 1 and r from 0, so the record to drop is k - 1.
    if (static_cast<int>(r) == k - 1) continue;
    PicRecord p = decode_picture(*ibl, kPicHeaderSize + kPicRecordSize * r);
    // A record that cannot be copied keeps its place with a length of 0. Leaving it out would
    // shift the numbers of all later pictures by one more than the correction below expects.
    if (p.length <= 0 || p.name.empty() || p.offset < 0 ||
        static_cast<std::uint64_t>(p.offset) + static_cast<std::uint64_t>(p.length) > *lbl_size) {
      kept.push_back({"???", 0, 0});
      continue;
    }
    // Copies in pieces of at most 16384 bytes; with full reads, 40000 bytes take 16384, 16384 and
    // 7232. An early end of the file gives n = 0 and ends the work as a failure.
    for (std::int64_t done = 0; ok && done < p.length;) {
      const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(p.length - done, kCopyBuffer));
      const ssize_t n = pread(in, buffer.data(), want, static_cast<off_t>(p.offset + done));
      if (n < 0 && errno == EINTR) continue;
      ok = n > 0 && write_all(out, buffer.data(), static_cast<std::size_t>(n));
      done += n > 0 ? n : 0;
    }
    // The new offset is set only after copying, because the loop reads from the old one. With
    // lengths 100, 50 and 70, removing the second picture moves the third from 150 to 100.
    p.offset = static_cast<std::int32_t>(position);
    position += p.length;
    kept.push_back(p);
  }
  if (in >= 0) ::close(in);
  if (out >= 0) ok = fsync(out) == 0 && ::close(out) == 0 && ok;
  ok = ok && write_new_file(ib_tmp, pic_file(kept));

  // Materials that showed the removed picture show none; later pictures move down.
  std::string new_lml = *lml;
  // The second condition stops at the last whole record when .lml is shorter than the index says.
  for (std::size_t i = 0; i < index_.size() && kMatRecordSize * (i + 1) <= new_lml.size(); ++i) {
    // 104 is the place of the picture number in encode_material.
    const std::size_t at = kMatRecordSize * i + 104;
    // Read once, so both tests see the old number. When picture 2 is removed, 1 stays 1, 2 becomes
    // 0 and 3 becomes 2.
    const std::int32_t picture = get_i32(new_lml, at);
    if (picture == k) put_i32(new_lml, at, 0);
    if (picture > k) put_i32(new_lml, at, picture - 1);
  }
  // Nothing of the library has been touched up to here, so deleting the temporaries undoes
  // everything.
  if (!ok) {
    std::remove(ib_tmp.c_str());
    std::remove(lb_tmp.c_str());
    return false;
  }
  // A failed rename leaves the complete new index and data in the temporaries.
  if (std::rename(lb_tmp.c_str(), lbl_path.c_str()) != 0 || std::rename(ib_tmp.c_str(), ibl_path.c_str()) != 0)
    return false;
  // Follows the renames directly, so the list matches the picture files before .lml is dealt with.
  pictures_ = std::move(kept);
  // .lml is written only if some material's picture number changed.
  return new_lml == *lml || plat::write_file_atomic(lml_path, new_lml);
}

bool CMatLibrary::ExtractPicture(const std::string& name, const std::string& destination) const {
  // Names are not checked for duplicates when pictures are added; with two of one name the first
  // is taken.
  const auto it = std::find_if(pictures_.begin(), pictures_.end(), [&](const PicRecord& p) { return p.name == name; });
  if (it == pictures_.end() || it->offset < 0 || it->length < 0) return false;
  const auto bytes = read_range(file(".lbl"), static_cast<std::uint64_t>(it->offset), static_cast<std::size_t>(it->length));
  // The stored JPEG bytes are copied out unchanged, and the destination is written only if all of
  // them could be read.
  return bytes && plat::write_file_atomic(destination, *bytes);
}

int CMatLibrary::texture_of(const MatRecord& record) const {
  // A number without a picture behind it, such as 5 in a library of three, is treated as no
  // texture.
  return record.picture >= 1 && record.picture <= picture_count() ? record.picture : 0;
}

}  // namespace texvault
