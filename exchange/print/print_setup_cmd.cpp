// "prsetup": the settings of direct printing as a menu of options on the
// command line, each option's check mark showing the stored value.
#include <string>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "exchange/print/print_run.h"
#include "frame/commands/cmdreg.h"
#include "macro/cmdloop.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "platform/ui/print_device.h"
#include "render/views/view_rec.h"
#include "ui/prompts/number_ask.h"

namespace {

// The same two numbers are compared with the answer of req_ask_int, so they must agree with what
// it returns.
constexpr int kSetupDone = 3, kSetupCancelled = 2;
constexpr std::int32_t kSetupEnd = 32767, kSetupGroup = 32766;
// The ids from KW_SIMPLEX to KW_DUPLEX_SHORT and from KW_ACTIVE_VIEW to KW_VIEW4 must stay
// consecutive, since the check marks and the menu's answers are worked out by adding to and
// subtracting from them.
constexpr std::int32_t KW_STATE = 17903, KW_A3 = 17904, KW_A4 = 17905, KW_PORTRAIT = 17906, KW_LANDSCAPE = 17907,
                       KW_BLACK = 17908, KW_COLOUR = 17909, KW_VISIBLE = 17910, KW_ALL = 17911,
                       KW_ACTIVE_VIEW = 17912, KW_VIEW4 = 17916, KW_VECTOR = 17930, KW_RASTER = 17931,
                       KW_SIMPLEX = 17937, KW_DUPLEX_SHORT = 17939, KW_BACKGROUND = 17226;
// Holds the same ids as kSetupKeywords in the same order, without the group marks. An option added
// to one list belongs in the other too; this one also serves to clear the check marks when the
// command ends.
constexpr std::int32_t kSetupOptions[] = {KW_STATE, KW_A3,    KW_A4,    KW_PORTRAIT, KW_LANDSCAPE, 17937, 17938, 17939,
                                     KW_BLACK, KW_COLOUR, KW_VISIBLE, KW_ALL,   17912,        17913, 17914, 17915,
                                     17916,    KW_VECTOR, KW_RASTER, KW_BACKGROUND, kSetupEnd};
constexpr std::int32_t kSetupKeywords[] = {KW_STATE, kSetupGroup, KW_A3, KW_A4, kSetupGroup, KW_PORTRAIT, KW_LANDSCAPE, kSetupGroup,
                                      17937, 17938, 17939, kSetupGroup, KW_BLACK, KW_COLOUR, kSetupGroup, KW_VISIBLE, KW_ALL,
                                      kSetupGroup, 17912, 17913, 17914, 17915, 17916, kSetupGroup, KW_VECTOR, KW_RASTER,
                                      kSetupGroup, KW_BACKGROUND, kSetupEnd};

}  // namespace

// Each two-way group tests a value and its opposite, so exactly one of the pair is checked. A
// paper other than A3 therefore shows as A4.
void prsetup_show_checks(const PRINT_SETTINGS& s) {
  keyword_set_checked(KW_A3, s.paper_size == plat::PRINT_PAPER_A3);
  keyword_set_checked(KW_A4, s.paper_size != plat::PRINT_PAPER_A3);
  keyword_set_checked(KW_PORTRAIT, s.orientation == 1);
  keyword_set_checked(KW_LANDSCAPE, s.orientation != 1);
  for (int d = 1; d <= 3; ++d) keyword_set_checked(KW_SIMPLEX + d - 1, s.duplex == d);
  keyword_set_checked(KW_BLACK, s.black_white != 0);
  keyword_set_checked(KW_COLOUR, s.black_white == 0);
  keyword_set_checked(KW_VISIBLE, s.visible_only != 0);
  keyword_set_checked(KW_ALL, s.visible_only == 0);
  // View -1, the active one, falls on 17912 and view 3 on 17916.
  for (int v = -1; v <= 3; ++v) keyword_set_checked(KW_ACTIVE_VIEW + 1 + v, s.view_number == v);
  keyword_set_checked(KW_VECTOR, s.wire_as_bitmap == 0);
  keyword_set_checked(KW_RASTER, s.wire_as_bitmap != 0);
}

namespace {

void setup_say(const std::string& line) { msg_show(13001, line.c_str(), 1); }

// A field of a language text as a string of its own (the loaded texts share their buffers).
std::string setup_field(int id, int n) { return txt_res_field(id, n); }

// The settings one line each through the message service.
void setup_report_state(const PRINT_SETTINGS& s) {
  const std::string printer = plat::ui().default_printer_name();
  setup_say(printer.empty() ? setup_field(13714, 1) : setup_field(13714, 0) + printer);
  setup_say(setup_field(13712, s.paper_size == plat::PRINT_PAPER_A3 ? 0 : 1));
  setup_say(setup_field(13711, 0) + setup_field(13711, s.duplex));
  setup_say(setup_field(13713, s.orientation == 2 ? 1 : 0));
  setup_say(txt_load(s.black_white ? 13715 : 13716));
  setup_say(txt_load(s.visible_only ? 13717 : 13718));
  // With no fixed view the number of the view active now is reported, under a different text.
  // Views count from 0 inside and from 1 in the message.
  const int view = s.view_number < 0 ? views_state.view_current_index : s.view_number;
  setup_say(text_format_strings(txt_load(s.view_number < 0 ? 13719 : 13720), {std::to_string(view + 1)}));
  setup_say(setup_field(13971, s.wire_as_bitmap ? 1 : 0));
  std::string colour = text_format_strings(setup_field(13721, 2), {std::to_string(s.background_colour)});
  // Colours from 240 up also get a name, picked by their distance from 240: 245 takes field 5.
  if (s.background_colour > 239) colour += " (" + setup_field(4299, s.background_colour - 240) + ")";
  setup_say(colour);
}

int setup_background_check(double value) {
  const int v = static_cast<int>(value);
  // Accepts whole numbers 0..239, 245 and 246, the same values that print_settings_repair leaves
  // alone, so an accepted colour survives the next load. A fraction such as 12.5 fails the
  // comparison with its whole part.
  if (value == v && v >= 0 && v <= 255 && !(v >= 240 && v <= 244) && !(v >= 247)) return 1;
  msg_show(13001, setup_field(13721, 1).c_str(), 0);
  return 0;
}

}  // namespace

int cmd_prsetup() {
  PRINT_CONTEXT context;
  print_ctx = &context;
  // Takes no record as an argument, so print_ctx has to point at the local context before this
  // call and still do so at the storing call after the loop.
  print_settings_io_direct(0);
  PRINT_SETTINGS& s = context.settings;
  bool changed = false;
  int result = kSetupDone;
  for (;;) {
    prsetup_show_checks(s);
    mac_block_counter(1);
    req_reset();
    req_set_keyword_list(kSetupKeywords);
    req_set_option_list(kSetupOptions);
    req_set_prompt(txt_load(16705));
    req_set_flags(REQ_F_KEYWORD | REQ_F_LINE_EMPTY | REQ_F_SEMI_EMPTY | REQ_F_COMMA_EMPTY);
    const int r = req_run();
    // Both lists are taken back before the answer is looked at, so that no way out of the loop
    // leaves them set.
    req_set_option_list(nullptr);
    req_set_keyword_list(nullptr);
    mac_block_counter(0);
    // An empty answer ends the menu with the result still kSetupDone, which is what lets the
    // changes be stored.
    if (r == REQ_EMPTY) break;
    if (r == REQ_DONE) {
      result = kSetupCancelled;
      break;
    }
    if (r != REQ_KEYWORD) {
      result = r;
      break;
    }
    const std::int32_t k = inp_answer.chosen_id;
    bool set = true;
    switch (k) {
      case KW_STATE: setup_report_state(s); set = false; break;
      case KW_A3: s.paper_size = plat::PRINT_PAPER_A3; break;
      case KW_A4: s.paper_size = plat::PRINT_PAPER_A4; break;
      case KW_PORTRAIT: s.orientation = 1; break;
      case KW_LANDSCAPE: s.orientation = 2; break;
      case KW_BLACK: s.black_white = 1; break;
      case KW_COLOUR: s.black_white = 0; break;
      case KW_VISIBLE: s.visible_only = 1; break;
      case KW_ALL: s.visible_only = 0; break;
      case KW_VECTOR: s.wire_as_bitmap = 0; break;
      case KW_RASTER: s.wire_as_bitmap = 1; break;
      case KW_BACKGROUND: {
        int colour = s.background_colour;
        const std::string prompt = setup_field(13721, 0);
        const int a = req_ask_int(0, nullptr, nullptr, &colour, prompt.c_str(), &setup_background_check, 0, nullptr);
        if (a != kSetupDone) {
          // This break leaves just the switch; the test after it ends the loop.
          set = false;
          result = a == kSetupCancelled ? kSetupCancelled : a;
          break;
        }
        s.background_colour = static_cast<std::uint8_t>(colour);
        break;
      }
      default:
        // Turns an id back into a value: 17938 gives duplex 2, and 17912 gives view -1.
        if (k >= KW_SIMPLEX && k <= KW_DUPLEX_SHORT)
          s.duplex = static_cast<std::int16_t>(k - KW_SIMPLEX + 1);
        else if (k >= KW_ACTIVE_VIEW && k <= KW_VIEW4)
          s.view_number = k - KW_ACTIVE_VIEW - 1;
        else
          set = false;
        break;
    }
    // Giving up the colour question ends the whole command, and with a result other than
    // kSetupDone earlier changes are not stored either.
    if (k == KW_BACKGROUND && !set) break;
    // Choosing a value that is already set counts as a change as well; showing the state does not.
    changed = changed || set;
  }
  // Cancel leaves the stored settings as they were.
  if (changed && result == kSetupDone) print_settings_io_direct(1);
  // The context is local, so the shared pointer must not outlive this function.
  print_ctx = nullptr;
  keyword_set_checked_ids(0, kSetupOptions);
  // Cancelling counts as a normal end for the caller; other results pass through.
  return result == kSetupCancelled ? kSetupDone : result;
}
