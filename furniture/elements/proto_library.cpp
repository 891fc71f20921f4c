/*
 * Finds, checks, previews and remembers prototype libraries, kept as files or as databases. The
 * check behind the lookups and previews is library_state, which reads the library file's two texts
 * and then looks for its three tables beside it. The current path is one shared buffer;
 * SetProtoLibPath moves the old path to the history before it overwrites it, so the path should
 * change only through that call. Other modules reach these operations through function pointers
 * that the two install functions fill.
 */
#include "furniture/elements/proto_library.h"

#include <cstdio>
#include <cstring>
#include <forward_list>
#include <string>
#include <vector>

#include "core/app/app_record.h"
#include "core/app/seams.h"
#include "core/binding/dbbind.h"
#include "core/files/filetest.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/objects/dbhelp.h"
#include "core/records/rcd.h"
#include "core/text/ftype.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "furniture/catalogue/catalogue_seams.h"
#include "furniture/elements/module_folders.h"
#include "furniture/elements/seams.h"
#include "furniture/model/modeldb_schema.h"
#include "furniture/model/seams.h"
#include "furniture/room/room_seams.h"
#include "macro/lib_file_reader.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "render/pictures/pictures.h"
#include "ui/dialogs/ptl_history.h"
#include "ui/files/filedlg.h"
#include "ui/prompts/fileprompt.h"

namespace {

// The table kinds follow this one: adding a part number gives 11 for prototypes, 12 for parameters
// and 13 for list values, so the parts must keep their values 1 to 3.
constexpr int kKindLibrary = 10;
constexpr int kMsgNotFound = 12727, kMsgNotLibrary = 13382, kMsgTableMissing = 13383;
constexpr int kTextPreview = 13983, kTextDbPreview = 13996;
constexpr int kTitleFileDialog = 13381, kPromptLibrary = 16298;
constexpr std::uint32_t kPictureBack = 0xFFFFFF;

// Newest first; the libraries current before the present one.
std::forward_list<std::string> g_history;
std::forward_list<std::string> g_db_history;

// Gives the writable buffer itself, which callers treat as PROTO_PATH_SIZE long. Without an
// application record a static buffer stands in, so that callers need no null test and a path set
// then is still read back.
char* current_path() {
  static char none[PROTO_PATH_SIZE] = "";
  return app_record ? app_record->proto_library_path : none;
}

void copy_path(char* destination, const std::string& text) {
  std::snprintf(destination, PROTO_PATH_SIZE, "%s", text.c_str());
}

bool same_path(const char* a, const char* b) { return text_cmp_nocase(a, b) == 0; }

// The name and extension of a path.
std::string file_part(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folder_part(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool has_extension(const std::string& path) {
  // Only the name is searched, so that a dot in a folder does not count: "a.b/lib" has no
  // extension.
  const std::string name = file_part(path);
  return name.find('.') != std::string::npos;
}

std::string with_extension(const std::string& path, int kind) {
  const std::string name = file_part(path);
  const std::size_t dot = name.rfind('.');
  // Cuts the path at the name's last dot: "d.x/lib.ptl" has 11 characters and its name 7 with the
  // dot at 3, so 11 - (7 - 3) = 7 are kept, "d.x/lib". A name without a dot just gets the
  // extension added.
  const std::string stem = dot == std::string::npos ? path : path.substr(0, path.size() - (name.size() - dot));
  return stem + ftype_ext(kind);
}

bool exists(const std::string& path) { return !path.empty() && file_exists(path.c_str(), 0) != 0; }

// A table of the library: the file beside it with the table's extension,
// found without regard to letter case when the exact name is not there.
std::string table_path(const std::string& library, int kind) {
  const std::string built = with_extension(library, kind);
  if (exists(built)) return built;
  const std::string folder = folder_part(built);
  const auto found = plat::find_file_nocase(plat::cp1251_to_utf8(folder.empty() ? "./" : folder),
                                            plat::cp1251_to_utf8(file_part(built)));
  // When no form of the name exists the built path is returned all the same, so that the caller
  // has a name to show for the missing table.
  return found ? folder + file_part(plat::utf8_to_cp1251(*found)) : built;
}

// The message service quiet while one lives (when asked to be).
class QuietMessages {
 public:
  explicit QuietMessages(bool quiet) : kept_(msg_state.msg_mute) {
    if (quiet) msg_state.msg_mute = 1;
  }
  // Puts back the value found at the start, not 0, so that a quiet stretch inside another one does
  // not end the outer one early.
  ~QuietMessages() { msg_state.msg_mute = kept_; }
  QuietMessages(const QuietMessages&) = delete;
  QuietMessages& operator=(const QuietMessages&) = delete;

 private:
  std::int32_t kept_;
};

// The library file's tokens: the title (lenient) and, when asked, the second
// (strict). 1 passed, 0 the file does not open or a token fails.
// The next value of a library file when it is a text in quotes ("\t" a tab,
// "\x" the character x), blank lines, blanks and the comma between two values
// passed over. Read without the macro evaluator: a library is also looked up
// from inside a running expression (getprotomac), whose state an evaluation
// would reset.
bool next_text(LibFileReader* r, std::string* out) {
  auto blanks = [r] {
    while (r->line[r->scan] == ' ' || r->line[r->scan] == '\t') ++r->scan;
  };
  for (;;) {
    blanks();
    if (r->line[r->scan] == ',') {
      // A comma with at_line_start set fails the read. One comma is passed over here; a second
      // straight after it reaches the quote test below and fails too.
      if (r->at_line_start) return false;
      ++r->scan;
      blanks();
    }
    r->at_line_start = 0;
    if (r->line[r->scan]) break;
    if (r->line_start >= r->stream.length || !LibFileReaderNextLine(r)) return false;
  }
  if (r->line[r->scan] != '"') return false;
  out->clear();
  for (int at = r->scan + 1; r->line[at]; ++at) {
    char c = r->line[at];
    if (c == '"') {
      r->scan = static_cast<std::int16_t>(at + 1);
      return true;
    }
    if (c == '\\') {
      if (!r->line[++at]) return false;
      c = r->line[at] == 't' ? '\t' : r->line[at];
    }
    out->push_back(c);
  }
  // The line ended before the closing quote: a text cannot run on to the next line.
  return false;
}

int read_tokens(const char* path, bool both, std::string* title) {
  LibFileReader reader{};
  if (!exists(path) || !LibFileReaderOpen(&reader, path)) return 0;
  std::string first, second;
  int ok = next_text(&reader, &first);
  // The title goes out before the second text is tried, so it can be filled even when the result
  // is 0.
  if (ok && title) *title = first;
  if (ok && both) ok = next_text(&reader, &second) && !second.empty();
  LibFileReaderClose(&reader);
  return ok;
}

// 0 valid, 1 not a library file, 2..4 the first missing table; the title
// and the missing path go out.
int library_state(const char* path, std::string* title, std::string* missing) {
  if (!path || !*path || !read_tokens(path, true, title)) return 1;
  for (int part = PROTO_PART_PTT; part <= PROTO_PART_PTS; ++part) {
    const std::string table = table_path(path, kKindLibrary + part);
    if (!exists(table)) {
      if (missing) *missing = table;
      // The table's part number plus one, which keeps 1 free for a bad library file: a missing
      // parameters table is part 2 and gives 3.
      return part + 1;
    }
  }
  return 0;
}

void set_text(plat::WindowHandle window, const std::string& text) {
  if (window) plat::ui().window_set_text(window, text.c_str());
}

std::string formatted(int id, int field, const char* format_default, const std::string& value) {
  const char* format = txt_res_field(id, field);
  char out[512];
  // The resource text is itself the format, so it must hold one %s and nothing else to fill; that
  // is why counts arrive already turned into text. The default serves when the resource is missing
  // or empty, and the result is cut at 511 characters.
  std::snprintf(out, sizeof out, format && *format ? format : format_default, value.c_str());
  return out;
}

// The picture file of a library item: below the folder, never outside it.
std::string picture_below(const std::string& folder, const std::string& stored) {
  if (stored.empty() || folder.empty()) return {};
  const auto found = plat::find_data_file(plat::cp1251_to_utf8(folder), plat::cp1251_to_utf8(stored));
  return found ? plat::utf8_to_cp1251(*found) : std::string();
}

// The rectangle filled with the picture background, then the picture drawn.
int draw_into(const std::string& picture, plat::Surface2D* surface, const plat::UiRect* rect) {
  if (!surface || !rect) return 0;
  surface->fill_rect(*rect, kPictureBack);
  if (picture.empty() || !furn_elem_seams.pictures.draw_file) return 1;
  furn_elem_seams.pictures.draw_file(picture.c_str(), surface, rect);
  return 1;
}

int draw_in_window(plat::WindowHandle window, const std::string& picture) {
  plat::Surface2D* surface = window ? plat::ui().window_surface(window) : nullptr;
  if (!surface) return 0;
  // A margin of 2 stays on each side: a 100 by 60 surface gives 2, 2, 98, 58, and one 4 or less
  // wide or high has nothing left to draw in.
  const plat::UiRect area{2, 2, surface->width() - 2, surface->height() - 2};
  if (area.right <= area.left || area.bottom <= area.top) return 0;
  return draw_into(picture, surface, &area);
}

// The file dialog for a library (title 13381), from the library folder setting.
int library_file_dialog(char* destination) {
  char path[PATH_BUFFER_SIZE] = "";
  if (app_record) std::snprintf(path, sizeof path, "%s", app_record->proto_folder);
  const std::string kind = std::string("*") + ftype_ext(kKindLibrary);
  if (!file_dialog_filtered_ex(kind.c_str(), path, txt_load(kTitleFileDialog), 0, nullptr)) return 0;
  copy_path(destination, path);
  return 1;
}

// Keeps the folder of the last path entered as the starting place for the next prompt or file
// dialog, even when that path then fails the check.
void remember_folder(const char* path) {
  if (app_record) std::snprintf(app_record->proto_folder, sizeof app_record->proto_folder, "%s",
                                folder_part(path).c_str());
}

int library_folder(const char* name, char* out) {
  char path[PROTO_PATH_SIZE];
  // Asks nothing, since ask is 0, though a library that is not found is still reported. The folder
  // part then needs both texts of the library file to read.
  return LocateProtoLibrary(name, path, 0) && ProtoLibPartPath(out, path, PROTO_PART_FOLDER);
}

int history_dialog(const std::vector<std::string>& paths, std::string* chosen) {
  CPTLHistoryDlg dialog(&paths, 1);
  // Below 0 the dialog gave no result. Otherwise its answer goes on to ChooseProtoLibFromHistory,
  // which takes 1 as a chosen path and 2 as a wish to browse.
  if (dialog.Run() < 0) return 0;
  *chosen = dialog.chosen();
  return dialog.answer();
}

bool history_name(int kind, const std::string& path, std::string* name) {
  char title[PROTO_TITLE_SIZE] = "";
  const bool ok = kind == 1 ? ProtoLibInfo(path.c_str(), title) == 0 : LoadProtoArrayStr(path.c_str(), title) == 0;
  if (ok) *name = title;
  return ok;
}

void history_preview(int kind, const std::string& path, plat::WindowHandle picture, std::string* summary) {
  int count = 0;
  std::string file;
  if (kind == 1) {
    const char letter = ProtoLibPreviewState(path.c_str(), &count, &file);
    *summary = letter ? formatted(kTextPreview, 1, "%s", std::string(1, letter))
                      : formatted(kTextPreview, 0, "%s", std::to_string(count));
    if (!letter) draw_in_window(picture, file);
  } else if (ProtoDbFirstPicture(path.c_str(), &count, &file)) {
    *summary = formatted(kTextDbPreview, 1, "%s", std::to_string(count));
    draw_in_window(picture, file);
  }
}

}  // namespace

void SetProtoLibPath(const char* path) {
  const char* next = path ? path : "";
  char* current = current_path();
  // The old path is saved before the buffer is overwritten. An entry already held keeps its place:
  // going A, B, A, B leaves the history as B, A with B current, so the current library can be in
  // the history too.
  if (*current && !same_path(current, next)) {
    bool held = false;
    for (const std::string& p : g_history) held = held || same_path(p.c_str(), current);
    if (!held) g_history.push_front(current);
  }
  std::snprintf(current, PROTO_PATH_SIZE, "%s", next);
}

const char* CurProtoLibPath() { return current_path(); }

void ClearProtoLibHistory() { g_history.clear(); }

std::vector<std::string> ProtoLibHistory() { return {g_history.begin(), g_history.end()}; }

// Writes up to PROTO_TITLE_SIZE for the title and PROTO_PATH_SIZE for the other parts, so the
// buffer must suit the part asked for. On 0 nothing is written.
int ProtoLibPartPath(char* destination, const char* library, int part) {
  std::string title;
  switch (part) {
    case PROTO_PART_PTT:
    case PROTO_PART_PTP:
    // A result of 1 says nothing about the table being there: table_path returns a name for a
    // missing one too.
    case PROTO_PART_PTS: copy_path(destination, table_path(library, kKindLibrary + part)); return 1;
    case PROTO_PART_TITLE:
      if (!read_tokens(library, false, &title)) return 0;
      std::snprintf(destination, PROTO_TITLE_SIZE, "%s", title.c_str());
      return 1;
    case PROTO_PART_FOLDER:
      if (!read_tokens(library, true, nullptr)) return 0;
      copy_path(destination, folder_part(library));
      return 1;
    default: return 0;
  }
}

// With no current library the title and folder parts give 0, because an empty path never counts as
// existing, while the table parts still give 1.
int CurProtoLibPartPath(int part, char* destination) { return ProtoLibPartPath(destination, current_path(), part); }

int CheckProtoLibraryFiles(const char* path, int report) {
  // Made before the check and alive to the end, so one switch silences what the file reader may
  // report as well as the two messages below.
  const QuietMessages quiet(report == 0);
  std::string missing;
  const int state = library_state(path, nullptr, &missing);
  if (state == 1) msg_show(kMsgNotLibrary, path ? path : "", 0);
  else if (state) msg_show(kMsgTableMissing, missing.c_str(), 0);
  return state == 0;
}

int ProtoLibInfo(const char* path, char* title) {
  std::string t;
  const int state = library_state(path, &t, nullptr);
  if (state == 0 && title) std::snprintf(title, PROTO_TITLE_SIZE, "%s", t.c_str());
  return state;
}

int FindProtoLibraryInHistory(const char* file_name, char* destination, int check) {
  for (const std::string& entry : g_history) {
    if (!same_path(file_part(entry).c_str(), file_name)) continue;
    // An entry whose file has gone says nothing of a later one of that name.
    if (!exists(entry)) continue;
    if (check && !CheckProtoLibraryFiles(entry.c_str(), 1)) return 0;
    copy_path(destination, entry);
    return 1;
  }
  return 0;
}

int LocateProtoLibrary(const char* name, char* destination, int ask) {
  std::string wanted = name ? name : "";
  // A name with some extension of its own is kept as it is; only a bare one such as "lib" gets the
  // library extension.
  if (!has_extension(wanted)) wanted += ftype_ext(kKindLibrary);
  const std::string file = file_part(wanted);
  const char* current = current_path();
  // The current library matches by name alone and is returned without looking at its files.
  if (*current && same_path(file_part(current).c_str(), file.c_str())) {
    copy_path(destination, current);
    return 1;
  }
  char found[PROTO_PATH_SIZE] = "";
  // Passing ask on as the check means that with ask 1 a damaged history entry is reported and the
  // lookup still goes on to the steps below; with ask 0 the entry is taken if its file exists.
  if (FindProtoLibraryInHistory(file.c_str(), found, ask)) {
    copy_path(destination, found);
    return 1;
  }
  // The module's own library, which the build puts beside the program.
  const std::string own = plat::utf8_to_cp1251(ModuleProtoFolder()) + file;
  if (CheckProtoLibraryFiles(own.c_str(), 0)) {
    copy_path(destination, own);
    return 1;
  }
  if (ask) {
    if (CheckProtoLibraryFiles(wanted.c_str(), 0)) {
      // A name from the current folder is kept as its full path.
      char full[PROTO_PATH_SIZE];
      copy_path(destination, path_full(wanted.c_str(), full) ? std::string(full) : wanted);
      return 1;
    }
    if (!cmd_macro_feeds()) {
      const std::string prompt = std::string(txt_load(kPromptLibrary)) + file;
      for (;;) {
        char path[PROTO_PATH_SIZE] = "";
        if (app_record) std::snprintf(path, sizeof path, "%s", app_record->proto_folder);
        const int answer = inp_file_name_prompt_va(path, prompt.c_str(), 0, 0, nullptr, ftype_ext(kKindLibrary), nullptr);
        if (answer == REQ_DONE) break;
        if (answer != 3) return 0;
        remember_folder(path);
        // A path that fails here has been reported, and the prompt comes again, starting from the
        // folder just remembered.
        if (CheckProtoLibraryFiles(path, 1)) {
          copy_path(destination, path);
          return 1;
        }
      }
    }
  }
  // Reached with ask 0 as well, so a caller that wants silence has to mute the messages itself.
  msg_show(kMsgNotFound, file.c_str(), 0);
  return 0;
}

int ChooseProtoLibFromHistory(char* destination) {
  if (!furn_elem_seams.protos.history_dialog) return library_file_dialog(destination);
  std::string chosen;
  const int answer = furn_elem_seams.protos.history_dialog(ProtoLibHistory(), &chosen);
  if (answer == 1 && !chosen.empty()) {
    copy_path(destination, chosen);
    return 1;
  }
  return answer == 2 ? library_file_dialog(destination) : 0;
}

char ProtoLibPreviewState(const char* path, int* count, std::string* picture) {
  static const char kLetters[] = "LTPS";
  const int state = library_state(path, nullptr, nullptr);
  // States 1 to 4 pick L, T, P, S in turn: a missing parameters table is state 3, index 2, so P.
  if (state) return kLetters[state - 1];
  char table[PROTO_PATH_SIZE];
  ProtoLibPartPath(table, path, PROTO_PART_PTT);
  RCD h{};
  if (!rcd_open(&h, nullptr, table, nullptr, 1)) return 'T';
  *count = rcd_count(&h);
  char stored[PROTO_TITLE_SIZE] = "";
  std::int16_t field = 0;
  bool ok = rcd_field_index(&h, "ProtoPic", &field) != 0;
  // A library with no prototypes is valid and has no picture, so the first row is read only when
  // there is one.
  if (ok && *count > 0) ok = rcd_first(&h) && rcd_get(&h, field, stored, sizeof stored);
  rcd_close(&h);
  if (!ok) return 'T';
  *picture = picture_below(folder_part(path), stored);
  return '\0';
}

int ProtoLibPreview(plat::WindowHandle picture, plat::WindowHandle title, plat::WindowHandle info, const char* path) {
  if (!path || !*path) {
    set_text(title, "");
    set_text(info, "");
    return 0;
  }
  int count = 0;
  std::string file;
  const char letter = ProtoLibPreviewState(path, &count, &file);
  if (letter) {
    set_text(info, formatted(kTextPreview, 1, "%s", std::string(1, letter)));
    return 0;
  }
  set_text(info, formatted(kTextPreview, 0, "%s", std::to_string(count)));
  draw_in_window(picture, file);
  char t[PROTO_TITLE_SIZE] = "";
  ProtoLibPartPath(t, path, PROTO_PART_TITLE);
  set_text(title, t);
  return 1;
}

int ProtoLibDrawPicture(const char* path, plat::Surface2D* surface, const plat::UiRect* rect) {
  int count = 0;
  std::string file;
  if (ProtoLibPreviewState(path, &count, &file)) return 0;
  return draw_into(file, surface, rect);
}

int LoadProtoArrayStr(const char* path, char* title) {
  if (!path || !exists(path)) return 1;
  if (!dbb.NewADO_Database || !dbb.NewADO_Recordset) return 2;
  plat::Owned<CADODataBase> db(dbb.NewADO_Database());
  // Declared after the connection and therefore destroyed before it, so on an early return the
  // rows go ahead of the database they came from.
  plat::Owned<CADORecordset> rs(dbb.NewADO_Recordset());
  if (!db || !rs) return 2;
  db->SetShowErrors(0);
  rs->SetShowErrors(0);
  const std::string connection = ModelDbConnection(path);
  if (!db->Open(connection.c_str(), "", "")) return 2;
  if (!db_open_rows(rs.get(), db.get(), "SELECT * FROM ArrayStr WHERE ParCode = 1", {})) return 3;
  if (rs->IsEOF()) return 4;
  if (!rs->MoveFirst() || rs->IsEOF()) return 5;
  std::snprintf(title, PROTO_TITLE_SIZE, "%s", rs_field_text(rs.get(), "ParValue").c_str());
  rs->Close();
  db->Close();
  return 0;
}

int ProtoDbFirstPicture(const char* path, int* count, std::string* picture) {
  char title[PROTO_TITLE_SIZE];
  // Only a database with a title row counts as a library. A 0 here also proves that both makers
  // are set, which is why they are not tested again below.
  if (LoadProtoArrayStr(path, title) != 0) return 0;
  plat::Owned<CADODataBase> db(dbb.NewADO_Database());
  plat::Owned<CADORecordset> rs(dbb.NewADO_Recordset());
  if (!db || !rs) return 0;
  db->SetShowErrors(0);
  rs->SetShowErrors(0);
  const std::string connection = ModelDbConnection(path);
  if (!db->Open(connection.c_str(), "", "")) return 0;
  if (!db_open_rows(rs.get(), db.get(), "SELECT * FROM PTT ORDER BY Sort ASC", {})) return 0;
  *count = rs->GetRecordCount();
  // An empty table makes the whole call fail, unlike a library file with no prototypes, which is
  // valid.
  const bool any = *count > 0 && rs->MoveFirst() && !rs->IsEOF();
  const std::string stored = any ? rs_field_text(rs.get(), "ProtoPic") : std::string();
  rs->Close();
  db->Close();
  if (!any) return 0;
  // A joined path over 255 characters gives no picture, yet the call still succeeds with its
  // count: a folder of 200 and a name of 56 make 256 and are left out.
  const std::string full = folder_part(path) + stored;
  *picture = full.size() <= 255 ? picture_below(folder_part(path), stored) : std::string();
  return 1;
}

int LoadProtoPictures(plat::WindowHandle picture, plat::WindowHandle title, plat::WindowHandle info,
                      const char* path) {
  char t[PROTO_TITLE_SIZE] = "";
  int count = 0;
  std::string file;
  if (LoadProtoArrayStr(path, t) != 0 || !ProtoDbFirstPicture(path, &count, &file)) return 0;
  draw_in_window(picture, file);
  set_text(info, formatted(kTextDbPreview, 1, "%s", std::to_string(count)));
  set_text(title, t);
  return 1;
}

int ProtoDbDrawPicture(const char* path, plat::Surface2D* surface, const plat::UiRect* rect) {
  int count = 0;
  std::string file;
  if (!ProtoDbFirstPicture(path, &count, &file)) return 0;
  return draw_into(file, surface, rect);
}

void ClearProtoDbHistory() { g_db_history.clear(); }

void proto_library_install() {
  array_builtin_seams.proto_library_folder = &library_folder;
  furn_model_seams.protos.locate_library = [](std::string* path) {
    const char* current = current_path();
    if (!*current) return 0;
    *path = current;
    return 1;
  };
  pictures_seams.proto_library_preview = [](plat::WindowHandle preview, plat::WindowHandle info,
                                            plat::WindowHandle text, int, const char* path, int, int) {
    // The two text windows change places here: the hook passes info before text, while
    // ProtoLibPreview takes the title window before the info one.
    return ProtoLibPreview(preview, text, info, path);
  };
  pictures_seams.proto_library_draw = [](int, const char* path, plat::Surface2D* surface, const plat::UiRect* rect,
                                         double) { return ProtoLibDrawPicture(path, surface, rect); };
  pictures_seams.database_preview = [](plat::WindowHandle preview, const char* path) {
    return LoadProtoPictures(preview, nullptr, nullptr, path);
  };
  pictures_seams.database_draw = &ProtoDbDrawPicture;
  // Set only when empty, so a dialog installed earlier stays; the picture drawer below follows the
  // same rule.
  if (!furn_elem_seams.protos.history_dialog) furn_elem_seams.protos.history_dialog = &history_dialog;
  ptl_history_seams.name_of = &history_name;
  ptl_history_seams.preview = &history_preview;
  if (!furn_elem_seams.pictures.draw_file)
    furn_elem_seams.pictures.draw_file = [](const char* path, plat::Surface2D* surface, const plat::UiRect* rect) {
      filetype_dispatch_open(path, surface, rect);
      return 1;
    };
}

namespace {

const char* current_or_none() {
  const char* path = CurProtoLibPath();
  return *path ? path : nullptr;
}

// A library named by its file name that the history still holds becomes the
// current one; the lookup stays quiet, as it runs while a text is built.
int known_library(const char* path) {
  if (!path || !*path) return 0;
  char found[PROTO_PATH_SIZE];
  const std::string name = file_part(path);
  // The folder in the given path is dropped, so a library is found by its name under whatever
  // folder the history holds for it.
  if (!FindProtoLibraryInHistory(name.c_str(), found, 0)) return 0;
  SetProtoLibPath(found);
  return 1;
}

}  // namespace

void proto_library_paths_install() {
  catalogue_seams.proto_library_check = [](const char* path) { return CheckProtoLibraryFiles(path, 1); };
  catalogue_seams.proto_library_register = &SetProtoLibPath;
  room_seams.proto_current_library = &current_or_none;
  room_seams.proto_library_known = &known_library;
}

void proto_library_paths_uninstall() {
  catalogue_seams.proto_library_check = nullptr;
  catalogue_seams.proto_library_register = nullptr;
  room_seams.proto_current_library = nullptr;
  room_seams.proto_library_known = nullptr;
}
