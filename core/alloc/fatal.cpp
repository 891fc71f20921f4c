// The fatal-error path: one orderly end for no memory, bad allocator calls,
// crashes and internal checks. Everything it composes lives in fixed buffers, so
// it still works when the heap is exhausted or damaged.
#include <algorithm>
#include <cfenv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>

#include <unistd.h>

#include "core/alloc/alloc.h"
#include "core/app/app_record.h"
#include "core/app/hooks.h"
#include "core/app/product.h"
#include "core/app/seams.h"
#include "core/msg/jou.h"
#include "core/msg/txt.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui.h"

namespace {

constexpr int kPathSize = 1024;
constexpr int kNativeSize = 4096;   // the longest path the system takes
constexpr int kBodySize = 1001;     // at most 1,000 characters
constexpr int kCaptionSize = 101;   // at most 100 characters
constexpr const char* kSceneExt = ".j7";     // file kind 1
constexpr const char* kPictureExt = ".jpg";  // file kind 31

int g_entries = 0;
int g_keep_picture = 1;
std::unique_ptr<plat::WindowCapture> g_picture;

// Paths as the box shows them (Windows-1251), and as the files are named (UTF-8).
char g_stamp[40];
char g_copy_path[kPathSize];
char g_picture_path[kPathSize];
char g_scene_path[kPathSize];
char g_jou_native[kNativeSize];
char g_copy_native[kNativeSize];
char g_picture_native[kNativeSize];
char g_address_text[64];
char g_caption[kCaptionSize];
char g_body[kBodySize];
char g_text4176[kBodySize];
char g_box_text[4 * kBodySize];

// Appends src to dst (capacity cap), cutting what does not fit.
void cat(char* dst, std::size_t cap, std::string_view src) {
  const std::size_t len = std::strlen(dst);
  if (len + 1 >= cap) return;
  const std::size_t n = std::min(src.size(), cap - 1 - len);
  std::memcpy(dst + len, src.data(), n);
  dst[len + n] = '\0';
}

void set(char* dst, std::size_t cap, std::string_view src) {
  dst[0] = '\0';
  cat(dst, cap, src);
}

// A path whole, or nothing when it does not fit: cut short it names another file.
void set_path(char* dst, std::size_t cap, std::string_view src) {
  set(dst, cap, src.size() < cap ? src : std::string_view());
}

// Nothing thrown by another subsystem may stop the path from ending the process.
template <typename F>
void guarded(F&& step) {
  try {
    step();
  } catch (...) {
  }
}

const char* id_line() { return app_record ? app_record->title_line : ""; }

void take_picture(std::int32_t code) {
  if (code == 3) {
    g_keep_picture = 0;
    return;
  }
  try {
    g_picture = plat::ui().capture_program_windows();
  } catch (...) {
    g_picture.reset();
  }
  if (!g_picture) g_keep_picture = 0;
}

void make_stamp() {
  char when[21];
  std::time_t now = std::time(nullptr);
  std::tm local;
  set(g_stamp, sizeof g_stamp, "FatalError");
  if (now != static_cast<std::time_t>(-1) && localtime_r(&now, &local) &&
      std::strftime(when, sizeof when, "%d_%m_%Y_%H_%M", &local) > 0)
    cat(g_stamp, sizeof g_stamp, when);
  else
    cat(g_stamp, sizeof g_stamp, "DD_MM_YY_HH_MM");
}

void make_paths() {
  char name[sizeof g_stamp + 1 + sizeof jou_settings.file_name];
  set(name, sizeof name, g_stamp);
  cat(name, sizeof name, "~");
  cat(name, sizeof name, jou_settings.file_name);
  set(g_copy_path, sizeof g_copy_path, app_user_folder());
  cat(g_copy_path, sizeof g_copy_path, name);
  g_picture_path[0] = g_jou_native[0] = g_copy_native[0] = g_picture_native[0] = '\0';
  guarded([&name] {
    set_path(g_jou_native, sizeof g_jou_native, jou_native_path());
    set_path(g_copy_native, sizeof g_copy_native, app_user_folder_native() + plat::cp1251_to_utf8(name));
  });
  if (g_keep_picture) {
    guarded([] {
      set(g_picture_path, sizeof g_picture_path, plat::path_without_extension(g_copy_path));
      cat(g_picture_path, sizeof g_picture_path, kPictureExt);
      if (g_copy_native[0])
        set_path(g_picture_native, sizeof g_picture_native,
                 plat::path_without_extension(g_copy_native) + kPictureExt);
    });
  }
}

// Unsaved scenes go to the user folder under the stamp, keeping their name;
// a scene without a name goes to the current folder. The scene writer and the
// recent-file list take Windows-1251 paths: false when the path does not fit them.
bool make_scene_path() {
  const char* scene = app_record ? app_record->scene_file : "";
  const std::string_view name = plat::path_file_name(scene);
  std::string native;
  if (name.empty()) {
    char cwd[kNativeSize];
    native = plat::path_with_trailing_separator(getcwd(cwd, sizeof cwd) ? cwd : ".") +
             plat::cp1251_to_utf8(g_stamp) + kSceneExt;
  } else {
    std::string_view ext = plat::path_extension(name);
    const std::string base = plat::path_without_extension(name);
    if (ext.empty()) ext = kSceneExt;
    native = app_user_folder_native() + plat::cp1251_to_utf8(std::string(g_stamp) + "~" + base + std::string(ext));
  }
  set(g_scene_path, sizeof g_scene_path, plat::utf8_to_cp1251(native));
  return app_path_fits(native);
}

// The box text after the body: address, identification, where the copies are.
void finish_box_text() {
  char* t = g_box_text;
  const std::size_t cap = sizeof g_box_text;
  cat(t, cap, "\n\n");
  cat(t, cap, g_address_text);
  cat(t, cap, "\n\n");
  cat(t, cap, id_line());
  cat(t, cap, "\n\n");
  cat(t, cap, g_text4176);
  cat(t, cap, "\n");
  cat(t, cap, g_copy_path);
  cat(t, cap, "\n");
  if (g_keep_picture) cat(t, cap, g_picture_path);
}

int show_box(const char* caption, unsigned type) {
  int answer = 0;
  guarded([&] { answer = plat::ui().message_box(nullptr, g_box_text, caption, type); });
  return answer;
}

void journal(const char* line) {
  guarded([line] { jou_append(line, 1, 0); });
}

void plain_report(std::int32_t code) {
  char caption[kCaptionSize];
  std::snprintf(caption, sizeof caption, "Fatal internal error %d", static_cast<int>(code));
  set(g_box_text, sizeof g_box_text, caption);
  finish_box_text();
  const char* title = "";
  guarded([&] { title = app_window_title(); });
  show_box(title, plat::MB_OK | plat::MB_ICONERROR);
  journal(caption);
  journal(g_address_text);
  journal(id_line());
}

// Appends the language text of an id to dst, cut to the room left; false when
// the library has no such text.
bool cat_text(char* dst, std::size_t cap, int id) {
  char probe[2];
  if (txt_lang_string(id, probe, sizeof probe) == 0) return false;
  const std::size_t len = std::strlen(dst);
  if (len + 1 < cap) txt_lang_string(id, dst + len, static_cast<int>(cap - len));
  return true;
}

bool g_offer_scene = false;

// Caption, body and text 4176 of the language report, and the scene's part when
// a changed scene can be saved. False when the library lacks any of them: a
// report with a text missing would be a box with holes in it.
bool language_texts(std::int32_t code) {
  g_caption[0] = g_body[0] = g_text4176[0] = '\0';
  if (!txt_lang_loaded() || !cat_text(g_caption, sizeof g_caption, 5324)) return false;
  char number[16];
  std::snprintf(number, sizeof number, "%d", static_cast<int>(code));
  cat(g_caption, sizeof g_caption, number);
  if (!cat_text(g_body, sizeof g_body, 5353) || !cat_text(g_body, sizeof g_body, 5354) ||
      !cat_text(g_text4176, sizeof g_text4176, 4176))
    return false;

  g_offer_scene = false;
  if (scene_is_changed() && scene_writer_registered()) guarded([] { g_offer_scene = make_scene_path(); });
  if (g_offer_scene) {
    if (!cat_text(g_body, sizeof g_body, 5355)) return false;
    cat(g_body, sizeof g_body, g_scene_path);
    if (!cat_text(g_body, sizeof g_body, 5356)) return false;
  }
  return true;
}

void language_report() {
  set(g_box_text, sizeof g_box_text, g_body);
  finish_box_text();
  const unsigned type = plat::MB_ICONERROR | plat::MB_TASKMODAL | (g_offer_scene ? plat::MB_YESNO : plat::MB_OK);
  const int answer = show_box(g_caption, type);
  journal(g_caption);
  journal(g_body);
  journal(g_address_text);
  journal(id_line());

  if (g_offer_scene && answer != plat::IDNO) {
    guarded([] {
      if (app_seams.views_release_streams) app_seams.views_release_streams();
      if (app_seams.scene_writer(g_scene_path, 0, nullptr, nullptr, nullptr, nullptr) && app_seams.recent_files_push)
        app_seams.recent_files_push(g_scene_path, 0);
    });
  }
}

}  // namespace

void sys_fatal_error(std::int32_t code, const void* address) {
  std::feclearexcept(FE_ALL_EXCEPT);
  std::fesetenv(FE_DFL_ENV);
  mem_free_reserve();

  // A fault inside the path itself: the plain report, without the picture and
  // without the module's hook, which may be what failed. A third entry means the
  // report itself keeps failing.
  const int entry = ++g_entries;
  if (entry > 2) _exit(1);
  if (entry == 2) {
    g_keep_picture = 0;
    plain_report(code);
  } else {
    guarded([] {
      if (app_seams.views_release_streams) app_seams.views_release_streams();
    });
    take_picture(code);
    make_stamp();
    make_paths();
    std::snprintf(g_address_text, sizeof g_address_text, "Address: %p", address);

    bool language = false;
    guarded([&] { language = language_texts(code); });
    if (language) {
      guarded(language_report);
    } else {
      g_text4176[0] = '\0';
      plain_report(code);
    }

    if (auto hook = hook_get<HookFatalErrorFn>(HOOK_FATAL_ERROR)) guarded([hook] { hook(g_stamp); });
  }

  if (g_jou_native[0] && g_copy_native[0]) std::rename(g_jou_native, g_copy_native);
  if (g_keep_picture && g_picture && g_picture_native[0]) {
    guarded([] { g_picture->save_jpeg(g_picture_native, 100); });
  }
  _exit(1);
}
