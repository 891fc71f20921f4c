/*
 * Converts the menu file between its raw bytes and MF_CONTENTS. Reading runs one cursor over the
 * byte string: menufile_parse_head checks the header, takes the first four sections and hands back
 * the offset and version that menufile_parse_panels needs to go on with the nested panel records.
 * Writing appends the same fields in the same order to a string, in the layout of
 * MENUFILE_VERSION. The two halves mirror each other field by field, so a change of order, width
 * or condition in one has to be made in the other.
 */
#include "frame/menus/menufile_format.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/bmp_read.h"

namespace {

constexpr char kMenuSignature[] = "J7MenuFile V";
// Without the literal's NUL this is 12 characters; with the three version bytes it makes the 15 of
// MENUFILE_HEADER_SIZE.
constexpr std::size_t kMenuSignatureSize = sizeof kMenuSignature - 1;

// Reads the file's fields in order; any field past the end fails the reader.
class FieldReader {
 public:
  // Only a reference to the bytes is kept, so the string must outlive the reader.
  FieldReader(const std::string& bytes, std::size_t at) : b_(bytes), at_(at) {}
  std::size_t at() const { return at_; }
  // A start position past the end counts as nothing left; the plain subtraction would wrap round
  // to a huge number.
  std::size_t left() const { return at_ <= b_.size() ? b_.size() - at_ : 0; }

  bool u8(std::uint8_t& v) {
    if (left() < 1) return false;
    v = static_cast<std::uint8_t>(b_[at_++]);
    return true;
  }
  bool u16(std::uint16_t& v) {
    std::uint8_t lo, hi;
    if (!u8(lo) || !u8(hi)) return false;
    // Low byte first: the bytes 34 12 give 0x1234.
    v = static_cast<std::uint16_t>(lo | hi << 8);
    return true;
  }
  bool u32(std::uint32_t& v) {
    std::uint16_t lo, hi;
    if (!u16(lo) || !u16(hi)) return false;
    v = lo | static_cast<std::uint32_t>(hi) << 16;
    return true;
  }
  bool i32(std::int32_t& v) {
    std::uint32_t u;
    if (!u32(u)) return false;
    v = static_cast<std::int32_t>(u);
    return true;
  }
  // The counted string: n = length + 1, never 0, its last byte NUL.
  bool str(std::string& v) {
    std::uint8_t n;
    // The length is compared with left() before the last byte is indexed, so a short file fails
    // instead of being read past its end. "ab" is stored as 03 61 62 00.
    if (!u8(n) || n == 0 || left() < n || b_[at_ + n - 1] != '\0') return false;
    v.assign(b_, at_, n - 1u);
    at_ += n;
    return true;
  }
  bool bytes(std::string& v, std::size_t n) {
    if (left() < n) return false;
    v.assign(b_, at_, n);
    at_ += n;
    return true;
  }
  // A reference takes 8 bytes, or 4 when the list number is 0, as no position follows then.
  bool ref(MF_IMAGE_REF& r) {
    r = {};
    if (!i32(r.list)) return false;
    return r.list == 0 || i32(r.position);
  }

 private:
  const std::string& b_;
  std::size_t at_;
};

// A list's bitmap: a strip of 16 x 15 pictures, read only inside its bytes.
bool strip_width(const std::string& bitmap, int* width) {
  plat::BmpPicture picture;
  if (!plat::bmp_read(bitmap.data(), bitmap.size(), picture)) return false;
  // The width gives the number of pictures: 48 pixels are three of them, 50 are refused.
  if (picture.height != 15 || picture.width % 16 != 0) return false;
  *width = picture.width;
  return true;
}

// Reads one level of records and calls itself for the children. A record joins out only when it
// and its children are complete, so after a fault out holds the whole records before it.
bool read_records(FieldReader& r, int version, int depth, std::vector<MF_PANEL_RECORD>& out, bool* too_deep) {
  while (true) {
    // A record starts with its name's count byte; 0 ends the list.
    std::uint8_t n;
    if (!r.u8(n)) return false;
    if (n == 0) return true;
    MF_PANEL_RECORD rec;
    // The count byte is already consumed, so str() cannot be used here. n includes the NUL: an
    // empty name has n = 1 and is distinct from the ending 0.
    if (!r.bytes(rec.name, n) || rec.name.back() != '\0') return false;
    rec.name.pop_back();
    if (!r.str(rec.caption) || !r.u16(rec.flags)) return false;
    // The top flag wins: a record with both flags has a link byte and no image references.
    if (rec.flags & MF_PANEL_TOP) {
      if (rec.name.empty() || !r.u8(rec.link)) return false;
    } else if (rec.flags & MF_PANEL_IMAGES) {
      if (!r.ref(rec.image1) || !r.ref(rec.image2)) return false;
    }
    // Sub-menu records carry the command fields from version 3 on; in versions 1 and 2 the
    // children follow at once.
    if ((rec.flags & MF_PANEL_COMMAND) || ((rec.flags & MF_PANEL_SUBMENU) && version >= 3)) {
      if (!r.str(rec.command) || !r.i32(rec.value_a) || !r.i32(rec.value_b)) return false;
    }
    if (rec.flags & (MF_PANEL_SUBMENU | MF_PANEL_TOP)) {
      // Bounds the recursion, and so the stack a file can use. The outermost list is depth 1, so a
      // record at depth 64 that should have children fails.
      if (depth >= MENUFILE_MAX_DEPTH) {
        if (too_deep) *too_deep = true;
        return false;
      }
      if (!read_records(r, version, depth + 1, rec.children, too_deep)) return false;
    }
    out.push_back(std::move(rec));
  }
}

class FieldWriter {
 public:
  explicit FieldWriter(std::string& out) : out_(out) {}
  void u8(std::uint8_t v) { out_ += static_cast<char>(v); }
  void u16(std::uint16_t v) {
    u8(static_cast<std::uint8_t>(v & 0xFF));
    u8(static_cast<std::uint8_t>(v >> 8));
  }
  void u32(std::uint32_t v) {
    u16(static_cast<std::uint16_t>(v & 0xFFFF));
    u16(static_cast<std::uint16_t>(v >> 16));
  }
  void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
  void str(const std::string& v) {
    // The text ends at its first NUL or after 254 bytes, so that n + 1 is at most 255 and fits the
    // count byte.
    const std::size_t n = std::min<std::size_t>(std::strlen(v.c_str()), MENUFILE_TEXT_MAX);
    u8(static_cast<std::uint8_t>(n + 1));
    out_.append(v.data(), n);
    u8(0);
  }
  void ref(const MF_IMAGE_REF& r) {
    i32(r.list);
    if (r.list != 0) i32(r.position);
  }

 private:
  std::string& out_;
};

// Field order and conditions follow read_records for version 3, hence no version test at the
// command fields.
void write_records(FieldWriter& w, const std::vector<MF_PANEL_RECORD>& records) {
  for (const MF_PANEL_RECORD& rec : records) {
    w.str(rec.name);
    w.str(rec.caption);
    w.u16(rec.flags);
    if (rec.flags & MF_PANEL_TOP) {
      w.u8(rec.link);
    } else if (rec.flags & MF_PANEL_IMAGES) {
      w.ref(rec.image1);
      w.ref(rec.image2);
    }
    if (rec.flags & (MF_PANEL_COMMAND | MF_PANEL_SUBMENU)) {
      w.str(rec.command);
      w.i32(rec.value_a);
      w.i32(rec.value_b);
    }
    if (rec.flags & (MF_PANEL_SUBMENU | MF_PANEL_TOP)) write_records(w, rec.children);
  }
  // Ends this level; an empty name is written with count 1, so it cannot be taken for this byte.
  w.u8(0);
}

}  // namespace

int menufile_header_version(const std::string& bytes, int* version) {
  // The size test comes first, so the three version bytes read below exist.
  if (bytes.size() < MENUFILE_HEADER_SIZE || bytes.compare(0, kMenuSignatureSize, kMenuSignature) != 0) return MF_DAMAGED;
  const char* v = bytes.data() + kMenuSignatureSize;
  if (v[2] != '\0') return MF_DAMAGED;
  int number = 0, digits = 0;
  // "3" NUL NUL gives 3; "12" NUL gives 12, which is well formed but refused as unsupported.
  for (int i = 0; i < 2 && v[i] >= '0' && v[i] <= '9'; ++i) number = number * 10 + (v[i] - '0'), ++digits;
  // Digits, then NUL padding to the third byte.
  if (digits == 0 || (digits == 1 && v[1] != '\0')) return MF_DAMAGED;
  if (number < 1 || number > MENUFILE_VERSION) return MF_UNSUPPORTED;
  *version = number;
  return MF_OK;
}

void menufile_header_bytes(std::string& out) {
  out.append(kMenuSignature, kMenuSignatureSize);
  // One character holds the version, so this works for versions 1 to 9.
  out += static_cast<char>('0' + MENUFILE_VERSION);
  out.append(2, '\0');
}

int menufile_parse_head(const std::string& bytes, MF_CONTENTS& out, std::size_t* panels_at) {
  out = MF_CONTENTS{};
  const int fault = menufile_header_version(bytes, &out.version);
  if (fault != MF_OK) return fault;
  FieldReader r(bytes, MENUFILE_HEADER_SIZE);

  std::int32_t id;
  while (true) {
    if (!r.i32(id)) return MF_DAMAGED;
    if (id == 0) break;
    MF_IMAGE_LIST list;
    list.id = id;
    std::uint32_t length;
    // bytes() compares the length with what is left before it copies, so a false length cannot
    // cause a huge allocation.
    if (!r.u32(length) || length == 0 || !r.bytes(list.bitmap, length) || !strip_width(list.bitmap, &list.width))
      return MF_DAMAGED;
    out.lists.push_back(std::move(list));
  }
  while (true) {
    MF_LIST_ENTRY e;
    if (!r.i32(e.number)) return MF_DAMAGED;
    if (e.number == 0) break;
    // A name is stored just for id 0; another id already identifies a list of the file.
    if (!r.i32(e.id) || (e.id == 0 && !r.str(e.name))) return MF_DAMAGED;
    out.table.push_back(std::move(e));
  }
  while (true) {
    MF_USER_ITEM u;
    if (!r.i32(u.menu_id)) return MF_DAMAGED;
    if (u.menu_id == 0) break;
    if (!r.u32(u.mask) || !r.str(u.status) || !r.str(u.command) || !r.u16(u.key) || !r.i32(u.hook_id) ||
        !r.ref(u.image1) || !r.ref(u.image2))
      return MF_DAMAGED;
    out.users.push_back(std::move(u));
  }
  while (true) {
    MF_ITEM_CHANGE c;
    if (!r.i32(c.menu_id)) return MF_DAMAGED;
    if (c.menu_id == 0) break;
    if (!r.u32(c.mask) || !r.u16(c.flags2)) return MF_DAMAGED;
    if ((c.flags2 & MF_CHANGE_STATUS) && !r.str(c.status)) return MF_DAMAGED;
    if ((c.flags2 & MF_CHANGE_KEY) && !r.u16(c.key)) return MF_DAMAGED;
    if ((c.flags2 & MF_CHANGE_IMAGES) && (!r.ref(c.image1) || !r.ref(c.image2))) return MF_DAMAGED;
    out.changes.push_back(std::move(c));
  }
  // Set on success alone; after a fault the caller's value is untouched.
  if (panels_at) *panels_at = r.at();
  return MF_OK;
}

bool menufile_parse_panels(const std::string& bytes, std::size_t at, int version,
                           std::vector<MF_PANEL_RECORD>& out, bool* too_deep) {
  out.clear();
  if (too_deep) *too_deep = false;
  FieldReader r(bytes, at);
  // The version must be the one from this file's header, since it decides whether sub-menu records
  // have command fields.
  return at <= bytes.size() && read_records(r, version, 1, out, too_deep);
}

std::string menufile_serialize(const MF_CONTENTS& c) {
  std::string out;
  menufile_header_bytes(out);
  FieldWriter w(out);
  for (const MF_IMAGE_LIST& list : c.lists) {
    // The id must not be 0, or the reader would take it for the end of the section; the same holds
    // for the leading numbers of the three sections below.
    w.i32(list.id);
    w.u32(static_cast<std::uint32_t>(list.bitmap.size()));
    out += list.bitmap;
  }
  w.i32(0);
  for (const MF_LIST_ENTRY& e : c.table) {
    w.i32(e.number);
    w.i32(e.id);
    if (e.id == 0) w.str(e.name);
  }
  w.i32(0);
  for (const MF_USER_ITEM& u : c.users) {
    w.i32(u.menu_id);
    w.u32(u.mask);
    w.str(u.status);
    w.str(u.command);
    w.u16(u.key);
    w.i32(u.hook_id);
    w.ref(u.image1);
    w.ref(u.image2);
  }
  w.i32(0);
  for (const MF_ITEM_CHANGE& ch : c.changes) {
    w.i32(ch.menu_id);
    w.u32(ch.mask);
    w.u16(ch.flags2);
    if (ch.flags2 & MF_CHANGE_STATUS) w.str(ch.status);
    if (ch.flags2 & MF_CHANGE_KEY) w.u16(ch.key);
    if (ch.flags2 & MF_CHANGE_IMAGES) {
      w.ref(ch.image1);
      w.ref(ch.image2);
    }
  }
  w.i32(0);
  write_records(w, c.panels);
  return out;
}
