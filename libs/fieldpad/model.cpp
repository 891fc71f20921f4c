/*
 * Keeps a property list as one flat vector of rows, where a category row is followed by its
 * properties up to the next category row. A row's kind is fixed when it is added; later values
 * mostly pass through assign, which checks the type and stores. User edits then go through commit,
 * which settles typed text, tells the view and raises PropertyChanged, while SetValue only tells
 * the view. Row strings are Windows-1251, converted to UTF-16 for variants and UTF-8 for file
 * calls. Positions shift as rows come and go, so user_button finds its row again by id after
 * calling the host.
 */
#include "libs/fieldpad/model.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/com/safearray.h"
#include "platform/image/image_read.h"
#include "platform/text/codepage.h"
#include "platform/types/calendar.h"
#include "platform/ui/ui.h"

// POSIX leaves this declaration to the program; desktop_open passes it on so that the opener runs
// with the process's own environment.
extern char** environ;

namespace fieldpad {
namespace {

// Shared by all models in the process: constructing a Model sets it back to 0, which changes the
// texts of the models that already exist too.
std::atomic<long> g_lang{0};

std::string text_of(const plat::Variant& v) {
  const auto t = v.to_text();
  return t ? plat::utf16_to_cp1251(t.value) : std::string();
}

plat::Variant text_value(const std::string& cp1251) { return plat::Variant::from_text(plat::cp1251_to_utf16(cp1251)); }

// The texts of a one-dimensional array (numbers as their text); false when
// it is no such array.
bool text_array(const plat::Variant& v, std::vector<std::string>& out) {
  // On false, out may already hold the entries converted before the failing one, so callers pass a
  // fresh vector and use it only on true. An array without elements is a success with no texts.
  if (!v.is_array() || v.array() == nullptr) return false;
  const plat::SAFEARRAY* array = v.array();
  if (plat::SafeArrayGetDim(array) != 1) return false;
  // These starting bounds describe an empty range, so if a bound could not be read into them the
  // loop would not run past the end.
  std::int32_t low = 0, high = -1;
  plat::SafeArrayGetLBound(array, 1, &low);
  plat::SafeArrayGetUBound(array, 1, &high);
  for (std::int32_t i = low; i <= high; ++i) {
    plat::Variant item;
    if (FAILED(plat::SafeArrayGetElement(array, &i, &item))) return false;
    // An element may itself be a reference, so it is resolved before it is converted to text.
    item = item.resolved();
    plat::Variant text;
    if (FAILED(item.change_type(plat::VT_BSTR, text))) return false;
    out.push_back(text_of(text));
  }
  return true;
}

Failure not_found(const std::string& caption) {
  return {kErrPropertyNotFound, "Property \"" + caption + "\" not exist"};
}
Failure wrong_type() { return {kErrInvalidValue, "Mistaken type of parameter"}; }

// The "+"-separated parts of a text; empty parts do not count.
std::vector<std::string> split_text(const std::string& text, char delimiter) {
  // Runs of delimiters collapse: "a++b" gives the two parts "a" and "b". A caller that counts
  // parts therefore counts only the non-empty ones.
  std::vector<std::string> out;
  std::string part;
  for (char c : text) {
    if (c != delimiter) {
      part += c;
    } else if (!part.empty()) {
      out.push_back(std::move(part));
      part.clear();
    }
  }
  // The last part has no delimiter after it, so it is stored here.
  if (!part.empty()) out.push_back(std::move(part));
  return out;
}

// Compares byte by byte, which works because Windows-1251 has one byte per letter, Cyrillic
// included. An empty prefix matches every text, so setting a choice row to an empty text picks its
// first entry.
bool starts_with_nocase(const std::string& text, const std::string& prefix) {
  if (prefix.size() > text.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (plat::cp1251_to_lower(static_cast<unsigned char>(text[i])) !=
        plat::cp1251_to_lower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

bool is_number_type(plat::VarType vt) {
  return vt == plat::VT_I2 || vt == plat::VT_I4 || vt == plat::VT_R4 || vt == plat::VT_R8;
}

// The row kind a value and a button type make.
Editor kind_of(const plat::Variant& v, short button) {
  // The value's type decides first and the button type only refines numbers and texts. A date
  // stays a date row whatever its button, and an empty value makes a choice row without entries.
  const plat::VarType vt = v.vt();
  if (vt == plat::VT_EMPTY || v.is_array()) return Editor::list;
  if (is_number_type(vt) || vt == plat::VT_BSTR) {
    switch (button) {
      case ButtonPicture: return Editor::picture;
      case ButtonColor: return Editor::colour;
      case ButtonMultyText: return Editor::multiline;
      case ButtonButton: return Editor::button;
      default: return Editor::edit;
    }
  }
  if (vt == plat::VT_DATE) return Editor::date;
  if (vt == plat::VT_DISPATCH) return Editor::picture;
  if (vt == plat::VT_BOOL) return Editor::check;
  return Editor::plain;
}

// Hands one file or address to the desktop's opener as a single argument,
// without a shell and without the process's other descriptors; the opener is
// not waited for (it may start a browser), and openers that ended are reaped.
void desktop_open(const std::string& target_cp1251) {
  static std::vector<pid_t> children;
  for (auto it = children.begin(); it != children.end();)
    it = waitpid(*it, nullptr, WNOHANG) != 0 ? children.erase(it) : it + 1;
  const std::string target = plat::cp1251_to_utf8(target_cp1251);
  char program[] = "xdg-open";
  // argv needs writable, null-terminated characters, so the target is copied into a buffer that
  // lives until the spawn call has returned.
  std::vector<char> arg(target.begin(), target.end());
  arg.push_back('\0');
  char* argv[] = {program, arg.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The standard streams 0 to 2 stay open for the opener. Descriptors marked FD_CLOEXEC close by
  // themselves at exec, so just the open ones without that mark are listed.
  for (int fd = 3; fd < 256; ++fd)
    if (fcntl(fd, F_GETFD) != -1 && !(fcntl(fd, F_GETFD) & FD_CLOEXEC)) posix_spawn_file_actions_addclose(&actions, fd);
  pid_t pid = 0;
  // posix_spawnp returns 0 on success and an error number otherwise; pid is recorded for reaping
  // only when a child was really started.
  if (posix_spawnp(&pid, program, &actions, nullptr, argv, environ) == 0) children.push_back(pid);
  posix_spawn_file_actions_destroy(&actions);
}

bool has_scheme(const std::string& text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = text[i];
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
    if (!ok) return false;
  }
  return true;
}

}  // namespace

const char* prop_text(Text which) {
  // The texts in Windows-1251, made once.
  static const std::vector<std::string> russian = [] {
    std::vector<std::string> t;
    for (const char* utf8 : {"Описание:", "Да", "Нет", "Ничего не выбрано", "Неверный тип!", "Автоматически", "Другие..."})
      t.push_back(plat::utf8_to_cp1251(utf8));
    return t;
  }();
  static const char* const english[] = {"Description:", "Yes", "No", "Nothing selected", "Incorrect type!",
                                        "Automatically", "Other..."};
  const auto at = static_cast<std::size_t>(which);
  return g_lang.load() == 0 ? russian[at].c_str() : english[at];
}

long prop_lang() { return g_lang.load(); }
void set_prop_lang(long value) { g_lang.store(value); }

// Writes 18 bytes with the fields at offsets 0, 2, 4, 8, 12 and 14. load_state reads by these same
// offsets, so a change of order or width here must be made there too.
std::vector<std::uint8_t> save_state(const PersistedState& state) {
  std::vector<std::uint8_t> out;
  const auto put = [&out](std::uint32_t v, int bytes) {
    // Shifting out the low byte first makes the layout independent of the machine's byte order:
    // the value 0x0102 in two bytes is written as 02 01.
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  put(1, 2);
  put(0, 2);
  put(static_cast<std::uint32_t>(state.extent_cx), 4);
  put(static_cast<std::uint32_t>(state.extent_cy), 4);
  // The cast to 16 bits keeps just the bit pattern of a negative style; load_state gets the sign
  // back by reading it through int16_t.
  put(static_cast<std::uint16_t>(state.border_style), 2);
  put(state.show_description ? 1u : 0u, 4);
  return out;
}

bool load_state(const std::vector<std::uint8_t>& bytes, PersistedState& state) {
  // This check makes every fixed offset below valid. Longer input is accepted and the bytes after
  // the 18th are ignored.
  if (bytes.size() < 18) return false;
  const auto get = [&bytes](std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(bytes[at + static_cast<std::size_t>(i)]) << (8 * i);
    return v;
  };
  // Only the first version word must match; the second one, at offset 2, is not looked at.
  if (get(0, 2) != 1) return false;
  // The fields are gathered in a local value and copied over in one step at the end.
  PersistedState read;
  read.extent_cx = static_cast<std::int32_t>(get(4, 4));
  read.extent_cy = static_cast<std::int32_t>(get(8, 4));
  read.border_style = static_cast<short>(static_cast<std::int16_t>(get(12, 2)));
  read.show_description = get(14, 4) != 0;
  state = read;
  return true;
}

// Gives the text both for showing a row and for commit, which compares it with the typed text to
// see whether anything changed. Types other than numbers and texts give an empty string.
std::string format_row_text(const plat::Variant& value) {
  char buffer[64];
  switch (value.vt()) {
    case plat::VT_I2: case plat::VT_I4: return std::to_string(value.integer());
    case plat::VT_R4: case plat::VT_R8: {
      // to_chars ignores the locale, so the decimal sign is always a point, as parse_row_text
      // expects: 2.5 gives "2.50". A number too long for the 64 characters fails and gives an
      // empty text.
      const auto r = std::to_chars(buffer, buffer + sizeof buffer, value.real(), std::chars_format::fixed, 2);
      return r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string();
    }
    case plat::VT_BSTR: return text_of(value);
    default: return {};
  }
}

bool parse_row_text(const std::string& text, plat::VarType vt, plat::Variant& out) {
  if (vt == plat::VT_BSTR) {
    out = text_value(text);
    return true;
  }
  // As the C readers take a number: blanks, a sign, then the longest number.
  std::size_t at = text.find_first_not_of(" \t\r\n");
  if (at == std::string::npos) return false;
  // from_chars accepts a minus but no plus, so a leading plus is stepped over here.
  if (text[at] == '+') ++at;
  const char* first = text.data() + at;
  const char* last = text.data() + text.size();
  // Only the last character of the whole text is tested, so the mark counts even when other
  // characters stand between it and the number.
  const bool inches = !text.empty() && text.back() == '"';
  if (vt == plat::VT_I2 || vt == plat::VT_I4) {
    // Reading into a wider type lets the range test below decide what fits. For VT_I2, "40000"
    // reads well but is refused because it exceeds 32767.
    long long n = 0;
    const auto r = std::from_chars(first, last, n);
    if (r.ec != std::errc()) return false;
    double value = static_cast<double>(n);
    // Inches are converted before the range test and the fraction is cut, not rounded: 2" is 50.8
    // and becomes 50, and -2" becomes -50.
    if (inches) value = std::trunc(value * 25.4);
    const double low = vt == plat::VT_I2 ? -32768.0 : -2147483648.0;
    const double high = vt == plat::VT_I2 ? 32767.0 : 2147483647.0;
    if (value < low || value > high) return false;
    out = vt == plat::VT_I2 ? plat::Variant::from_i2(static_cast<std::int16_t>(value))
                            : plat::Variant::from_i4(static_cast<std::int32_t>(value));
    return true;
  }
  if (vt == plat::VT_R4 || vt == plat::VT_R8) {
    double d = 0;
    const auto r = std::from_chars(first, last, d);
    // from_chars also reads "inf" and "nan", which are refused here. Characters after the number
    // are not an error, so "1.5 mm" gives 1.5.
    if (r.ec != std::errc() || !std::isfinite(d)) return false;
    if (vt == plat::VT_R4) {
      // The double is compared with the float range first, because converting a value outside that
      // range to float is undefined.
      if (std::fabs(d) > std::numeric_limits<float>::max()) return false;
      float f = static_cast<float>(d);
      if (inches) f *= 25.4f;
      // A value that fits may still overflow when multiplied by 25.4, so the result is tested once
      // more.
      if (!std::isfinite(f)) return false;
      out = plat::Variant::from_r4(f);
    } else {
      if (inches) d *= 25.4;
      if (!std::isfinite(d)) return false;
      out = plat::Variant::from_r8(d);
    }
    return true;
  }
  return false;
}

// The checks run from cheap to costly: the form of the path, the file's kind, its size, then
// decoding. On each failure why gets a message for the user.
bool load_row_picture(const std::string& path, RowPicture& out, std::string& why) {
  std::string local = path;
  if (local.rfind("file://", 0) == 0) {
    local = local.substr(7);
    for (std::size_t at; (at = local.find("%20")) != std::string::npos;) local.replace(at, 3, " ");
  } else if (has_scheme(local)) {
    why = "only local files are read: " + path;
    return false;
  }
  const std::string utf8 = plat::cp1251_to_utf8(local);
  struct stat st {};
  // stat follows links, so a link to a regular file is accepted, while folders, pipes and devices
  // are refused.
  if (stat(utf8.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "no such file: " + local;
    return false;
  }
  // A picture file larger than this is refused before it is read.
  constexpr off_t kMaxPictureFile = 64 << 20;
  // The limit itself still passes: 64 << 20 is 67108864 bytes, and one byte more is refused.
  if (st.st_size > kMaxPictureFile) {
    why = "the picture file is too large: " + local;
    return false;
  }
  std::string ext;
  const std::size_t dot = local.rfind('.');
  if (dot != std::string::npos)
    for (char c : local.substr(dot + 1)) ext += static_cast<char>(plat::cp1251_to_lower(static_cast<unsigned char>(c)));
  // The type is chosen by the lower-cased extension, not by the file's contents. A name with no
  // extension, or one not listed here, is decoded as BMP.
  const int type = ext == "gif" ? plat::IMAGE_GIF : ext == "jpg" || ext == "jpeg" ? plat::IMAGE_JPEG
                 : ext == "ico" ? plat::IMAGE_ICO : ext == "png" ? plat::IMAGE_PNG : ext == "tga" ? plat::IMAGE_TGA
                 : ext == "pcx" ? plat::IMAGE_PCX : ext == "tif" || ext == "tiff" ? plat::IMAGE_TIFF : plat::IMAGE_BMP;
  plat::DecodedImage image;
  if (!plat::image_decode_file(type, utf8, 0, static_cast<std::uint64_t>(st.st_size), image) || image.width <= 0 ||
      image.height <= 0) {
    why = "not a picture: " + local;
    return false;
  }
  // out is first touched here, after all checks have passed.
  out.width = image.width;
  out.height = image.height;
  out.pixels = std::move(image.pixels);
  return true;
}

bool Row::has_button() const {
  if (is_category) return false;
  switch (editor) {
    case Editor::button: case Editor::colour: case Editor::picture: return true;
    case Editor::edit:
      return button == ButtonElipsis || button == ButtonPick || button == ButtonOpen || button == ButtonLink ||
             button == ButtonMail || button == ButtonFunction || button == ButtonLongDate ||
             button == ButtonShortDate || button == ButtonTime;
    default: return false;
  }
}

std::string Row::display_text() const {
  switch (editor) {
    case Editor::edit: case Editor::multiline: return format_row_text(value);
    // Relies on the rule that chosen is either -1 or a valid index into choices; each change to
    // choices must keep it so.
    case Editor::list: return chosen >= 0 ? choices[static_cast<std::size_t>(chosen)] : std::string();
    case Editor::check: return prop_text(value.integer() != 0 ? Text::yes : Text::no);
    case Editor::picture: return picture.height > 0 ? std::string() : prop_text(Text::nothing_selected);
    case Editor::date: {
      // By the button type: 7 the long date, 9 the time, else the short date.
      int y = 0, m = 0, d = 0, seconds = 0;
      if (value.vt() != plat::VT_DATE || !plat::civil_from_ole(value.real(), y, m, d, seconds)) return {};
      char text[64];
      if (button == ButtonTime) {
        // Hours are not padded, minutes and seconds are: 3661 seconds give "1:01:01".
        std::snprintf(text, sizeof text, "%d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
        return text;
      }
      if (button == ButtonLongDate) {
        // The month names are UTF-8 in the source and are converted after formatting. They are
        // Russian whatever the language switch says.
        static const char* const months[] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                             "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
        std::snprintf(text, sizeof text, "%d %s %d г.", d, months[m - 1], y);
        return plat::utf8_to_cp1251(text);
      }
      std::snprintf(text, sizeof text, "%02d.%02d.%04d", d, m, y);
      return text;
    }
    default: return {};
  }
}

int Row::height() const {
  // For a category, visible means expanded, so a collapsed category still has its full height;
  // only property rows vanish.
  if (!visible && !is_category) return 0;
  if (is_category) return 25;
  if (editor == Editor::multiline) return 55;
  if (editor == Editor::picture && picture.height > 0) return picture.height <= 200 ? picture.height + 4 : 200;
  return 20;
}

Model::Model() { set_prop_lang(0); }

void Model::AddProperty(const std::string& category, const std::string& caption, const plat::Variant& value,
                        const std::string& description, short button, bool enabled) {
  // head is kept as a position, not a reference, because adding a row can move the vector's
  // storage.
  int head = find_category(category);
  if (head < 0) {
    Row row;
    row.is_category = true;
    row.category = category;
    row.caption = category;
    row.id = next_id_++;
    rows_.push_back(row);
    head = static_cast<int>(rows_.size()) - 1;
  }
  Row row;
  row.category = category;
  row.caption = caption;
  row.description = description;
  row.button = button;
  row.enabled = enabled;
  // A property added to a collapsed category starts hidden like its neighbours.
  row.visible = rows_[static_cast<std::size_t>(head)].visible;
  // A new category uses up an id too: the first property added to a new model gives its category
  // 101 and itself 102. Ids are not used again after a removal.
  row.id = next_id_++;
  const plat::Variant v = value.resolved();
  row.editor = kind_of(v, button);
  if (row.editor == Editor::list) {
    std::vector<std::string> texts;
    if (text_array(v, texts)) {
      row.choices = std::move(texts);
      row.item_data.assign(row.choices.size(), 0);
      row.value = v;
    }
    // The button type chooses the entry shown first.
    row.chosen = button >= 0 && button < static_cast<int>(row.choices.size()) ? button : -1;
  } else if (row.editor == Editor::picture) {
    // assign reads the picture from its path. Its result is not looked at, so the row is added
    // even when no picture could be loaded.
    assign(row, v);
  } else if (row.editor != Editor::plain) {
    row.value = v;
  }
  // Starting from the formatted value lets commit see an untouched edit as unchanged.
  row.edit_text = format_row_text(row.value);
  // After the category's last row.
  std::size_t at = static_cast<std::size_t>(head) + 1;
  while (at < rows_.size() && !rows_[at].is_category) ++at;
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), std::move(row));
  notify();
}

// The first match wins, so a later row with the same category and caption is not reached by name.
// With a category given, category rows are skipped.
int Model::find(const std::string& category, const std::string& caption) const {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const Row& r = rows_[i];
    if (r.caption != caption) continue;
    if (category.empty() || (!r.is_category && r.category == category)) return static_cast<int>(i);
  }
  return -1;
}

int Model::find_category(const std::string& category) const {
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].is_category && rows_[i].caption == category) return static_cast<int>(i);
  return -1;
}

int Model::row_of_id(int id) const {
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].id == id) return static_cast<int>(i);
  return -1;
}

// Stores a value by the rules of the row's kind without telling the view or the host; SetValue,
// user_edit and user_button do that when the code is S_OK. AddProperty also uses it on a row that
// is not in the list yet.
Failure Model::assign(Row& row, const plat::Variant& value) {
  const plat::Variant v = value.resolved();
  if (row.is_category) return wrong_type();
  switch (row.editor) {
    case Editor::list: {
      // A list takes an entry by its text (the first that begins with it,
      // letter case aside), by its index, or new entries from an array.
      if (v.is_empty()) {
        row.chosen = -1;
        return {};
      }
      std::vector<std::string> texts;
      if (text_array(v, texts)) {
        row.choices = std::move(texts);
        // item_data must keep the same length as choices, so new entries start with zeros.
        row.item_data.assign(row.choices.size(), 0);
        row.value = v;
        row.chosen = row.choices.empty() ? -1 : 0;
        return {};
      }
      if (v.vt() == plat::VT_BSTR) {
        const std::string t = text_of(v);
        for (std::size_t i = 0; i < row.choices.size(); ++i)
          if (starts_with_nocase(row.choices[i], t)) {
            row.chosen = static_cast<int>(i);
            return {};
          }
        return wrong_type();
      }
      const auto index = v.to_int32();
      // Index -1 is allowed and clears the choice. With three entries, -1 to 2 are accepted and 3
      // is refused.
      if (!index || index.value < -1 || index.value >= static_cast<int>(row.choices.size())) return wrong_type();
      row.chosen = index.value;
      return {};
    }
    case Editor::picture: {
      if (v.vt() == plat::VT_DISPATCH) return v.dispatch() ? Failure{} : wrong_type();
      if (v.vt() != plat::VT_BSTR) return {};
      const std::string path = text_of(v);
      if (path.empty()) {
        row.picture = RowPicture{};
        row.picture_path.clear();
        return {};
      }
      RowPicture picture;
      std::string why;
      // The picture is loaded into a local, so row.picture and row.picture_path change together or
      // not at all. A failed load still returns success after the message, so callers go on to
      // notify or commit.
      if (!load_row_picture(path, picture, why)) {
        // The previous picture stays; the user is told why.
        plat::ui().message_box(nullptr, why.c_str(), "Fieldpad", plat::MB_OK | plat::MB_ICONWARNING);
        return {};
      }
      row.picture = std::move(picture);
      row.picture_path = path;
      return {};
    }
    default:
      if (v.is_empty() || v.is_null()) return wrong_type();
      // The first value fixes the row's type: once a row holds VT_I4, a VT_R8 is refused instead
      // of converted. A row that is still empty takes the type it is given.
      if (!row.value.is_empty() && v.vt() != row.value.vt()) return wrong_type();
      row.value = v;
      // Replaces text the user may have typed but not yet ended, so that a later commit cannot
      // bring it back over the new value.
      row.edit_text = format_row_text(row.value);
      row.modified = false;
      return {};
  }
}

Failure Model::SetValue(const std::string& category, const std::string& caption, const plat::Variant& value) {
  const int i = find(category, caption);
  if (i < 0) return not_found(caption);
  const Failure f = assign(rows_[static_cast<std::size_t>(i)], value);
  // Only the view is told. PropertyChanged is not raised for values set by the host.
  if (f.code == S_OK) notify();
  return f;
}

plat::Variant Model::GetValue(const std::string& category, const std::string& caption) const {
  const int i = find(category, caption);
  if (i < 0) return {};
  const Row& r = rows_[static_cast<std::size_t>(i)];
  // A choice row answers with its entry's index, or an empty variant when nothing is chosen, while
  // commit reports the entry's text. A missing row also gives an empty variant.
  if (r.editor == Editor::list && !r.is_category)
    return r.chosen < 0 ? plat::Variant() : plat::Variant::from_i4(r.chosen);
  return r.value;
}

Failure Model::SetHelpValue(const std::string& category, const std::string& caption, const plat::Variant& value) {
  const int i = find(category, caption);
  if (i < 0) return not_found(caption);
  const plat::Variant v = value.resolved();
  Row& row = rows_[static_cast<std::size_t>(i)];
  // As with values, the first help value fixes the type and later ones must match it.
  if (v.is_empty() || v.is_null() || (!row.help.is_empty() && v.vt() != row.help.vt())) return wrong_type();
  row.help = v;
  return {};
}

void Model::commit(int index) {
  if (index < 0 || index >= static_cast<int>(rows_.size())) return;
  Row& row = rows_[static_cast<std::size_t>(index)];
  // Comparing with the formatted text protects precision: a value of 1.234 shows as "1.23", and
  // parsing that untouched text would lose the last digit. Typed text is read only on an enabled
  // row.
  if (row.editor == Editor::edit && row.edit_text != format_row_text(row.value) && row.enabled) {
    plat::Variant parsed;
    // A text that reads as no number (or none that fits) keeps the old value.
    if (parse_row_text(row.edit_text, row.value.is_empty() ? plat::VT_BSTR : row.value.vt(), parsed))
      row.value = parsed;
    // Shows the accepted value in its normal form, so "7.5" in a VT_R8 row becomes "7.50"; a
    // refused text is replaced by the old value.
    row.edit_text = format_row_text(row.value);
  }
  row.modified = false;
  // From here on a copy is used, because choice and picture rows report a text that differs from
  // what row.value holds.
  plat::Variant value = row.value;
  if (row.editor == Editor::list)
    value = text_value(row.chosen >= 0 ? row.choices[static_cast<std::size_t>(row.chosen)] : std::string());
  else if (row.editor == Editor::picture)
    value = text_value(row.picture_path);
  notify();
  // The handler may change the rows: hand it copies.
  const std::string category = row.category, caption = row.caption;
  if (sink) sink->PropertyChanged(category, caption, value);
}

void Model::EnableProperty(const std::string& category, const std::string& caption, bool enable) {
  const int i = find(category, caption);
  if (i < 0) return;
  rows_[static_cast<std::size_t>(i)].enabled = enable;
  // The commit raises PropertyChanged even when the row already had this state. The flag is set
  // first, since commit looks at it before reading typed text.
  commit(i);
}

void Model::SetFirstColumnWidth(long percent) {
  // Clamping keeps both columns visible: 5 becomes 15 and 90 becomes 85.
  first_column_ = static_cast<int>(std::clamp(percent, 15L, 85L));
  notify();
}

void Model::Clear() {
  rows_.clear();
  notify();
}

void Model::toggle(std::size_t head) {
  // The head is flipped first and its state is then copied to each property, so the rows end up
  // alike whatever they were before. The caller must pass a category row and notify afterwards.
  rows_[head].visible = !rows_[head].visible;
  for (std::size_t i = head + 1; i < rows_.size() && !rows_[i].is_category; ++i) {
    rows_[i].visible = rows_[head].visible;
    // A hidden row's edit ends.
    if (!rows_[i].visible && rows_[i].modified) commit(static_cast<int>(i));
  }
}

void Model::CloseAll() {
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].is_category) toggle(i);
  notify();
}

long Model::ExpandCategory(const std::string& category, bool expand) {
  const int i = find_category(category);
  if (i < 0) return -1;
  // toggle inverts the flag, so the opposite of the wanted state is set first. This way the
  // properties are brought in line even when the category was already in that state.
  rows_[static_cast<std::size_t>(i)].visible = !expand;
  toggle(static_cast<std::size_t>(i));
  notify();
  return rows_[static_cast<std::size_t>(i)].visible ? 1 : 0;
}

long Model::DelProperty(const std::string& category, const std::string& caption) {
  const int i = find(category, caption);
  // With an empty category, find may return a category row; it is not removed here. Removing the
  // last property leaves its category in place.
  if (i < 0 || rows_[static_cast<std::size_t>(i)].is_category) return 0;
  rows_.erase(rows_.begin() + i);
  notify();
  return 1;
}

long Model::DelCategory(const std::string& category) {
  const int i = find_category(category);
  if (i < 0) return 0;
  // end stops one past the category's last property, so the head and its whole block go in one
  // erase.
  std::size_t end = static_cast<std::size_t>(i) + 1;
  while (end < rows_.size() && !rows_[end].is_category) ++end;
  rows_.erase(rows_.begin() + i, rows_.begin() + static_cast<std::ptrdiff_t>(end));
  notify();
  return 1;
}

long Model::ShowDescr(bool show) {
  if (show != show_description) {
    show_description = show;
    notify();
  }
  return show_description ? 1 : 0;
}

// The caller must pass a valid row position, as it is not checked here. Queries and item data
// return at once; changes to the entries or the choice fall through to notify.
long Model::ChoiceMethod(Cmb what, int index, long item, long data, const std::string& text) {
  Row& row = rows_[static_cast<std::size_t>(index)];
  const long count = static_cast<long>(row.choices.size());
  // Entries added or removed below do not alter count or in_range, which describe the list as it
  // was on entry.
  const bool in_range = item >= 0 && item < count;
  long result = -1;
  switch (what) {
    case Cmb::count: return count;
    case Cmb::reset:
      row.choices.clear();
      row.item_data.clear();
      row.chosen = -1;
      result = 0;
      break;
    case Cmb::get_cur_sel: return row.chosen;
    case Cmb::set_cur_sel:
      // An item out of range clears the choice and the answer is -1.
      row.chosen = in_range ? static_cast<int>(item) : -1;
      result = row.chosen;
      break;
    case Cmb::set_item_data:
      if (!in_range) return -1;
      row.item_data[static_cast<std::size_t>(item)] = static_cast<std::int32_t>(data);
      return 0;
    case Cmb::get_item_data: return in_range ? row.item_data[static_cast<std::size_t>(item)] : -1;
    case Cmb::add:
      row.choices.push_back(text);
      row.item_data.push_back(0);
      // The old count is the index of the entry just added.
      result = count;
      break;
    case Cmb::remove:
      if (!in_range) return -1;
      row.choices.erase(row.choices.begin() + item);
      row.item_data.erase(row.item_data.begin() + item);
      // The choice follows its entry: with entry 3 chosen, removing entry 1 makes it 2, and
      // removing entry 3 itself leaves nothing chosen.
      if (row.chosen == item) row.chosen = -1;
      else if (row.chosen > item) --row.chosen;
      result = count - 1;
      break;
    case Cmb::insert: {
      if (item < -1 || item > count) return -1;
      // Item -1 appends. Item equal to count is valid too and means the same place.
      const long at = item == -1 ? count : item;
      row.choices.insert(row.choices.begin() + at, text);
      row.item_data.insert(row.item_data.begin() + at, 0);
      // An entry inserted at or before the chosen one pushes it down, so its index grows by one.
      if (row.chosen >= at) ++row.chosen;
      result = at;
      break;
    }
    case Cmb::find: {
      // After `item` (-1: from the start), round to the beginning.
      for (long k = 1; k <= count; ++k) {
        // With five entries and item 3 the order is 4, 0, 1, 2, 3, so the starting entry is tried
        // last. In an empty list the loop does not run, which also avoids dividing by zero.
        const long i = ((item < 0 ? -1 : item) + k) % count;
        if (starts_with_nocase(row.choices[static_cast<std::size_t>(i)], text)) return i;
      }
      return -1;
    }
  }
  notify();
  return result;
}

// Only records the typing; neither the view nor the host hears of it until commit runs.
void Model::user_type(int index, const std::string& text) {
  if (index < 0 || index >= static_cast<int>(rows_.size())) return;
  Row& row = rows_[static_cast<std::size_t>(index)];
  row.edit_text = text;
  row.modified = true;
}

void Model::user_end_edit(int index, bool escape) {
  if (index < 0 || index >= static_cast<int>(rows_.size())) return;
  Row& row = rows_[static_cast<std::size_t>(index)];
  if (escape) {
    // The text stays in the edit; only its change mark goes.
    row.modified = false;
    return;
  }
  // An edit without changes ends silently, without PropertyChanged.
  if (row.modified) commit(index);
}

Failure Model::user_edit(int index, const plat::Variant& value) {
  if (index < 0 || index >= static_cast<int>(rows_.size()) || rows_[static_cast<std::size_t>(index)].is_category)
    return wrong_type();
  Row& row = rows_[static_cast<std::size_t>(index)];
  if (row.editor == Editor::edit && value.vt() == plat::VT_BSTR) {
    // Typed text: read back as the row's type when the edit ends.
    row.edit_text = text_of(value);
    row.modified = true;
    // commit does the parsing, so text that cannot be read still returns success here and the row
    // goes back to its old value.
    commit(index);
    return {};
  }
  if (row.editor == Editor::multiline) {
    plat::Variant text;
    // A memo takes whatever converts to text, so it bypasses assign, which would insist on the
    // same type as before.
    if (FAILED(value.resolved().change_type(plat::VT_BSTR, text))) return wrong_type();
    row.value = text;
    commit(index);
    return {};
  }
  const Failure f = assign(row, value);
  if (f.code != S_OK) return f;
  commit(index);
  return f;
}

void Model::user_check(int index) {
  if (index < 0 || index >= static_cast<int>(rows_.size())) return;
  Row& row = rows_[static_cast<std::size_t>(index)];
  if (row.editor != Editor::check || !row.enabled) return;
  // The new state is the opposite of the old one, stored as a boolean variant.
  row.value = plat::Variant::from_bool(row.value.integer() == 0);
  commit(index);
}

void Model::user_toggle(int index) {
  if (index < 0 || index >= static_cast<int>(rows_.size()) || !rows_[static_cast<std::size_t>(index)].is_category)
    return;
  toggle(static_cast<std::size_t>(index));
  notify();
}

void Model::user_button(int index) {
  if (index < 0 || index >= static_cast<int>(rows_.size())) return;
  // A copy, because the handler called below may add or remove rows and a reference would then
  // dangle. The enabled flag is not tested, since ButtonOpen has an action of its own on a
  // disabled row.
  const Row row = rows_[static_cast<std::size_t>(index)];
  if (!row.has_button()) return;
  const int id = row.id;
  plat::Variant value;
  if (sink) sink->ButtonClicked(row.category, row.caption, row.button, value);
  // A value filled in by the handler takes precedence and the control's own action is skipped.
  if (value.is_empty()) {
    const auto& action = own_action ? own_action : run_own_action;
    // False means there is nothing to set, as after a cancelled dialog or an opened link, so no
    // PropertyChanged follows.
    if (!action(row, value)) return;
  }
  // The handler may have changed the rows: the row is found again by its id.
  const int now = row_of_id(id);
  if (now < 0) return;
  Row& target = rows_[static_cast<std::size_t>(now)];
  plat::Variant answer = value.resolved();
  if (target.editor == Editor::edit && answer.vt() == plat::VT_BSTR && !target.value.is_empty() &&
      target.value.vt() != plat::VT_BSTR) {
    // A path or text for a number row is dropped, as any answer of the wrong type.
    return;
  }
  if (assign(target, answer).code == S_OK) commit(now);
}

bool Model::user_set_text(int index, const std::string& text) {
  if (index < 0 || index >= static_cast<int>(rows_.size())) return false;
  Row& row = rows_[static_cast<std::size_t>(index)];
  if (row.is_category || !row.enabled) return false;
  switch (row.editor) {
    case Editor::edit:
      user_type(index, text);
      commit(index);
      return true;
    case Editor::multiline: return user_edit(index, text_value(text)).code == S_OK;
    case Editor::list: {
      const auto it = std::find(row.choices.begin(), row.choices.end(), text);
      // Here the entry must match whole and in exact case, unlike assign, which takes a beginning
      // in either case. It is passed on as an index, so entries with a common beginning are not
      // confused.
      if (it == row.choices.end()) return false;
      return user_edit(index, plat::Variant::from_i4(static_cast<std::int32_t>(it - row.choices.begin()))).code == S_OK;
    }
    case Editor::check: {
      const bool on = text == "1" || text == prop_text(Text::yes);
      if (!on && text != "0" && text != prop_text(Text::no)) return false;
      // The box is clicked only when its state differs, so asking for the present state succeeds
      // without an event.
      if ((row.value.integer() != 0) != on) user_check(index);
      return true;
    }
    case Editor::colour: case Editor::date: {
      plat::Variant parsed;
      // Colours go on as VT_I4 and dates as VT_DATE, because assign compares the type with the one
      // the row holds. Text that does not convert is refused.
      if (FAILED(text_value(text).change_type(row.editor == Editor::colour ? plat::VT_I4 : plat::VT_DATE, parsed)))
        return false;
      return user_edit(index, parsed).code == S_OK;
    }
    case Editor::picture: return user_edit(index, text_value(text)).code == S_OK;
    default: return false;
  }
}

// Works on the row it is given without changing it: a result goes out through value, and
// user_button stores it. Returning false leaves the row as it was.
bool run_own_action(const Row& row, plat::Variant& value) {
  switch (row.button) {
    case ButtonPicture: {
      plat::UiFileDialog dialog;
      dialog.filter = "Picture files (*.gif;*.jpg;*.bmp;*.ico;*.emf;*.wmf)|*.gif;*.jpg;*.bmp;*.ico;*.emf;*.wmf||";
      if (!plat::ui().choose_file(nullptr, dialog)) return false;
      value = text_value(dialog.path);
      return true;
    }
    case ButtonOpen: {
      if (!row.enabled) {
        // Only an existing regular file is handed on; nothing is run.
        const std::string path = format_row_text(row.value);
        struct stat st {};
        if (!path.empty() && stat(plat::cp1251_to_utf8(path).c_str(), &st) == 0 && S_ISREG(st.st_mode))
          desktop_open(path);
        return false;
      }
      plat::UiFileDialog dialog;
      const std::vector<std::string> f =
          row.help.vt() == plat::VT_BSTR ? split_text(text_of(row.help), '+') : std::vector<std::string>();
      // split_text drops empty parts, so all four fields must be filled; otherwise the dialog
      // keeps its defaults.
      if (f.size() == 4) {
        // Both tests together mean exactly "Open" in either case; another first field makes it a
        // save dialog.
        dialog.save = !starts_with_nocase(f[0], "Open") || f[0].size() != 4;
        const std::string current = format_row_text(row.value);
        dialog.path = current.empty() ? f[2] : current;
        dialog.filter = f[3];
      }
      if (!plat::ui().choose_file(nullptr, dialog)) return false;
      // A saved name without an extension takes the default one.
      if (f.size() == 4 && dialog.save && dialog.path.find('.', dialog.path.rfind('/') + 1) == std::string::npos)
        dialog.path += "." + f[1];
      value = text_value(dialog.path);
      return true;
    }
    case ButtonLink: {
      const std::string text = format_row_text(row.value);
      const std::string address = has_scheme(text) ? text : "http://" + text;
      if (starts_with_nocase(address, "http://") || starts_with_nocase(address, "https://")) desktop_open(address);
      return false;
    }
    case ButtonMail: {
      const std::string text = format_row_text(row.value);
      if (!text.empty()) desktop_open("mailto:" + text);
      return false;
    }
    case ButtonColor: {
      std::uint32_t custom[16] = {};
      // A value that does not convert to a number starts the dialog at colour 0.
      const auto initial = row.value.to_int32();
      const long chosen = plat::ui().choose_color(nullptr, initial ? initial.value : 0, custom);
      // A negative answer means no colour was chosen; the value stays empty.
      if (chosen < 0) return false;
      value = plat::Variant::from_i4(static_cast<std::int32_t>(chosen));
      return true;
    }
    default: return false;
  }
}

}  // namespace fieldpad
