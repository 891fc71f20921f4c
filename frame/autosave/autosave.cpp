/*
 * Saves the scene at intervals to a file of its own and, at the next start, offers to bring that
 * scene back. A small scrambled settings file records the block: which file was written, for which
 * scene, when and with how many objects. autosave_start reads it, offers recovery, clears the
 * block, reserves a new file and starts the timer, whose callback only queues a command;
 * autosave_run does the saving and rewrites the settings. autosave_end removes both files, so
 * settings found at start come from a run that did not finish through it. A hook is asked first at
 * start, restart, stop, end and save, and may take the step over.
 */
#include "frame/autosave/autosave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/app/app_record.h"
#include "core/app/app_time.h"
#include "core/app/hooks.h"
#include "core/app/product.h"
#include "core/app/seams.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/objects/scramble.h"
#include "core/settings/opt.h"
#include "core/text/ftype.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "frame/seams.h"
#include "frame/window/frame_commands.h"
#include "geom/model/o_slots.h"
#include "geom/model/scene_state.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui.h"
#include "scene/file/scene_info.h"
#include "scene/file/scene_open.h"
#include "scene/undo/undo.h"

namespace {

// Shared by the whole module and handed to the hook. During autosave_start it first holds the last
// run's record, then is cleared for the new run.
AUTOSAVE_BLOCK autosave_block{};
int autosave_timer_id = 0;  // 0: no timer runs
int autosave_busy = 0;      // an auto-save was queued and has not run yet
int autosave_restored = 0;  // a scene was recovered at start

constexpr char kSignature[] = "J7AutoSave";
static_assert(sizeof kSignature == AUTOSAVE_SIGNATURE_SIZE + 1);
constexpr char kKey[] = "Ordel~AS3k";
static_assert(sizeof kKey == AUTOSAVE_SIGNATURE_SIZE + 1);
constexpr int kSettingsKind = 7, kSceneKind = 1;
constexpr int kTexts = 5333, kUnnamed = 5059, kPlain = 13001;
constexpr std::int32_t kRestoreStep = 20;
constexpr std::uint32_t kAdlerBase = 65521;

// Sets the state before asking, so the hook can tell which step is meant. The state stays set when
// the hook declines. A nonzero answer makes the caller skip its own work.
bool hook_takes(std::int32_t state) {
  autosave_block.state = state;
  auto hook = hook_get<HookAutosaveFn>(HOOK_AUTOSAVE);
  return hook && hook(&autosave_block) != 0;
}

std::string field(int n) { return txt_res_field(kTexts, n); }
std::string core_name() {
  char name[260] = "";
  app_product_info(0, name);
  return name;
}
std::string native(const char* cp1251) { return plat::cp1251_to_utf8(cp1251); }

// Low byte first whatever the machine's order: 0x01020304 is stored as 04 03 02 01. The cast to
// unsigned keeps the shift well defined for negative values.
void put32(std::uint8_t* at, std::int32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}
std::int32_t get32(const std::uint8_t* at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(at[i]) << (8 * i);
  return static_cast<std::int32_t>(v);
}

// A file only the user may read, made before a write replaces it: the
// replacing write keeps the mode of the file it replaces.
void ensure_private(const std::string& path) {
  // O_EXCL makes the open fail on an existing file, which is left as it is; that failure is
  // expected and ignored.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
}

void remove_file(const char* cp1251_path) {
  if (cp1251_path[0]) std::remove(native(cp1251_path).c_str());
}

// A new auto-save file in the state folder: the settings kind's extension as
// the prefix, the scene kind's extension after it.
void make_file_name() {
  // Stays empty on each failure below; autosave_run then counts the save as failed without trying
  // to write.
  autosave_block.file_path[0] = '\0';
  const std::string folder = plat::user_state_folder("Ordel");
  std::string name = folder + ftype_ext_nodot(kSettingsKind) + "XXXXXX" + ftype_ext(kSceneKind);
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  // mkstemps replaces the six X in place, so it needs a writable buffer, and it finds them by the
  // length of the suffix, which must be the extension appended above. The empty file it creates
  // reserves the name.
  const int fd = mkstemps(buffer.data(), static_cast<int>(std::strlen(ftype_ext(kSceneKind))));
  if (fd < 0) return;
  ::close(fd);
  // The program's paths are Windows-1251: a folder those cannot name keeps no auto-save.
  const std::string made = plat::utf8_to_cp1251(buffer.data());
  if (made.size() >= AUTOSAVE_PATH_SIZE || plat::cp1251_to_utf8(made) != buffer.data()) {
    std::remove(buffer.data());
    return;
  }
  std::memcpy(autosave_block.file_path, made.c_str(), made.size() + 1);
}

// Reads the auto-save file into the scene in an undo step; true when objects came.
bool read_into_scene() {
  // The load runs inside an undo step so that a failed one can be taken back whole by
  // undo_cancel_step.
  undo_begin_step(kRestoreStep);
  const std::int32_t before = scene_state.scene_objects.count;
  maclib_load_info(autosave_block.file_path, 1, nullptr, 1, nullptr);
  // Success is judged by growth of the scene, not by the loader's answer: with 12 objects before,
  // at least 13 must be there after. The hook may still refuse the result by answering 0.
  bool ok = scene_state.scene_objects.count > before;
  if (ok)
    if (auto hook = hook_get<HookInitFn>(HOOK_AFTER_SCENE_LOAD)) ok = hook() != 0;
  if (!ok) {
    undo_cancel_step();
    return false;
  }
  undo_commit_step();
  // The scene takes the path it had when it was auto-saved, not that of the auto-save file, and is
  // marked changed because the recovered content has not been saved there.
  const char* path = autosave_block.scene_path;
  if (scene_file_state.scene_info_current) scene_info_set_path(scene_file_state.scene_info_current, path);
  if (app_record) std::snprintf(app_record->scene_file, sizeof app_record->scene_file, "%s", path);
  scene_window_set_title(path[0] ? path : nullptr);
  if (path[0] && app_seams.recent_files_push) app_seams.recent_files_push(path, 0);
  app_state.scene_changed = 1;
  if (scene_open_seams.title_mark) scene_open_seams.title_mark(1);
  autosave_restored = 1;
  return true;
}

// Works on the last run's block, so it must run before autosave_start clears it. A record with 0
// objects is passed over without a question. Declining deletes the files through autosave_end; a
// failed restore shows an error and leaves them in place.
void offer_recovery() {
  std::string scene = autosave_block.scene_path;
  if (scene.empty()) scene = std::string("<") + txt_load(kUnnamed) + ">";
  char when[260];
  time_format("", when, static_cast<std::time_t>(autosave_block.end_time), 1);
  const std::string format = field(0);
  char question[1024];
  std::snprintf(question, sizeof question, format.c_str(), scene.c_str(), when, autosave_block.object_count);
  if (autosave_block.object_count == 0) return;
  const std::string caption = core_name();
  plat::WindowHandle owner = plat::ui().main_window();
  if (plat::ui().message_box(owner, question, caption.c_str(), plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES) {
    autosave_end();
    return;
  }
  if (plat::file_exists(native(autosave_block.file_path)) && read_into_scene()) return;
  plat::ui().message_box(owner, field(1).c_str(), caption.c_str(), plat::MB_OK | plat::MB_ICONERROR);
}

// The last run's auto-save file, as a Windows-1251 path. It is kept until this run has written
// settings of its own, or until autosave_end.
std::string g_previous_file;

void drop_previous_file() {
  // The comparison protects the file now in use should both names be the same.
  if (!g_previous_file.empty() && g_previous_file != autosave_block.file_path) remove_file(g_previous_file.c_str());
  g_previous_file.clear();
}

void timer_kill() {
  if (autosave_timer_id) plat::ui().timer_stop(autosave_timer_id);
  autosave_timer_id = 0;
}

}  // namespace

// Layout: the scene path at 0, the file path at 260, then eight 32-bit numbers from 520, so
// end_time, the fourth, is at 532. autosave_decode must list the numbers in the same order.
void autosave_encode(const AUTOSAVE_BLOCK& b, std::uint8_t out[AUTOSAVE_BLOCK_SIZE]) {
  std::memset(out, 0, AUTOSAVE_BLOCK_SIZE);
  std::memcpy(out, b.scene_path, AUTOSAVE_PATH_SIZE);
  std::memcpy(out + 260, b.file_path, AUTOSAVE_PATH_SIZE);
  const std::int32_t numbers[] = {b.object_count, b.save_count, b.start_time, b.end_time,
                                  b.success,      b.reserved1,  b.state,      b.reserved2};
  for (int i = 0; i < 8; ++i) put32(out + 520 + 4 * i, numbers[i]);
}

void autosave_decode(const std::uint8_t in[AUTOSAVE_BLOCK_SIZE], AUTOSAVE_BLOCK* b) {
  std::memcpy(b->scene_path, in, AUTOSAVE_PATH_SIZE);
  std::memcpy(b->file_path, in + 260, AUTOSAVE_PATH_SIZE);
  // The bytes come from disk and may lack a terminator, so one is forced into both paths.
  b->scene_path[AUTOSAVE_PATH_SIZE - 1] = b->file_path[AUTOSAVE_PATH_SIZE - 1] = '\0';
  std::int32_t* numbers[] = {&b->object_count, &b->save_count, &b->start_time, &b->end_time,
                             &b->success,      &b->reserved1,  &b->state,      &b->reserved2};
  for (int i = 0; i < 8; ++i) *numbers[i] = get32(in + 520 + 4 * i);
}

// Two running sums, the second weighted by position, so swapped bytes change the result. Both
// start at 0, where standard Adler-32 starts the first at 1. Bytes 1, 2 give a = 3 and b = 1 + 3 =
// 4, hence 0x00040003.
std::uint32_t autosave_checksum(const std::uint8_t* data, int length) {
  std::uint32_t a = 0, b = 0;
  for (int i = 0; i < length; ++i) {
    a = (a + data[i]) % kAdlerBase;
    b = (b + a) % kAdlerBase;
  }
  return (b << 16) | a;
}

const char* autosave_key() { return kKey; }

std::string autosave_settings_path() {
  return plat::user_state_folder("Ordel") + plat::cp1251_to_utf8(core_name().c_str()) + ftype_ext(kSettingsKind);
}

// The file is the signature, the checksum, then the scrambled block. Size, signature and checksum
// must all match before anything is decoded, so on 0 the caller's block is unchanged.
int autosave_read_settings(AUTOSAVE_BLOCK* block) {
  const auto bytes = plat::read_file(autosave_settings_path(), AUTOSAVE_FILE_SIZE);
  if (!bytes || bytes->size() != static_cast<std::size_t>(AUTOSAVE_FILE_SIZE)) return 0;
  const auto* raw = reinterpret_cast<const std::uint8_t*>(bytes->data());
  if (std::memcmp(raw, kSignature, AUTOSAVE_SIGNATURE_SIZE) != 0) return 0;
  std::uint8_t plain[AUTOSAVE_BLOCK_SIZE];
  std::memcpy(plain, raw + AUTOSAVE_SIGNATURE_SIZE + 4, AUTOSAVE_BLOCK_SIZE);
  // The checksum covers the plain bytes, so unscrambling has to come first; the checksum itself is
  // stored unscrambled.
  scramble_block(plain, AUTOSAVE_BLOCK_SIZE, kKey, AUTOSAVE_SIGNATURE_SIZE);
  if (autosave_checksum(plain, AUTOSAVE_BLOCK_SIZE) !=
      static_cast<std::uint32_t>(get32(raw + AUTOSAVE_SIGNATURE_SIZE)))
    return 0;
  autosave_decode(plain, block);
  return 1;
}

int autosave_write_settings(AUTOSAVE_BLOCK* block) {
  std::uint8_t file[AUTOSAVE_FILE_SIZE];
  std::memcpy(file, kSignature, AUTOSAVE_SIGNATURE_SIZE);
  std::uint8_t* plain = file + AUTOSAVE_SIGNATURE_SIZE + 4;
  autosave_encode(*block, plain);
  // Must be taken before scramble_block changes the same bytes in place.
  put32(file + AUTOSAVE_SIGNATURE_SIZE, static_cast<std::int32_t>(autosave_checksum(plain, AUTOSAVE_BLOCK_SIZE)));
  scramble_block(plain, AUTOSAVE_BLOCK_SIZE, kKey, AUTOSAVE_SIGNATURE_SIZE);
  const std::string path = autosave_settings_path();
  ensure_private(path);
  return plat::write_file_atomic(path, std::string_view(reinterpret_cast<const char*>(file), sizeof file)) ? 1 : 0;
}

// The settings are read before the hook is asked, so the hook sees the last run's record. If it
// takes over, nothing is offered, cleared or started here.
int autosave_start() {
  const bool read = autosave_read_settings(&autosave_block) != 0;
  if (hook_takes(AUTOSAVE_STARTED)) return 1;
  if (read && reg_settings.reg_autosave_recover) offer_recovery();
  // A file recovered from (or not) stays until a new auto-save or the end
  // replaces what the settings file says.
  if (read && autosave_block.file_path[0]) g_previous_file = autosave_block.file_path;
  autosave_block = AUTOSAVE_BLOCK{};
  autosave_block.state = AUTOSAVE_STARTED;
  make_file_name();
  return autosave_restart();
}

int autosave_restart() {
  if (hook_takes(AUTOSAVE_RUNNING)) return 1;
  autosave_stop();
  // The timer id is tested again because a hook may have taken the stop over and left the old
  // timer running; a second one must not start beside it. The rate is multiplied by 60000, so 5
  // becomes 300000.
  if (reg_settings.reg_autosave_usage && !autosave_timer_id && reg_settings.reg_autosave_rate > 0)
    autosave_timer_id = plat::ui().timer_start(static_cast<unsigned>(reg_settings.reg_autosave_rate) * 60000u,
                                               &autosave_timer_proc, nullptr);
  return 1;
}

int autosave_stop() {
  if (hook_takes(AUTOSAVE_STOPPED)) return 1;
  timer_kill();
  return 1;
}

int autosave_end() {
  if (hook_takes(AUTOSAVE_SAVING)) return 1;
  // Calls timer_kill rather than autosave_stop, so the hook is not asked a second time with the
  // stopped state.
  timer_kill();
  remove_file(autosave_block.file_path);
  drop_previous_file();
  std::remove(autosave_settings_path().c_str());
  return 1;
}

int autosave_run() {
  if (hook_takes(AUTOSAVE_SAVING)) {
    autosave_busy = 0;
    return 1;
  }
  // Mode 4: a line of the message window that shows while a macro runs too.
  msg_show(kPlain, field(2).c_str(), 4);
  const auto start = std::chrono::steady_clock::now();
  autosave_block.start_time = static_cast<std::int32_t>(sys_time_now());
  // Set before the save and cleared only if it fails, so the settings written below carry 1.
  autosave_block.success = 1;
  std::int32_t count = 0;
  bool saved = false;
  if (autosave_block.file_path[0]) {
    ensure_private(native(autosave_block.file_path));
    saved = slot_save_scene(autosave_block.file_path, 0, &count, scene_file_state.scene_info_current, nullptr,
                            nullptr) != 0;
  }
  if (saved) {
    ++autosave_block.save_count;
    autosave_block.object_count = count;
    autosave_block.end_time = static_cast<std::int32_t>(sys_time_now());
    // Prefers the application's scene file, then the path in the scene info. An empty result is
    // allowed; offer_recovery then shows the unnamed text in angle brackets.
    const char* scene = app_record && app_record->scene_file[0] ? app_record->scene_file
                        : scene_file_state.scene_info_current   ? scene_info_path(scene_file_state.scene_info_current)
                                                                : "";
    std::snprintf(autosave_block.scene_path, AUTOSAVE_PATH_SIZE, "%s", scene);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    const std::string format = field(3);
    char line[512];
    // Splits the duration into seconds and a millisecond rest: 2345 ms gives 2 and 345.
    std::snprintf(line, sizeof line, format.c_str(), count, static_cast<int>(ms / 1000), static_cast<int>(ms % 1000));
    msg_show(kPlain, line, 4);
    // The last run's file goes only once the new settings are written; until then the settings on
    // disk may still name it.
    if (autosave_write_settings(&autosave_block)) drop_previous_file();
  } else {
    remove_file(autosave_block.file_path);
    autosave_block.success = 0;
  }
  autosave_busy = 0;
  if (!autosave_block.success) msg_show(kPlain, field(4).c_str(), 0);
  return 1;
}

// Queues the command's name instead of saving inside the timer callback. While one auto-save
// waits, further ticks are dropped, so they do not pile up.
void autosave_timer_proc(void*) {
  if (autosave_busy) return;
  const CMD_RECORD* command = cmd_find(AUTOSAVE_COMMAND);
  if (!command || !frame_seams.command_loop.queue_line) return;
  // Set before queueing, so that a command run from within the call could clear it again. If
  // queueing fails it is reset here, otherwise later ticks would be ignored; after success
  // autosave_run clears it on both of its ways out.
  autosave_busy = 1;
  if (!frame_seams.command_loop.queue_line(command->name, nullptr)) autosave_busy = 0;
}

AUTOSAVE_BLOCK* autosave_current_block() { return &autosave_block; }

int autosave_timer_value() { return autosave_timer_id; }

int autosave_queued() { return autosave_busy; }

// Resets variables only: a running timer is forgotten, not stopped, and g_previous_file keeps its
// value.
void autosave_state_reset() {
  autosave_block = AUTOSAVE_BLOCK{};
  autosave_timer_id = 0;
  autosave_busy = 0;
  autosave_restored = 0;
}
