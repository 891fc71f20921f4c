/*
 * Runs the two interactive export commands, one for 3D files and one for 2D output. Each asks for
 * a kind, then the options of that kind, then a file name, and hands the result to a writer slot.
 * Prompts and dialogues pass back a small result code, where 3 means go on and other values end
 * the command. Answers stay in export_command_state and the 3D options, so the next run offers
 * them again; the 2D switches are also copied to settings blocks, which are loaded before the
 * questions and again after the file dialog's option pages. The 2D command sets the old file aside
 * before it writes and brings it back on failure. export_commands_install has to run first, since
 * it connects both commands and the picture writer.
 */
#include "exchange/commands/export_commands.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/app/app_record.h"
#include "core/app/seams.h"
#include "core/files/fileio.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/settings/setblocks.h"
#include "core/text/pathname.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "exchange/draft2d/draft_output.h"
#include "exchange/draft2d/export2d_settings.h"
#include "exchange/draft2d/export_backup.h"
#include "exchange/export3d/exp3d_dispatch.h"
#include "exchange/export3d/export_walk.h"
#include "exchange/export3d/polydump.h"
#include "scene/import/dxf_groups.h"
#include "frame/commands/cmdreg.h"
#include "furniture/frame/core_handlers.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_slots.h"
#include "geom/model/scene_state.h"
#include "input/select/sel_req.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "render/displist/displist.h"
#include "render/pictures/view_export.h"
#include "render/views/view_frames.h"
#include "render/views/view_rec.h"
#include "platform/text/codepage.h"
#include "scene/blocks/selection.h"
#include "ui/files/filedlg.h"
#include "ui/prompts/fileprompt.h"
#include "ui/prompts/yesno.h"
#include "ui/select/sel_prompt.h"

// The single instance shared by the commands, the dialogues and the settings blocks. It keeps the
// last kinds, file names and switches between runs.
EXPORT_COMMAND_STATE export_command_state{};

namespace {

// The result that lets a command go on; both commands also return it when the export succeeds.
constexpr int kAccepted = 3;
constexpr std::uint32_t kKindFlags = REQ_F_KEYWORD | REQ_F_LINE_EMPTY | REQ_F_COMMA_EMPTY;  // 1120
constexpr std::uint32_t kNumberFlags = REQ_F_NUMBER | REQ_F_LINE_EMPTY | REQ_F_COMMA_EMPTY;  // 100
constexpr std::uint32_t kDialogueFlags = REQ_F_KEYWORD | REQ_F_COMMA_EMPTY;                  // 1056
constexpr std::uint32_t kBasicFlags = REQ_F_KEYWORD | REQ_F_SECOND;                        // 1040

// A switch keyword's number is also the text id of its yes/no question, because ask_yes_no passes
// it straight to txt_load.
constexpr std::int32_t KW_EXIT = 17002, KW_ALL = 17003, KW_CONTINUE = 17296, KW_TEXT = 17566, KW_BINARY = 17567,
                       KW_SELECT = 17568, KW_DECIMALS = 17569, KW_VERSION = 17570, KW_SWITCH1 = 17485,
                       KW_SWITCH2 = 17486, KW_HEIGHT = 17111, KW_WIDTH = 17364, KW_FLAG_B = 17225,
                       KW_COLLECT = 17365, KW_META_A = 17366, KW_META_B = 17367, KW_EXTENTS = 17369,
                       KW_NOTE = 17220;

// One row for each 3D format: the option id that picks it, the code given to slot_export_3d and
// the extension put on the file name.
struct Kind3d {
  std::int32_t option;
  int code;
  const char* ext;
};
// The row order matters. The file dialog's filter number is the row index plus 1,
// export3d_file_dialog_hook tests filters by number, and last_3d_kind stores the index. cmd_exp3d
// also spells out five rows and the limit 5, so a new row has to be added there too.
constexpr Kind3d kKinds3d[] = {
    {17266, EXP3D_DXF, ".dxf"}, {17565, EXP3D_STL, ".stl"}, {17268, EXP3D_VRML, ".wrl"},
    {17322, EXP3D_TEXT_STORAGE, ".stg"}, {17328, EXP3D_POLYGON_DUMP, ".txt"}};

// Selects the option questions that cmd_exp2d asks for a kind before it asks for the file name.
enum Dialogue { D_BASIC, D_DXF, D_PLOT, D_META, D_RASTER, D_JPEG, D_SCENE };
// The kind number goes to the writers and decides in is_raster which of the two 2D writer slots is
// used.
struct Kind2d {
  std::int32_t option;
  int kind;
  const char* ext;
  Dialogue dialogue;
};
// The row index is stored as last_2d_kind, and index plus 1 is the filter number in the file
// dialog, so reordering rows changes what both of them mean.
constexpr Kind2d kKinds2d[] = {
    {17216, 2, ".frg", D_BASIC}, {17266, 3, ".dxf", D_DXF},    {17207, 0, ".plt", D_PLOT},
    {17208, 1, ".pic", D_BASIC}, {17269, 6, ".wmf", D_META},   {17270, 7, ".bmp", D_RASTER},
    {17727, 305, ".jpg", D_JPEG}, {17728, 306, ".gif", D_RASTER}, {17281, 307, ".tga", D_RASTER},
    {17459, 308, ".j7", D_SCENE}};
// Has to equal the number of rows in kKinds2d: it sizes the option and extension arrays and bounds
// the loops that read the table.
constexpr int kKinds2dCount = 10;
constexpr int TXT_EXPORT_OPTIONS_BUTTON = 15578;

// A link leads the export to the file it names, as every writer goes: that
// file is set aside and written anew, the link stays. A name too long for the
// buffer stays as given.
void follow_link(char* path, std::size_t size) {
  const std::string native = file_native_name(path);
  struct stat st;
  // lstat examines the link itself where stat would examine its target. Plain files and names that
  // do not exist yet leave here with the path unchanged.
  if (lstat(native.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return;
  // With a null buffer realpath allocates the result, which has to be freed below. A link whose
  // target is missing gives null, and the path stays as it was.
  char* real = realpath(native.c_str(), nullptr);
  if (!real) return;
  // realpath answers in the native encoding, while path is held in code page 1251, so the name is
  // converted before it is copied back.
  const std::string named = plat::utf8_to_cp1251(real);
  std::free(real);
  // The strict comparison leaves room for the terminating zero: a 260-byte buffer takes names of
  // up to 259 characters.
  if (named.size() < size) std::memcpy(path, named.c_str(), named.size() + 1);
}

// Kinds 7 and 305 to 307 go to the picture writer. The rest, 308 included, go through
// slot_export_metafile.
bool is_raster(int kind) { return kind == 7 || (kind >= 305 && kind <= 307); }

// One prompt of keywords and options; the lists end with IDLIST_END.
int ask(const std::int32_t* keywords, const std::int32_t* options, const char* prompt, std::uint32_t flags,
        const char* default_text = "") {
  // The request is shared state, so it is reset before this prompt sets its own lists, text and
  // flags.
  req_reset();
  req_set_keyword_list(keywords);
  req_set_option_list(options);
  req_set_prompt(prompt);
  req_set_default_text(default_text);
  req_set_flags(flags);
  const int r = req_run();
  // The default text and both lists are cleared again so that a later prompt does not inherit
  // them.
  req_set_default_text("");
  req_set_option_list(nullptr);
  req_set_keyword_list(nullptr);
  return r;
}

// A number typed at the prompt (its current value offered): 3 with the value,
// 3 unchanged for an empty answer, else the request's result.
int ask_number_text(const char* prompt, double* value) {
  char shown[32];
  // The offered text has six significant digits, but an empty answer leaves *value itself
  // untouched: 1234567 is shown as 1.23457e+06 and Enter still keeps 1234567.
  std::snprintf(shown, sizeof shown, "%g", *value);
  const int r = ask(nullptr, nullptr, prompt, kNumberFlags, shown);
  if (r == REQ_EMPTY) return kAccepted;
  // Whole and fractional answers are read through different getters; both end up in the same
  // double.
  if (r == REQ_INTEGER) {
    *value = req_answer_short();
    return kAccepted;
  }
  if (r != REQ_REAL) return r;
  *value = req_answer_number();
  return kAccepted;
}

int ask_number(int prompt_id, double* value) { return ask_number_text(txt_load(prompt_id), value); }

// A whole number within the bounds, asked again until it fits (13001 with
// the given text, or with 5801 and the bounds); a break or another answer
// ends it.
int ask_bounded_text(const std::string& prompt, std::int32_t* value, int low, int high, const std::string& refusal) {
  for (;;) {
    // Taken afresh from *value on each round, so a refused number is not offered as the next
    // default.
    double v = *value;
    const int r = ask_number_text(prompt.c_str(), &v);
    if (r != kAccepted) return r;
    // Both bounds are allowed and fractions are not: with 2 to 5000, 2 passes while 2.5 and 5001
    // are refused. Enter hands back the current value, which is tested the same way, so a stored
    // value outside the bounds cannot slip through.
    if (v == std::trunc(v) && v >= low && v <= high) {
      *value = static_cast<std::int32_t>(v);
      return kAccepted;
    }
    const std::string said =
        refusal.empty() ? text_format_strings(txt_load(5801), {std::to_string(low), std::to_string(high)}) : refusal;
    msg_show(13001, said.c_str(), 0);
  }
}
// The loaded prompt turns into a std::string here, a copy that survives the texts loaded while the
// question repeats. The empty refusal selects the message that names the bounds.
int ask_bounded(int prompt_id, std::int32_t* value, int low, int high) {
  return ask_bounded_text(txt_load(prompt_id), value, low, high, "");
}

// Works on a copy reduced to 0 or 1 and writes it back only when the answer is accepted, so a
// break leaves the switch as it was.
int ask_yes_no(std::int32_t* value, std::int32_t keyword) {
  int v = *value ? 1 : 0;
  const int r = req_ask_yes_no(&v, txt_load(keyword), 0, 0, 0, nullptr, 0);
  if (r == kAccepted) *value = v;
  return r;
}

// An answer that ends a dialogue: 10 counts as 3, 0, 2 and 3 stay, others 2.
int dialogue_end(int r) { return r == 10 ? kAccepted : (r == 0 || r == 2 || r == 3) ? r : 2; }

int decimals_prompt(int prompt_id) {
  double d = export_decimals();
  const int r = ask_number(prompt_id, &d);
  // An answer out of range is fitted, not asked again: 20 becomes 16, -1 becomes 0, and 2.6 is
  // rounded to 3.
  if (r == kAccepted) exp3d_option_set(EXP_DECIMALS, static_cast<std::int32_t>(std::lround(std::fmin(std::fmax(d, 0), 16))));
  return r;
}

void dxf_status_line(int is_3d) {
  std::string s = txt_load(5065);
  if (is_3d) s += txt_load(exp3d_option(EXP_DXF_ALL) ? 5066 : 5067);
  // One text at a time: the loaded texts share their buffers.
  s += txt_load(exp3d_option(EXP_DXF_BINARY) ? 5068 : 5069);
  s += txt_load(5070);
  s += std::to_string(export_decimals()) + "; ";
  s += txt_load(5071);
  s += std::to_string(exp3d_option(EXP_DXF_RELEASE));
  // At most 79 characters are shown. When the texts are longer, the release number at the end is
  // the first thing to go.
  if (s.size() > 79) s.resize(79);
  msg_show(13001, s.c_str(), 1);
}

// Gives the field behind a yes/no keyword, or null when the keyword is not such a switch, which
// callers use to tell the two apart. The run 17460 to 17464 maps to switches[0] to switches[4], so
// 17462 is switches[2].
std::int32_t* switch_of(std::int32_t keyword) {
  EXPORT_COMMAND_STATE& s = export_command_state;
  switch (keyword) {
    case KW_SWITCH1: return &s.dxf3d_switch[0];
    case KW_SWITCH2: return &s.dxf3d_switch[1];
    case KW_FLAG_B: return &s.flag_b;
    case KW_COLLECT: return &s.collect;
    case KW_EXTENTS: return &s.use_extents;
    case KW_NOTE: return &s.projection_note;
    case KW_META_A: return &s.metafile_switch[0];
    case KW_META_B: return &s.metafile_switch[1];
    default:
      if (keyword >= 17460 && keyword <= 17464) return &s.switches[keyword - 17460];
      return nullptr;
  }
}

// The check marks of a dialogue's options show the switches' values.
void show_checks(const std::int32_t* options) {
  for (const std::int32_t* o = options; *o != IDLIST_END; ++o) {
    // An id can stand negated in an option list, as in kPlot; the check mark belongs to the
    // positive id.
    const std::int32_t k = *o < 0 ? -*o : *o;
    // Stays -1 for keywords without a state, such as KW_EXIT or KW_DECIMALS, and their marks are
    // then left alone.
    int on = -1;
    switch (k) {
      // Text and binary are two marks for one option, as are all and select, so exactly one of
      // each pair is on.
      case KW_TEXT: on = !exp3d_option(EXP_DXF_BINARY); break;
      case KW_BINARY: on = exp3d_option(EXP_DXF_BINARY) != 0; break;
      case KW_ALL: on = exp3d_option(EXP_DXF_ALL) != 0; break;
      case KW_SELECT: on = !exp3d_option(EXP_DXF_ALL); break;
      default:
        if (const std::int32_t* sw = switch_of(k)) on = *sw != 0;
        break;
    }
    if (on >= 0) keyword_set_checked(k, on);
  }
}

// The yes/no options of a dialogue until one ends it.
int yes_no_dialogue(const std::int32_t* options, const char* prompt, std::uint32_t flags, int (*other)(std::int32_t)) {
  for (;;) {
    // Repeated on every round because the previous answer may have changed a switch.
    show_checks(options);
    const int r = ask(options, options, prompt, flags);
    // The callback receives 0 for an empty answer and its result is returned as it is. Without a
    // callback an empty answer accepts the settings.
    if (r == REQ_EMPTY) return other ? other(0) : kAccepted;
    if (r == REQ_DONE) return kAccepted;
    if (r != REQ_KEYWORD) return dialogue_end(r);
    const std::int32_t k = inp_answer.chosen_id;
    if (k == KW_EXIT || k == KW_CONTINUE) return kAccepted;
    if (other) {
      const int o = other(k);
      // -1 from the callback means the keyword is not its own, and it falls through to the
      // switches. An accepted result asks the list again, and other results end the dialogue.
      if (o != -1) {
        if (o != kAccepted) return dialogue_end(o);
        continue;
      }
    }
    std::int32_t* sw = switch_of(k);
    // A keyword with neither a handler nor a switch simply brings the question back.
    if (!sw) continue;
    const int a = ask_yes_no(sw, k);
    if (a != kAccepted) return dialogue_end(a);
  }
}

std::string kind_prompt(std::int32_t option) {
  const std::string kind = txt_load(static_cast<int>(option));  // the loaded texts share their buffers
  return text_format_strings(txt_load(16359), {kind});
}

// The file that would replace the current scene's own: refused.
bool is_own_scene_file(const char* path) {
  // While the scene has no file name of its own there is nothing to protect, and the answer is
  // false.
  return app_record && app_record->scene_file[0] && text_cmp_nocase(path, app_record->scene_file) == 0;
}

// The 2D switches kept as settings blocks with the program's settings: each
// block's 32-bit values and the command's fields they hold.
struct Switches2d {
  // Ties one settings block to count consecutive 32-bit values starting at field.
  std::int16_t id;
  std::int32_t* field;
  int count;
};
// Storing and loading both walk this one table, so a row added here takes part in both. The
// pointers lead into s and are good only while s lives. The metafile rows are crossed on purpose
// of the indices used later: the frame is metafile_switch[1] and the placeable header
// metafile_switch[0].
std::vector<Switches2d> switch_blocks(EXPORT_COMMAND_STATE& s) {
  return {{EXP2D_MONOCHROME, &s.flag_b, 1},          {EXP2D_EXACT, &s.collect, 1},
          {EXP2D_FULL_EXTENTS, &s.use_extents, 1},   {EXP2D_MATCHING, s.switches, 5},
          {EXP2D_METAFILE_WIDTH, &s.metafile_size[0], 1}, {EXP2D_METAFILE_HEIGHT, &s.metafile_size[1], 1},
          {EXP2D_METAFILE_FRAME, &s.metafile_switch[1], 1}, {EXP2D_METAFILE_PLACEABLE, &s.metafile_switch[0], 1},
          {EXP2D_LABEL, &s.projection_note, 1}};
}

}  // namespace

void export2d_switches_store() {
  // A block without a variable is skipped. The values are copied bytewise in steps of 4, so the
  // block needs no alignment; the five matching switches take bytes 0 to 19.
  for (const Switches2d& b : switch_blocks(export_command_state))
    if (auto* bytes = static_cast<unsigned char*>(settings_block_variable(b.id)))
      for (int i = 0; i < b.count; ++i) std::memcpy(bytes + 4 * i, &b.field[i], 4);
}

// A missing block leaves its fields as they are. The metafile sides are clamped once everything is
// read: 5 becomes 10 and 40000 becomes 32766, the same bounds that size_option asks for.
void export2d_switches_load() {
  for (const Switches2d& b : switch_blocks(export_command_state))
    if (const auto* bytes = static_cast<const unsigned char*>(settings_block_variable(b.id)))
      for (int i = 0; i < b.count; ++i) std::memcpy(&b.field[i], bytes + 4 * i, 4);
  // A stored metafile size outside its bounds takes the smallest.
  for (std::int32_t& side : export_command_state.metafile_size) side = std::clamp(side, 10, 32766);
}

// Returns 1 for releases 10 to 12. For others it shows the refusal itself, so a caller only has to
// ask again.
int export_dxf_version_check(int version) {
  if (version >= 10 && version <= 12) return 1;
  msg_show(12619, nullptr, 0);
  return 0;
}

// Opens page 46 for 3D or 37 for 2D. Without an options dialog the result is 0, the same as when
// the page is not accepted.
int export_opts_page(int is_3d) {
  if (!app_seams.options_dialog_run) return 0;
  return app_seams.options_dialog_run(is_3d ? 46 : 37) ? kAccepted : 0;
}

void export3d_file_dialog_hook(int filter) {
  // Filters count from 1 in the order of kKinds3d, so 1 is DXF, 2 is STL and 5 is the polygon
  // dump. Filters 3 and 4 have no page, and nothing opens for them.
  const int page = filter == 1 ? 46 : filter == 2 ? 47 : filter == 5 ? 50 : 0;
  if (page && app_seams.options_dialog_run) app_seams.options_dialog_run(page);
}

int export_opts_dxf(int is_3d) {
  static const std::int32_t k3d[] = {KW_EXIT, KW_TEXT, KW_BINARY, KW_ALL, KW_SELECT, KW_DECIMALS, KW_VERSION,
                                     KW_SWITCH1, KW_SWITCH2, IDLIST_END};
  static const std::int32_t k2d[] = {KW_EXIT, KW_EXTENTS, KW_FLAG_B, KW_NOTE, KW_COLLECT, 17460, 17461, 17462,
                                     17463, 17464, KW_TEXT, KW_BINARY, KW_DECIMALS, KW_VERSION, IDLIST_END};
  const std::int32_t* options = is_3d ? k3d : k2d;
  for (;;) {
    // The status line and the marks are refreshed before each question so that they show the
    // change just made.
    dxf_status_line(is_3d);
    show_checks(options);
    const int r = ask(options, options, txt_load(15756), kDialogueFlags);
    // An empty answer moves to the option page, and the page's result ends this dialogue: if it is
    // not accepted, the export stops as well.
    if (r == REQ_EMPTY) return export_opts_page(is_3d);
    if (r == REQ_DONE) return kAccepted;
    if (r != REQ_KEYWORD) return dialogue_end(r);
    const std::int32_t k = inp_answer.chosen_id;
    int a = kAccepted;
    switch (k) {
      case KW_EXIT: return kAccepted;
      case KW_ALL: exp3d_option_set(EXP_DXF_ALL, 1); break;
      case KW_SELECT: exp3d_option_set(EXP_DXF_ALL, 0); break;
      case KW_TEXT: exp3d_option_set(EXP_DXF_BINARY, 0); break;
      case KW_BINARY: exp3d_option_set(EXP_DXF_BINARY, 1); break;
      case KW_DECIMALS: a = decimals_prompt(15757); break;
      case KW_VERSION:
        // The breaks inside leave only this inner loop; a then carries the result to the common
        // test below. A fraction such as 11.5 fails the first half of the condition and is asked
        // again, while 13 also gets the message of export_dxf_version_check.
        for (;;) {
          double v = exp3d_option(EXP_DXF_RELEASE);
          a = ask_number(15758, &v);
          if (a != kAccepted) break;
          if (v == std::trunc(v) && export_dxf_version_check(static_cast<int>(v))) {
            exp3d_option_set(EXP_DXF_RELEASE, static_cast<std::int32_t>(v));
            break;
          }
        }
        break;
      default:
        if (std::int32_t* sw = switch_of(k)) a = ask_yes_no(sw, k);
        break;
    }
    if (a != kAccepted) return dialogue_end(a);
  }
}

int export_opts_basic(const char* kind_text) {
  static const std::int32_t kOptions[] = {KW_CONTINUE, KW_EXTENTS, KW_FLAG_B, KW_COLLECT, IDLIST_END};
  // With no callback an empty answer accepts the switches as they stand.
  return yes_no_dialogue(kOptions, kind_text, kBasicFlags, nullptr);
}

namespace {
// Tells size_option which pair of sizes to ask for, since it receives only the keyword.
// export_opts_size has to set it before its loop.
int g_size_metafile = 0;
int size_option(std::int32_t k) {
  EXPORT_COMMAND_STATE& s = export_command_state;
  const int low = g_size_metafile ? 10 : 1, high = g_size_metafile ? 32766 : 800;
  // -1 tells the caller that the keyword is not a size and should be tried as a switch.
  if (k != KW_WIDTH && k != KW_HEIGHT) return -1;
  const int i = k == KW_WIDTH ? 0 : 1;
  // Plot sizes are floats, and the cast drops the fraction: 210.5 is offered as 210, and Enter
  // then stores 210.
  std::int32_t v = g_size_metafile ? s.metafile_size[i] : static_cast<std::int32_t>(s.plot_size[i]);
  const int r = ask_bounded(k == KW_WIDTH ? 15867 : 15864, &v, low, high);
  if (r != kAccepted) return r;
  if (g_size_metafile)
    s.metafile_size[i] = v;
  else
    s.plot_size[i] = static_cast<float>(v);
  return kAccepted;
}
}  // namespace

int export_opts_size(const char* kind_text, int is_metafile) {
  static const std::int32_t kKeywords[] = {KW_CONTINUE, KW_HEIGHT, KW_WIDTH, KW_FLAG_B, KW_COLLECT,
                                           KW_META_A,   KW_META_B, KW_EXTENTS, IDLIST_END};
  // Holds the same ids in the same order as kKeywords, with the two metafile ones negated. An id
  // added to one list has to be added to the other.
  static const std::int32_t kPlot[] = {KW_CONTINUE, KW_HEIGHT, KW_WIDTH, KW_FLAG_B, KW_COLLECT,
                                       -KW_META_A,  -KW_META_B, KW_EXTENTS, IDLIST_END};
  g_size_metafile = is_metafile;
  if (is_metafile) {
    // This question comes once, before the list; a break here ends the dialogue before a size is
    // asked.
    const int a = ask_yes_no(&export_command_state.metafile_switch[0], KW_META_A);
    if (a != kAccepted) return dialogue_end(a);
  }
  for (;;) {
    show_checks(kKeywords);
    const int r = ask(kKeywords, is_metafile ? kKeywords : kPlot, kind_text, kBasicFlags);
    if (r == REQ_EMPTY || r == REQ_DONE) return kAccepted;
    if (r != REQ_KEYWORD) return dialogue_end(r);
    const std::int32_t k = inp_answer.chosen_id;
    if (k == KW_CONTINUE) return kAccepted;
    int a = size_option(k);
    // Not a size, so the switches are tried. A keyword that is neither counts as accepted and the
    // list is asked again.
    if (a == -1) {
      std::int32_t* sw = switch_of(k);
      a = sw ? ask_yes_no(sw, k) : kAccepted;
    }
    if (a != kAccepted) return dialogue_end(a);
  }
}

namespace {
// Handles one keyword of the raster dialogue. It returns -1 for those it does not know, which
// export_opts_raster then tries as switches.
int raster_option(std::int32_t k) {
  EXPORT_COMMAND_STATE& s = export_command_state;
  switch (k) {
    // The same number as KW_FLAG_B, a yes/no switch in other dialogues. Here it is caught first
    // and means mode 0, from which cmd_exp2d later sets flag_b.
    case 17225: s.raster_mode = 0; return kAccepted;
    case 17231: s.raster_mode = 1; return kAccepted;
    case 17726: s.raster_mode = 2; return kAccepted;
    case 17227: s.raster_mode = 3; return kAccepted;
    case 17102: {
      // Width first, then height. A break at the height leaves the new width in the state, and
      // export_opts_raster undoes it from its copy.
      const int r = ask_bounded(15868, &s.raster_size[0], 2, 5000);
      return r == kAccepted ? ask_bounded(15869, &s.raster_size[1], 2, 5000) : r;
    }
    case 17223: return ask_bounded(16366, &s.jpeg_quality, 0, 100);
    case 17224: return ask_bounded(16366, &s.raster_percent, 0, 100);
    case 17228: return ask_bounded(15763, &s.raster_view, 0, 4);
    case 17608: return ask_bounded(16367, &s.filter, 0, 32767);
    case 17933: {
      const std::string prompt = txt_res_field(13980, 0);  // the loaded texts share their buffers
      return ask_bounded_text(prompt, &s.hem_width, -50, 50, txt_res_field(13980, 1));
    }
    case 17226:
    case 17934: {
      // The picker works on a copy, so the background or pen changes only when a colour is
      // accepted.
      int colour = k == 17226 ? s.background : s.pen;
      if (!app_seams.req_colour) return kAccepted;  // no colour picker: the value stays
      const int r = app_seams.req_colour(k == 17226 ? 5010 : 15763, 0, &colour);
      if (r != kAccepted) return r;
      (k == 17226 ? s.background : s.pen) = colour;
      return kAccepted;
    }
    default: return -1;
  }
}
}  // namespace

int export_opts_raster(int is_jpeg) {
  static const std::int32_t kKeywords[] = {KW_CONTINUE, 17225, 17231, 17726, 17227, 17228, 17102, 17226, KW_EXTENTS,
                                           17608, 17223, 17224, 17933, 17934, IDLIST_END};
  static const std::int32_t kNoJpeg[] = {KW_CONTINUE, 17225, 17231, 17726, 17227, 17228, 17102, 17226, KW_EXTENTS,
                                         17608, -17223, 17224, 17933, 17934, IDLIST_END};
  // A copy of the whole state, because the options below write into it directly while the dialogue
  // may still be cancelled.
  const EXPORT_COMMAND_STATE kept = export_command_state;
  const std::string prompt = std::string(txt_load(5010)) + ":?";
  for (;;) {
    // REQ_F_NUMBER is added so that a plain number can be typed in place of a keyword.
    const int r = ask(kKeywords, is_jpeg ? kKeywords : kNoJpeg, prompt.c_str(), kBasicFlags | REQ_F_NUMBER);
    // -1 keeps the dialogue running; another value is its result.
    int end = -1;
    if (r == REQ_EMPTY) {
      end = app_seams.options_dialog_run && app_seams.options_dialog_run(41) ? kAccepted : 0;
    } else if (r == REQ_INTEGER || r == REQ_REAL) {
      // A typed number is the background colour (below 240 it is set), then the size.
      const double v = r == REQ_INTEGER ? req_answer_short() : req_answer_number();
      export_command_state.background = static_cast<std::int32_t>(std::fmin(std::fmax(std::round(v), 0), 255));
      // For example 100 stays 100, while 250, or 300 after the limit of 255, becomes 242.
      // exp2d_picture_writer takes values from 240 up as the view's own frame colour.
      if (export_command_state.background >= 240) export_command_state.background = 242;
      // A typed background goes on to the size questions, and accepting both ends the whole
      // dialogue.
      end = raster_option(17102);
      if (end != kAccepted) end = dialogue_end(end);
    } else if (r == REQ_DONE) {
      end = kAccepted;
    } else if (r != REQ_KEYWORD) {
      end = dialogue_end(r);
    } else if (inp_answer.chosen_id == KW_CONTINUE) {
      end = kAccepted;
    } else {
      const std::int32_t k = inp_answer.chosen_id;
      int a = raster_option(k);
      if (a == -1) a = switch_of(k) ? ask_yes_no(switch_of(k), k) : kAccepted;
      if (a != kAccepted) end = dialogue_end(a);
    }
    if (end == -1) continue;
    if (end != kAccepted) export_command_state = kept;  // other results keep the old settings
    return end;
  }
}

int export_opts_scene() {
  static const std::int32_t kOptions[] = {KW_EXIT, KW_EXTENTS, KW_FLAG_B, 17460, 17461, 17462, 17463, 17464,
                                          IDLIST_END};
  const std::string prompt = kind_prompt(17459);
  return yes_no_dialogue(kOptions, prompt.c_str(), kDialogueFlags,
                         [](std::int32_t k) -> int {
                           // 0 stands for the empty answer, which opens page 44 and ends the
                           // dialogue with its result. Keywords get -1 and are left to the
                           // switches.
                           if (k != 0) return -1;
                           return app_seams.options_dialog_run && app_seams.options_dialog_run(44) ? kAccepted : 0;
                         });
}

ENT_HEADER* export_polygon_root_filter(ENT_HEADER* object) {
  // Climbs from the given object to its outermost owner, so that a part stands for the whole. The
  // owner's class indexes the pick table; an unticked class gives null.
  if (!object) return nullptr;
  ENT_HEADER* root = object;
  while (root->owner) root = root->owner;
  const int cls = obj_type_attr_class(root);
  return polydump_options.pick[cls] ? root : nullptr;
}

int cmd_exp3d() {
  EXPORT_COMMAND_STATE& s = export_command_state;
  static const std::int32_t kOptions[] = {kKinds3d[0].option, kKinds3d[1].option, kKinds3d[2].option,
                                          kKinds3d[3].option, kKinds3d[4].option, IDLIST_END};
  int r = ask(kOptions, kOptions, txt_load(15541), kKindFlags);
  // An empty answer keeps this last kind and skips its option questions.
  int index = s.last_3d_kind;
  if (r == REQ_KEYWORD) {
    for (int i = 0; i < 5; ++i)
      if (kKinds3d[i].option == inp_answer.chosen_id) index = i;
    if (kKinds3d[index].code == EXP3D_STL) {
      const int d = decimals_prompt(15755);
      if (d != kAccepted) return d;
    } else if (kKinds3d[index].code == EXP3D_DXF) {
      const int d = export_opts_dxf(1);
      if (d != kAccepted) return d;
    }
  } else if (r != REQ_EMPTY) {
    return r;
  }
  const char* exts[] = {kKinds3d[0].ext, kKinds3d[1].ext, kKinds3d[2].ext, kKinds3d[3].ext, kKinds3d[4].ext, nullptr};
  char path[260];
  // The memcpy below copies the whole array, so both buffers have to be of one size.
  static_assert(sizeof path == sizeof s.last_3d_file);
  std::memcpy(path, s.last_3d_file, sizeof path);
  // The last file is proposed with the extension of the new kind, so room.dxf becomes room.stl
  // after a switch to STL. An empty name stays empty.
  if (path[0]) path_replace_ext(path, sizeof path, kKinds3d[index].ext);
  int filter = index + 1;
  // The title and the filter are two texts: each its own copy.
  const std::string title = txt_load(15576), filters = txt_load(5063);
  file_dialog_options_set([](int shown, void*) { export3d_file_dialog_hook(shown); },
                          txt_load(TXT_EXPORT_OPTIONS_BUTTON), nullptr);
  r = inp_resolve_file_path(path, title.c_str(), exts, filters.c_str(), &filter, 1);
  // Taken off before the result is even looked at, so that later file dialogs do not show the
  // export button.
  file_dialog_options_set(nullptr, nullptr, nullptr);
  if (r != kAccepted) return r;
  // The filter may have been changed in the dialog, and the kind follows it. A filter outside the
  // five rows keeps the kind chosen before.
  if (filter >= 1 && filter <= 5) index = filter - 1;
  path_default_ext(path, sizeof path, kKinds3d[index].ext);
  // Tested before the kind and file are remembered, so a refused target does not become the next
  // proposal.
  if (file_write_target_refused(path)) {
    inp_overwrite_pending[0] = '\0';
    return 0;
  }
  // Remembered before objects are picked, so a cancelled pick still leaves this kind and name as
  // the next proposal.
  s.last_3d_kind = index;
  std::snprintf(s.last_3d_file, sizeof s.last_3d_file, "%s", path);

  const int code = kKinds3d[index].code;
  // Stays accepted for kinds that need no picking and when the kind's option exports all objects.
  int picked = kAccepted;
  if (code == EXP3D_DXF && !exp3d_option(EXP_DXF_ALL)) {
    picked = sel_pick_objects_prompt(txt_load(15698));
  } else if (code == EXP3D_STL && !exp3d_option(EXP_STL_ALL)) {
    picked = sel_pick_objects_prompt(txt_load(15697));
  } else if (code == EXP3D_POLYGON_DUMP && !polydump_options.all_objects) {
    const SelRootFinderFn kept = sel_req.root_finder;
    // The filter is lent to this one prompt and the former finder is put back whatever the answer,
    // or later selections would still pick by the polygon dump's classes.
    sel_req.root_finder = export_polygon_root_filter;
    picked = sel_pick_objects_prompt(txt_load(15850));
    sel_req.root_finder = kept;
  }
  if (picked != kAccepted) return picked;
  // Only the text storage kind is given the scene's object list; the other kinds get null.
  const int ok = slot_export_3d(code, path, code == EXP3D_TEXT_STORAGE ? &scene_state.scene_objects : nullptr);
  if (!ok) {
    msg_show(15878, nullptr, 0);
    return 0;
  }
  msg_show(12560, path, 2);
  return kAccepted;
}

namespace {

// The raster kinds of exp2d: the view drawn by the renderer of the mode into a
// picture of the asked size, written in the kind's format. A renderer or a
// write that fails says so itself.
int exp2d_picture_writer(int width, int height, int kind, int, int view, int mode, int quality, int background,
                         int fit, int pen, int, const char* path) {
  // The number indexes view_array below, so a view out of range counts as a failed export.
  if (view < 0 || view >= VIEW_COUNT) return 0;
  const int back = background >= 0 && background < 240 ? background : view_frame_color(view);
  // The hem width is read from the shared state because the slot's parameters do not carry it.
  return view_picture_export(kind, mode, &views_state.view_array[view], view, width, height, back, fit, quality, 0,
                             export_command_state.hem_width, pen, path);
}

}  // namespace

int cmd_exp2d() {
  EXPORT_COMMAND_STATE& s = export_command_state;
  // The stored index is used on kKinds2d without further tests, so it is checked here.
  if (s.last_2d_kind < 0 || s.last_2d_kind >= kKinds2dCount) return 0;
  // The questions have to start from the values in the settings blocks, which the option pages may
  // have changed since the last run.
  export2d_switches_load();
  std::int32_t options[kKinds2dCount + 1];
  for (int i = 0; i < kKinds2dCount; ++i) options[i] = kKinds2d[i].option;
  options[kKinds2dCount] = IDLIST_END;
  int r = ask(options, options, txt_load(15541), kKindFlags);
  int index = s.last_2d_kind;
  char path[260];
  if (r == REQ_KEYWORD) {
    for (int i = 0; i < kKinds2dCount; ++i)
      if (kKinds2d[i].option == inp_answer.chosen_id) index = i;
    const Kind2d& k = kKinds2d[index];
    const std::string prompt = kind_prompt(k.option);
    int d = kAccepted;
    switch (k.dialogue) {
      case D_BASIC: d = export_opts_basic(prompt.c_str()); break;
      case D_DXF: d = export_opts_dxf(0); break;
      case D_PLOT: d = export_opts_size(prompt.c_str(), 0); break;
      case D_META: d = export_opts_size(prompt.c_str(), 1); break;
      case D_RASTER: d = export_opts_raster(0); break;
      case D_JPEG: d = export_opts_raster(1); break;
      case D_SCENE: d = export_opts_scene(); break;
    }
    if (d != kAccepted) return d;
    // Done only after the dialogue was accepted, so a cancelled one leaves the blocks as they
    // were.
    export2d_switches_store();
    static_assert(sizeof path == sizeof s.last_2d_file);
    std::memcpy(path, s.last_2d_file, sizeof path);
    if (path[0]) path_replace_ext(path, sizeof path, k.ext);
    const char* exts[] = {k.ext, nullptr};
    int filter = 1;
    r = inp_resolve_file_path(path, txt_load(15576), exts, nullptr, &filter, 1);
    if (r != kAccepted) return r;
  } else if (r == REQ_EMPTY) {
    // The last kind proposed; a scene with a path names the file after it in the last folder.
    static_assert(sizeof path == sizeof s.last_2d_file);
    std::memcpy(path, s.last_2d_file, sizeof path);
    if (app_record && app_record->scene_file[0]) {
      const char* name = app_record->scene_file;
      // Leaves name just behind the last separator of either style. With the scene /plans/flat.abc
      // and the last file /out/a.dxf, the proposal is /out/flat.abc, and the extension of the kind
      // then replaces .abc.
      for (const char* p = name; *p; ++p)
        if (*p == '/' || *p == '\\') name = p + 1;
      std::string folder = s.last_2d_file;
      const std::size_t cut = folder.find_last_of("/\\");
      // The cut keeps the separator. A last file without a folder gives an empty one, and the bare
      // name is proposed.
      folder = cut == std::string::npos ? std::string() : folder.substr(0, cut + 1);
      std::snprintf(path, sizeof path, "%s%s", folder.c_str(), name);
    }
    path_replace_ext(path, sizeof path, kKinds2d[index].ext);
    const char* exts[kKinds2dCount + 1];
    for (int i = 0; i < kKinds2dCount; ++i) exts[i] = kKinds2d[i].ext;
    exts[kKinds2dCount] = nullptr;
    int filter = index + 1;
    // The dialog's options button opens the pages of the kind it shows.
    file_dialog_options_set(
        [](int shown, void*) {
          if (shown >= 1 && shown <= kKinds2dCount)
            export2d_options_button(kKinds2d[shown - 1].kind, views_state.view_current_index);
        },
        txt_load(TXT_EXPORT_OPTIONS_BUTTON), nullptr);
    const std::string title = txt_load(15576), filters = txt_load(5064);
    r = inp_file_name_prompt_simple(&filter, path, title.c_str(), exts, 1, 0, filters.c_str());
    file_dialog_options_set(nullptr, nullptr, nullptr);
    export2d_switches_load();  // as the option pages left them
    if (r != kAccepted) return kAccepted;  // cancelled: nothing written
    if (filter >= 1 && filter <= kKinds2dCount) index = filter - 1;
  } else {
    return r;
  }
  const Kind2d& k = kKinds2d[index];
  path_default_ext(path, sizeof path, k.ext);
  // Only kind 308 writes a scene file, so only it is compared with the current scene's own.
  if (k.kind == 308 && is_own_scene_file(path)) {
    msg_show(4170, path, 0);
    inp_overwrite_pending[0] = '\0';  // nothing was moved aside: the scene file stays as it is
    return 0;
  }
  // Kept before the writing starts, so a failed export still proposes the same kind and file next
  // time.
  s.last_2d_kind = index;
  std::snprintf(s.last_2d_file, sizeof s.last_2d_file, "%s", path);

  // The window: the view's drawn extents widened by half a per cent a side, or its world window.
  const int view = views_state.view_current_index;
  const VIEW_REC* v = views_state.view_current;
  double lo[2] = {v->proj.window.wx0, v->proj.window.wy0}, hi[2] = {v->proj.window.wx1, v->proj.window.wy1};
  // An empty drawn box has no extents to use, and the view's world window stays in force.
  if (s.use_extents && v->box_2d[0] != VIEW_BOX2D_EMPTY) {
    // A box from 0 to 200 is 200 wide and gets a margin of 1 on each side, so the window runs from
    // -1 to 201.
    const double w = v->box_2d[2] - v->box_2d[0], h = v->box_2d[3] - v->box_2d[1];
    lo[0] = v->box_2d[0] - w * 0.005, lo[1] = v->box_2d[1] - h * 0.005;
    hi[0] = v->box_2d[2] + w * 0.005, hi[1] = v->box_2d[3] + h * 0.005;
  }
  int ok = 0;
  std::int32_t count = 0;
  // The file being replaced goes aside first and comes back when the new one fails.
  if (file_write_target_refused(path)) {
    inp_overwrite_pending[0] = '\0';
    return 0;
  }
  // Has to come before the backup: otherwise the link would be set aside in place of the file it
  // names.
  follow_link(path, sizeof path);
  if (!export_backup_output(path)) return 0;
  if (is_raster(k.kind)) {
    // For pictures the flag follows the mode and is not asked separately.
    s.flag_b = s.raster_mode == 0;
    ok = slot_export_picture(s.raster_size[0], s.raster_size[1], k.kind, 0, view, s.raster_mode, s.jpeg_quality,
                             s.background, s.use_extents, s.pen, s.raster_percent, path);
  } else {
    const double origin[2] = {0, 0};
    double size[2] = {s.plot_size[0], s.plot_size[1]};
    if (k.kind == 6) size[0] = s.metafile_size[0], size[1] = s.metafile_size[1];
    int collect = s.collect;
    // A copy of the list's head, so that the user's selection can be put back after kind 308 has
    // borrowed the global list.
    ENT_LIST kept_selection = scene_state.scene_selection;
    if (k.kind == 308) {
      // Starts from an empty list, so that the clean-up below destroys collected objects and not
      // the ones the user had selected.
      lst_init(&scene_state.scene_selection);
      // Only the local copy is forced on; the user's own setting in s.collect is unchanged.
      collect = 1;
    } else if (k.kind != 3 && collect) {
      // Collecting turns on the colour and width matching for this run. The blocks are not written
      // after this point, so they keep the stored choice.
      s.switches[1] = s.switches[2] = 1;
    }
    // The command's switches are the 2D output's: matching, joining, the label, the metafile's header
    // and frame; the exact pass takes whole curves, and the curves of paths when it makes paths.
    draft_options.same_owner = s.switches[0], draft_options.same_colour = s.switches[1];
    draft_options.same_width = s.switches[2], draft_options.join = s.switches[3];
    draft_options.label = s.projection_note;
    draft_options.placeable = s.metafile_switch[0], draft_options.frame = s.metafile_switch[1];
    displist_state.recover_curves = collect ? 1 : 0;
    // Curves of paths are recovered only when collecting and joining are both on.
    displist_state.recover_path_curves = collect && s.switches[3] ? 1 : 0;
    ok = slot_export_metafile(k.kind, path, view, lo, hi, origin, size, s.flag_b, collect, &count);
    if (k.kind == 308) {
      if (ok) {
        std::int32_t saved = 0;
        // The second step of kind 308 saves the scene, and its result replaces ok, so a failed
        // save also brings the old file back.
        ok = slot_save_scene(path, 1, &saved, nullptr, nullptr, nullptr);
      }
      // The collected objects lie in the selection list alone.
      for (ENT_HEADER* e = scene_state.scene_selection.first; e;) {
        // The next link is read first, because the object is taken off the list and destroyed
        // before the loop moves on. links[1] is the chain of slot 1, the same slot that
        // lst_remove_in_slot is given.
        ENT_HEADER* next = e->links[1].next;
        lst_remove_in_slot(1, &scene_state.scene_selection, e);
        obj_destroy(e, nullptr);
        e = next;
      }
      // Reached on failure too, so the user's selection returns in either case.
      scene_state.scene_selection = kept_selection;
    }
  }
  if (!ok) {
    // Brings back the file that export_backup_output set aside, so a failed export does not cost
    // the user the earlier one.
    export_restore_output(path);
    return 0;
  }
  // The set-aside file is given up only now, when the new one is known to be written.
  export_forget_backup();
  // The count comes from slot_export_metafile; the picture writer reports none, so the message is
  // left out for raster kinds.
  if (!is_raster(k.kind)) msg_show(12644, std::to_string(count).c_str(), 2);
  msg_show(12560, path, 2);
  return kAccepted;
}

// Has to run before stored settings are read into the blocks, because its last step writes the
// current fields over them.
void export_commands_install() {
  furn_core_handlers.exp3d = cmd_exp3d;
  furn_core_handlers.exp2d = cmd_exp2d;
  slot_set_export_picture(exp2d_picture_writer);
  export2d_switches_store();  // the defaults, until stored settings replace them
}
