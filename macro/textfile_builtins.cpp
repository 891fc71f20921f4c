/*
 * Carries out the macro functions that read and change text files line by line, together with a
 * few utilities for variables, progress display, cursor and prototypes. One handler serves all the
 * codes that mac_textfile_builtins_install registers: it reads the arguments in order, calls the
 * core and wraps the outcome as a number or text. A returned 0 reference is an argument or type
 * error, while a missing file or line comes back as an ordinary result. The cursor's state is the
 * one thing kept here between calls.
 */
#include "macro/textfile_builtins.h"

#include <cmath>
#include <cstring>
#include <string>

#include "core/alloc/alloc.h"
#include "core/app/seams.h"
#include "core/files/fileio.h"
#include "core/msg/msg.h"
#include "core/text/numbers/numtext.h"
#include "core/text/textutil.h"
#include "frame/bars/progress.h"
#include "geom/model/o_attr.h"
#include "macro/builtins.h"
#include "macro/obj_refs.h"
#include "macro/value.h"
#include "platform/ui/ui.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_values.h"

namespace mac_textfile {

constexpr int kShow = 13001, kCannotOpen = 13008;

bool stdout_name(const char* name) { return text_cmp_nocase(name, "stdout") == 0; }

MAC_REF number(double x) { return mac_number_result(x); }

// putstr's writing: the line at n, or the message window for "stdout".
MAC_REF put(const char* file, const char* text, std::int16_t n) {
  // The result on success is the length of the text, without any line ending; empty text therefore
  // gives 0, which is not a failure.
  const auto length = static_cast<double>(std::strlen(text));
  if (stdout_name(file)) {
    msg_show(kShow, text, 2);
    return number(length);
  }
  if (txtfile_put_line(text, file, n) < 0) {
    msg_show(kCannotOpen, file, 0);
    return number(-1);
  }
  return number(length);
}

int proto_info(ENT_HEADER* object, std::string* library, std::string* prototype) {
  const std::int32_t definition = blk_find_by_name("$ProtoInfo");
  const std::int32_t value = definition > 0 ? obj_attr_find0(definition, object) : 0;
  std::uint8_t type = 0;
  std::int32_t size = 0;
  // The copy belongs to this function and is freed below on the paths where it is not null.
  auto* text = static_cast<char*>(value ? attr_value_copy(value, &type, &size) : nullptr);
  if (!text) return -1;
  int ok = 0;
  // The form read is a byte 1, the library name, a zero byte, then the prototype. With size 10 and
  // the name lib, n is 3 and the prototype starts at offset 5 with at most 5 bytes.
  if (type == 3 && size > 1 && text[0] == 1) {
    const std::size_t n = strnlen(text + 1, static_cast<std::size_t>(size - 1));
    // When n + 1 equals size, no zero byte was found inside the data, so the value is refused and
    // the caller's strings stay untouched.
    if (static_cast<std::int32_t>(n) + 1 < size) {
      *library = std::string(text + 1, n);
      const std::int32_t at = static_cast<std::int32_t>(n) + 2;
      *prototype = at < size ? std::string(text + at, strnlen(text + at, static_cast<std::size_t>(size - at))) : "";
      ok = 1;
    }
  }
  VFree(text);
  return ok;
}

// Holds the cursor to put back, and has a meaning only while g_cursor_set is true.
plat::CursorHandle g_saved_cursor = nullptr;
bool g_cursor_set = false;

}  // namespace mac_textfile

int textfile_builtin(int code, int, void* arguments) {
  using namespace mac_textfile;
  MAC_REF* args = mac_args(arguments);
  char file[MAC_STRING_MAX + 1] = "", text[MAC_STRING_MAX + 1] = "";
  std::int16_t n = 0, start = 0, match_case = 0;
  switch (code) {
    case 301:
      if (!mac_get_string_arg(args[0], file) || !mac_get_string_arg(args[1], text) || !mac_get_short(args[2], &n))
        return 0;
      return put(file, text, n);
    case 302: {
      if (!mac_get_string_arg(args[0], file) || !mac_get_short(args[1], &n)) return 0;
      char line[256] = "";
      // A line number outside the file leaves line empty, and the macro gets empty text instead of
      // an error.
      if (n > 0 && txtfile_line_count(file) >= n) txtfile_read_line(file, line, n);
      return mac_set_result(MAC_STRING, line);
    }
    case 303: {
      if (!mac_get_string_arg(args[0], file) || !mac_get_string_arg(args[1], text) || !mac_get_short(args[2], &n))
        return 0;
      // Line n is taken out first and the text is then written at n. A line that does not exist
      // counts as 0 removed, so the text is still written; a negative result stops before anything
      // is put in its place.
      const std::int32_t deleted = n > 0 && txtfile_line_count(file) >= n ? txtfile_remove_line(n, file) : 0;
      if (deleted < 0) return number(deleted);
      if (stdout_name(file)) {
        msg_show(kShow, text, 2);
        return number(0);
      }
      if (txtfile_put_line(text, file, n) < 0) {
        msg_show(kCannotOpen, file, 0);
        return number(-1);
      }
      return number(0);
    }
    case 304:
      if (!mac_get_string_arg(args[0], file) || !mac_get_short(args[1], &n)) return 0;
      return number(n > 0 && txtfile_line_count(file) >= n ? txtfile_remove_line(n, file) : 0);
    case 305:
    case 310: {
      const bool from = code == 310;
      // Code 310 has the start position as an extra fourth argument, which moves match_case from
      // args[3] to args[4].
      if (!mac_get_string_arg(args[0], file) || !mac_get_string_arg(args[1], text) || !mac_get_short(args[2], &n) ||
          (from && !mac_get_short(args[3], &start)) || !mac_get_short(args[from ? 4 : 3], &match_case))
        return 0;
      return number(from ? txtfile_find_in_line_from(n, file, text, start, match_case)
                         : txtfile_find_in_line(n, file, text, match_case));
    }
    case 311:
      if (!mac_get_string_arg(args[0], file) || !mac_get_string_arg(args[1], text) || !mac_get_short(args[2], &n) ||
          !mac_get_short(args[3], &match_case))
        return 0;
      return number(n >= 1 && n <= txtfile_line_count(file) ? txtfile_find_line(file, text, n, match_case) : 0);
    case 306:
      if (!mac_get_string_arg(args[0], file)) return 0;
      return number(txtfile_line_count(file));
    case 307: {
      if (!mac_get_string_arg(args[0], text)) return 0;
      // The name is cut to the longest allowed one, so an overlong name is looked up by its first
      // MAC_NAME_MAX characters and is not refused for its length.
      text[MAC_NAME_MAX] = '\0';
      char folded[MAC_STRING_MAX + 1];
      std::snprintf(folded, sizeof folded, "%s", text);
      const MAC_REF ref = mac_check_identifier(folded, 1) ? mac_lookup_var(folded, 1, 0) : 0;
      std::uint8_t tag = 0;
      if (!ref || !mac_peek(ref, &tag, nullptr, nullptr, 0)) {
        // The failed check or lookup may have left an error. An undefined name is a valid answer
        // here, so the error is cleared and 0 returned.
        mac_set_error(MAC_ERR_NONE, nullptr);
        return number(0);
      }
      return number(tag == MAC_ARRAY_TAG || tag == MAC_NUMBER || tag == MAC_STRING ? tag : 0);
    }
    case 309: {
      if (!mac_get_short(args[0], &n)) return 0;
      msg_state.msg_macro_warnings = n == 3 ? 1 : 0;
      return number(0);
    }
    case 317: {
      if (!mac_get_short(args[0], &n) || !mac_get_string_arg(args[1], text)) return 0;
      if (n == 1)
        progress_wait_start(text, 0);
      else if (n == 2)
        progress_wait_draw(0);
      else
        progress_wait_stop(0);
      return number(0);
    }
    case 318: {
      if (!mac_get_short(args[0], &n) || !mac_get_string_arg(args[1], file) || !mac_get_short(args[2], &start))
        return 0;
      // The seam is a function pointer that may be unset; -99 tells the macro that no call was
      // made.
      if (!material_library_seams.library_table || (n != 1 && n != 2)) return number(-99);
      return number(material_library_seams.library_table(n, file, start));
    }
    case 319: {
      if (!mac_get_short(args[0], &n)) return 0;
      // The flag makes repeated calls harmless to the saved cursor: a second switch-on would
      // otherwise save the wait cursor itself, and switching off would restore that.
      if (n && !g_cursor_set) {
        g_saved_cursor = plat::ui().set_cursor(plat::ui().wait_cursor());
        g_cursor_set = true;
      } else if (!n && g_cursor_set) {
        plat::ui().set_cursor(g_saved_cursor);
        g_cursor_set = false;
      }
      return number(0);
    }
    case 407:
    case 502: {
      ENT_HEADER* object = mac_ref_arg(args[0]);
      if (!object) return 0;
      std::string library, prototype;
      const int found = proto_info(object, &library, &prototype);
      // An object without the value is not an error: protoid gives 0 and protolib empty text. A
      // value of another form is a type error.
      if (found < 0) return code == 407 ? number(0) : mac_set_result(MAC_STRING, "");
      if (found == 0) {
        mac_set_error(MAC_ERR_TYPE, code == 407 ? "protoid" : "protolib");
        return 0;
      }
      if (code == 502) {
        // Text over MAC_STRING_MAX would make mac_set_result fail, so a long name is cut.
        library.resize(std::min<std::size_t>(library.size(), MAC_STRING_MAX));
        return mac_set_result(MAC_STRING, library.c_str());
      }
      double x = 0;
      std::int16_t error = 0;
      if (!text_parse_number_only(prototype.c_str(), &x, &error)) {
        mac_set_error(MAC_ERR_TYPE, "protoid");
        return 0;
      }
      return number(x);
    }
    default:
      mac_set_error(MAC_ERR_INTERNAL, nullptr);
      return 0;
  }
}

void mac_textfile_builtins_install() {
  // The list ends with -1. A code added here also needs a case in textfile_builtin, or it ends in
  // MAC_ERR_INTERNAL.
  static const std::int16_t kCodes[] = {301, 302, 303, 304, 305, 306, 307, 309, 310, 311,
                                        317, 318, 319, 407, 502, -1};
  mac_builtin_set_handler(&textfile_builtin, kCodes);
}
