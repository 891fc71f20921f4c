// The open command and the opening of a scene file: the scene emptied through
// the frame's new-scene slot, the file loaded in one undo step, the title,
// the recent files and the after-open hook; reading a file into a scene that
// holds objects; members of file libraries.
#include "commands/open_command.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "commands/modelling/object_service_commands.h"
#include "commands/program/append_command.h"
#include "commands/service.h"
#include "core/app/app_state.h"
#include "ui/dialogs/sel_by_name.h"
#include "core/app/app_record.h"
#include "core/app/appsvc.h"
#include "core/app/hooks.h"
#include "core/app/seams.h"
#include "core/binding/libbind.h"
#include "core/filelib/compound.h"
#include "core/filelib/ziplib.h"
#include "core/scenefile/views.h"
#include "core/msg/tmpl_lookup.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "frame/seams.h"
#include "frame/window/frame_host.h"
#include "frame/window/frame_state.h"
#include "geom/model/o_record.h"
#include "geom/model/o_seams.h"
#include "geom/kernel/vec.h"
#include "macro/cmdloop.h"
#include "geom/model/scene_state.h"
#include "macro/tests/macro_run_env.h"
#include "macro/tests/macro_scene_env.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/file_dialog_more.h"
#include "platform/ui/ui_headless.h"
#include "render/views/camera_store.h"
#include "render/views/ucs_named.h"
#include "scene/blocks/block_insert.h"
#include "scene/file/scene_body.h"
#include "scene/file/scene_file_seams.h"
#include "scene/file/scene_info.h"
#include "scene/file/scene_open.h"
#include "scene/layers/layers.h"
#include "scene/model/scene_model.h"
#include "scene/tools/sample_scene.h"
#include "scene/undo/undo.h"

namespace {

using macro_test::Feed;
using macro_test::said;
using macro_test::step_adding_line;

int g_new_calls = 0;
int g_new_result = 1;
int counting_new() {
  ++g_new_calls;
  if (!g_new_result) return 0;
  // As the program's new scene: the cameras go with the scene.
  camera_store_clear();
  return scene_model_new();
}
int g_hook_result = 1;
int after_open() { return g_hook_result; }
int g_fits = 0;
void count_fit() { ++g_fits; }

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class OpenCommandTest : public macro_test::MacroRunTest {
 protected:
  void SetUp() override {
    MacroRunTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(sample_model_setup());
    undo_start_journal();
    app_records_alloc();
    commands_set_handlers();
    frame_seams.scene.scene_new = &counting_new;
    g_new_calls = 0;
    g_new_result = 1;
    g_hook_result = 1;
    g_fits = 0;
    scene_open_seams.views_fit_scene = &count_fit;
    app_seams.recent_files_push = [](const char* path, int list) { g_recent.push_back(std::to_string(list) + path); };
    g_recent.clear();
    w_ = work_.str();
    // The sample as the writer saves it.
    ASSERT_TRUE(sample_scene_fill());
    sample_count_ = scene_state.scene_objects.count;
    std::int32_t count = 0;
    ASSERT_TRUE(scene_save((w_ + "plan.j7").c_str(), 0, &count, nullptr, nullptr, nullptr));
    ASSERT_TRUE(scene_model_new());
    shown();
  }
  void TearDown() override {
    app_hooks[HOOK_AFTER_SCENE_LOAD] = nullptr;
    scene_open_seams.views_fit_scene = nullptr;
    frame_seams.scene.scene_new = nullptr;
    app_seams.recent_files_push = nullptr;
    app_records_free();
    undo_free_history();
    sample_model_free();
    MacroRunTest::TearDown();
  }
  static void type(std::initializer_list<std::string> lines) {
    Feed feed(lines);
    mac_cmd_loop();
  }

  static inline std::vector<std::string> g_recent;
  ordel_test::TempFolder work_{"open_cmd"};
  std::string w_;
  std::int32_t sample_count_ = 0;
};

// An archive's extension, in any letter case, is not opened: the scene stays.
TEST_F(OpenCommandTest, AnArchiveIsRefusedWhateverTheCaseOfItsExtension) {
  for (const char* name : {"lib.zip", "LIB.ZIP", "a.b.Zip"}) {
    std::ofstream(w_ + name) << "PK";
    macro_test::scene_line(0);
    type({std::string("open \"") + w_ + name + "\""});
    EXPECT_EQ(g_new_calls, 0) << name;
    EXPECT_EQ(scene_state.scene_objects.count, 1) << name;
    EXPECT_EQ(shown(), (std::vector<std::string>{said(12576, w_ + name)})) << name;
    scene_model_new();
  }
}

// Nothing is opened when the scene cannot be emptied, or the slot is missing.
TEST_F(OpenCommandTest, ASceneThatCannotBeEmptiedIsKept) {
  macro_test::scene_line(0);
  g_new_result = 0;
  EXPECT_EQ(scene_open_file((w_ + "plan.j7").c_str()), 0);
  EXPECT_EQ(g_new_calls, 1);
  frame_seams.scene.scene_new = nullptr;
  EXPECT_EQ(scene_open_file((w_ + "plan.j7").c_str()), 0);
  EXPECT_EQ(scene_state.scene_objects.count, 1);
  EXPECT_TRUE(g_recent.empty());
  EXPECT_TRUE(shown().empty());
}

// A member of a compound file library that is missing: its path is named and
// nothing is loaded; a library that does not exist the same.
TEST_F(OpenCommandTest, AMissingLibraryMemberIsNamed) {
  const std::string lib = w_ + "lib.ziz";
  {
    CCompoundLibVrt c;
    ASSERT_TRUE(c.Create(lib.c_str(), "", "*.*", '|'));
    ASSERT_TRUE(c.AddFile("other.j7", 1));
    ASSERT_TRUE(c.Close());
  }
  for (const std::string& path : {lib + "|plan.j7", w_ + "none.ziz|plan.j7"}) {
    EXPECT_EQ(maclib_load_info(path.c_str(), 1, nullptr, 1, nullptr), 0) << path;
    EXPECT_EQ(shown(), (std::vector<std::string>{said(12529, path)}));
    EXPECT_EQ(scene_state.scene_objects.count, 0);
  }
}

// A file that cannot be read is told, and the scene stays as it was: its
// objects (the same ones), layers, block definitions, undo history, name and
// modified mark; nothing of the file stays behind, and no load is reported.
// The files: not a scene, the plan cut short, a FIFO, a folder.
TEST_F(OpenCommandTest, AFileThatCannotBeReadLeavesTheSceneAsItWas) {
  const std::string plan = w_ + "plan.j7";
  const std::string whole = file_text(plan);
  std::ofstream(w_ + "bad.j7") << "J7Scene but nothing more";
  std::ofstream(w_ + "cut.j7", std::ios::binary) << whole.substr(0, 600);
  ASSERT_EQ(mkfifo((w_ + "pipe.j7").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((w_ + "folder.j7").c_str(), 0700), 0);
  static float ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
  scene_file_seams.ambient = [](float rgba[4]) { std::copy(ambient, ambient + 4, rgba); };
  scene_file_seams.ambient_set = [](const float rgba[4]) { std::copy(rgba, rgba + 4, ambient); };
  ASSERT_EQ(scene_open_file(plan.c_str()), 3);
  step_adding_line(19, -5);
  // A camera the damaged files would clear with the scene.
  camera_store_clear();
  const D_POINT eye{0, -100, 50}, target{0, 0, 0};
  ASSERT_EQ(viewdef_init(&camera_store.cameras[2], &eye, &target, 0), 1);
  camera_store.cameras[2].flags |= CAMERA_IN_USE;
  camera_store.camera_count = 1;
  // Settings the damaged files would bring over them: the frame and the light stay.
  MAT4 m;
  mat4_identity(&m);
  ASSERT_TRUE(ucs_named_add("Стол", &m));
  ambient[1] = 0.5f;
  app_state.scene_changed = 1;
  title_mark_modified(1);
  g_recent.clear();
  shown();
  const std::int32_t objects = scene_state.scene_objects.count, layers = layer_table.count,
                     blocks = scene_state.block_table.count;
  ENT_HEADER* first = scene_state.scene_objects.first;
  const int steps = undo_count();
  // A folder is refused by the prompt already, the others by the reader.
  const struct {
    const char* name;
    int reason;  // a message naming the path besides the reader's, 0 none
    bool read;
  } files[] = {{"bad.j7", 0, true}, {"cut.j7", 0, true}, {"pipe.j7", 30162, true}, {"folder.j7", 30162, false}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    const std::string path = w_ + f.name;
    type({"open \"" + path + "\""});
    EXPECT_EQ(scene_state.scene_objects.count, objects);
    EXPECT_EQ(scene_state.scene_objects.first, first);
    EXPECT_EQ(layer_table.count, layers);
    EXPECT_EQ(scene_state.block_table.count, blocks);
    EXPECT_EQ(undo_count(), steps);
    EXPECT_EQ(std::string(app_record->scene_file), plan);
    EXPECT_EQ(std::string(scene_info_path(scene_file_state.scene_info_current)), plan);
    EXPECT_EQ(app_state.scene_changed, 1);
    EXPECT_EQ(cmd_state.modified_mark, 1);
    EXPECT_TRUE(g_recent.empty());
    const auto lines = shown();
    EXPECT_EQ(std::find(lines.begin(), lines.end(), said(12654, path)) != lines.end(), f.read)
        << ::testing::PrintToString(lines);
    if (f.reason) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), said(f.reason, path)), lines.end());
    }
    const std::string loaded = txt_load(12570);
    for (const std::string& l : lines) EXPECT_EQ(l.find(loaded), std::string::npos) << l;
    ASSERT_EQ(ucs_named_count(), 1);
    EXPECT_STREQ(ucs_named_at(0)->name, "Стол");
    EXPECT_EQ(ambient[1], 0.5f);
    EXPECT_EQ(camera_store.camera_count, 1);
    EXPECT_EQ(camera_store.cameras[2].flags, CAMERA_IN_USE);
  }
  camera_store_clear();
  scene_file_seams.ambient = nullptr;
  scene_file_seams.ambient_set = nullptr;
  ucs_release_all();
  // The scene kept is the one saved again, whole.
  std::int32_t count = 0;
  ASSERT_TRUE(scene_save((w_ + "kept.j7").c_str(), 0, &count, nullptr, nullptr, nullptr));
  EXPECT_EQ(count, objects);
}

// The cameras go with the scene file: saved, opened into a scene whose
// cameras the new scene cleared, and saved again, the two files are one from
// the end of the header on. A file placed into the scene (not opened) leaves
// the cameras as they are, and so does one without cameras.
TEST_F(OpenCommandTest, CamerasGoWithTheSceneFile) {
  // The seams come back however the test ends, so no later test saves cameras.
  struct SeamsBack {
    SCENE_FILE_SEAMS kept = scene_file_seams;
    ~SeamsBack() { scene_file_seams = kept; }
  } seams_back;
  scene_file_seams.construction_table = [](std::uint8_t table[324]) { return camera_store_table(table); };
  scene_file_seams.construction_table_read = [](const std::uint8_t table[324], int) {
    camera_store_take_table(table);
  };
  macro_test::scene_line(0);
  camera_store_clear();
  const D_POINT eyes[2] = {{0, -100, 50}, {200, 0, 10}}, target{0, 0, 0};
  for (int i = 0; i < 2; ++i) {
    VIEW_CAMERA& c = camera_store.cameras[i + 1];
    ASSERT_EQ(viewdef_init(&c, &eyes[i], &target, 0), 1);
    c.flags |= CAMERA_IN_USE;
  }
  ASSERT_EQ(viewdef_set_front_clip(&camera_store.cameras[2], 20), 1);
  camera_store.camera_count = 2;
  const CAMERA_STORE before = camera_store;
  std::int32_t count = 0;
  ASSERT_TRUE(scene_save((w_ + "cams.j7").c_str(), 0, &count, nullptr, nullptr, nullptr));
  ASSERT_EQ(scene_open_file((w_ + "cams.j7").c_str()), 3);
  EXPECT_EQ(camera_store.camera_count, 2);
  for (int i = 0; i < CAMERA_MAX; ++i) {
    std::uint8_t a[VIEW_DEF_SIZE], b[VIEW_DEF_SIZE];
    viewdef_write(&before.cameras[i], a);
    viewdef_write(&camera_store.cameras[i], b);
    EXPECT_TRUE(std::equal(a, a + VIEW_DEF_SIZE, b)) << i;
  }
  ASSERT_TRUE(scene_save((w_ + "cams2.j7").c_str(), 0, &count, nullptr, nullptr, nullptr));
  const std::string first = file_text(w_ + "cams.j7"), second = file_text(w_ + "cams2.j7");
  ASSERT_EQ(first.size(), second.size());
  EXPECT_EQ(first.substr(284), second.substr(284));
  // Placed into the scene: the file's cameras are not taken.
  camera_store.cameras[1].flags = 0;
  camera_store.camera_count = 1;
  EXPECT_EQ(maclib_load_info((w_ + "cams.j7").c_str(), 0, nullptr, 0, nullptr), 3);
  EXPECT_EQ(camera_store.camera_count, 1);
  EXPECT_EQ(camera_store.cameras[1].flags, 0);
  // A file without cameras opened: none are left. The file is saved here,
  // with no camera in the store, so what earlier tests left in it or in the
  // seams when the fixture saved its plan does not count.
  const CAMERA_STORE with_cameras = camera_store;
  camera_store_clear();
  ASSERT_TRUE(scene_save((w_ + "bare.j7").c_str(), 0, &count, nullptr, nullptr, nullptr));
  camera_store = with_cameras;
  ASSERT_EQ(scene_open_file((w_ + "bare.j7").c_str()), 3);
  EXPECT_EQ(camera_store.camera_count, 0);
  camera_store_clear();
}

// The scene gives way to the file's objects in one undo step; the scene takes
// the file's name (title, recent files, the name a later save uses), and the
// load is reported with the objects and layers it brought.
TEST_F(OpenCommandTest, OpeningPutsTheFileInPlaceOfTheScene) {
  macro_test::scene_line(0);
  const int steps = undo_count();
  const std::string path = w_ + "plan.j7";
  type({"open \"" + path + "\""});
  EXPECT_EQ(g_new_calls, 1);
  EXPECT_EQ(scene_state.scene_objects.count, sample_count_);
  EXPECT_EQ(undo_count(), steps + 1);
  EXPECT_EQ(g_recent, (std::vector<std::string>{"0" + path}));
  EXPECT_EQ(std::string(app_record->scene_file), path);
  EXPECT_EQ(std::string(scene_info_path(scene_file_state.scene_info_current)), path);
  EXPECT_EQ(g_fits, 1);
  EXPECT_EQ(cmd_state.modified_mark, 0);
  const std::string loaded = txt_load(12570), objects = txt_load(12573), layers = txt_load(12575);
  const std::string report = said(13001, loaded + " " + path + " " + objects + " " + std::to_string(sample_count_) +
                                             " " + layers + " 1");
  const auto lines = shown();
  EXPECT_NE(std::find(lines.begin(), lines.end(), report), lines.end()) << ::testing::PrintToString(lines);
}

// The commit of the opening step marks the scene changed; the Scene window's
// title shows what the load left, which here is no change.
TEST_F(OpenCommandTest, AnOpenedScenesWindowShowsNoChangedMark) {
  ASSERT_TRUE(frame_host().create_frame("Frame", "Ordel"));
  frame_state.scene_window = frame_host().create_child("Scene", "", true, 0);
  model_seams.mark_modified = [] { title_mark_modified(1); };
  const std::string path = w_ + "plan.j7";
  type({"open \"" + path + "\""});
  EXPECT_EQ(frame_host().child_title(frame_state.scene_window), path);
  EXPECT_EQ(scene_is_changed(), 0);
  model_seams.mark_modified = nullptr;
  frame_state.scene_window = nullptr;
  frame_host().destroy_frame();
}

// "new" empties the scene and forgets its file.
TEST_F(OpenCommandTest, NewEmptiesTheSceneAndForgetsItsFile) {
  ASSERT_EQ(scene_open_file((w_ + "plan.j7").c_str()), 3);
  type({"new"});
  EXPECT_EQ(scene_state.scene_objects.count, 0);
  EXPECT_STREQ(app_record->scene_file, "");
  EXPECT_EQ(cmd_state.modified_mark, 0);
  // A scene the furniture module will not let go is kept.
  macro_test::scene_line(0);
  hook_set(HOOK_BEFORE_NEW_SCENE, +[]() -> int { return 0; });
  type({"new"});
  hook_set(HOOK_BEFORE_NEW_SCENE, static_cast<int (*)()>(nullptr));
  EXPECT_EQ(scene_state.scene_objects.count, 1);
  shown();
}

// "mru n" opens the n-th scene of the recent list (the menu's recent-scene
// items run it); a file gone since leaves the list, a number past the list
// says so, and 0 clears the list once the question is answered yes.
TEST_F(OpenCommandTest, MruOpensARecentSceneDropsAGoneOneAndClearsTheList) {
  recent_files_clear(0, 0);
  const std::string plan = w_ + "plan.j7", gone = w_ + "gone.j7";
  recent_files_update(gone.c_str(), 0, 0);
  recent_files_update(plan.c_str(), 0, 0);
  shown();
  type({"mru 1"});
  EXPECT_EQ(scene_state.scene_objects.count, sample_count_);
  EXPECT_EQ(std::string(app_record->scene_file), plan);
  shown();
  type({"mru 2"});
  EXPECT_EQ(recent_count(0), 1);
  char first[260];
  ASSERT_GT(recent_get(first, 1, 0, 0), 0);
  EXPECT_EQ(std::string(first), plan);
  EXPECT_EQ(shown(), (std::vector<std::string>{said(13007, gone)}));
  // Three entries: the fifth is not there.
  for (const char* name : {"a.j7", "b.j7"}) recent_files_update((w_ + name).c_str(), 0, 0);
  ASSERT_EQ(recent_count(0), 3);
  type({"mru 5"});
  char none[128];
  std::snprintf(none, sizeof none, "%s", txt_res_field(13710, 1));
  std::string expected(256, '\0');
  expected.resize(static_cast<std::size_t>(std::snprintf(expected.data(), expected.size(), none, 5)));
  EXPECT_EQ(shown(), (std::vector<std::string>{said(13001, expected)}));
  // A number past 9 is refused and asked again.
  type({"mru 12", "0", "no"});
  EXPECT_EQ(recent_count(0), 3);
  EXPECT_EQ(shown(), (std::vector<std::string>{said(13709)}));
  type({"mru 0", "yes"});
  EXPECT_EQ(recent_count(0), 0);
  shown();
}

// Opened and saved again, a scene gives the bytes it was read from: the load
// leaves no mark of its own on the objects.
TEST_F(OpenCommandTest, AnOpenedSceneSavesToTheBytesItWasReadFrom) {
  ASSERT_EQ(scene_open_file((w_ + "plan.j7").c_str()), 3);
  std::int32_t count = 0;
  ASSERT_TRUE(scene_save((w_ + "again.j7").c_str(), 0, &count, nullptr, nullptr, nullptr));
  EXPECT_EQ(count, sample_count_);
  const std::string again = file_text(w_ + "again.j7"), plan = file_text(w_ + "plan.j7");
  EXPECT_EQ(again.size(), plan.size());
  const auto diff = std::mismatch(again.begin(), again.end(), plan.begin(), plan.end());
  EXPECT_EQ(diff.first, again.end()) << "first difference at byte " << (diff.first - again.begin());
}

// The after-open hook may refuse the scene: the step is cancelled and the
// scene keeps no name.
TEST_F(OpenCommandTest, TheAfterOpenHookCanRefuse) {
  hook_set(HOOK_AFTER_SCENE_LOAD, &after_open);
  const int steps = undo_count();
  g_hook_result = 0;
  EXPECT_EQ(scene_open_file((w_ + "plan.j7").c_str()), 0);
  EXPECT_EQ(undo_count(), steps);
  EXPECT_TRUE(g_recent.empty());
  EXPECT_EQ(app_record->scene_file[0], '\0');
  g_hook_result = 1;
  EXPECT_EQ(scene_open_file((w_ + "plan.j7").c_str()), 3);
  EXPECT_EQ(g_recent.size(), 1u);
}

// A scene that becomes the current one brings its settings: its named views,
// its ambient light and its drawing unit, so that opening a file and saving it
// again writes the same bytes; a program with another unit reads it scaled.
TEST_F(OpenCommandTest, AnOpenedSceneSavesAgainWithItsViewsLightAndUnit) {
  // A camera the damaged files would clear with the scene.
  camera_store_clear();
  const D_POINT eye{0, -100, 50}, target{0, 0, 0};
  ASSERT_EQ(viewdef_init(&camera_store.cameras[2], &eye, &target, 0), 1);
  camera_store.cameras[2].flags |= CAMERA_IN_USE;
  camera_store.camera_count = 1;
  static float ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
  scene_file_seams.ambient = [](float rgba[4]) { std::copy(ambient, ambient + 4, rgba); };
  scene_file_seams.ambient_set = [](const float rgba[4]) { std::copy(rgba, rgba + 4, ambient); };
  const auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const auto save = [&](const std::string& name) {
    std::int32_t count = 0;
    EXPECT_TRUE(scene_save((w_ + name).c_str(), 0, &count, nullptr, nullptr, nullptr));
    return bytes(w_ + name);
  };
  ASSERT_TRUE(sample_scene_fill());
  ASSERT_GT(views_count(), 0);
  const int views = views_count();
  ambient[0] = 0.75f;
  scene_unit_mm_set(2.5);
  save("lit.j7");

  ambient[0] = 0.2f;
  ASSERT_EQ(scene_open_file((w_ + "lit.j7").c_str()), 3);
  EXPECT_EQ(views_count(), views);
  EXPECT_EQ(ambient[0], 0.75f);
  EXPECT_EQ(app_record->merge_load, 0);
  // From the end of the header on (its save counter and times change) the
  // scene comes back whole.
  const std::string lit = bytes(w_ + "lit.j7"), again = save("again.j7");
  EXPECT_TRUE(again.substr(284) == lit.substr(284));
  ASSERT_EQ(scene_open_file((w_ + "again.j7").c_str()), 3);
  EXPECT_EQ(views_count(), views);
  EXPECT_TRUE(save("third.j7").substr(284) == again.substr(284));

  // Read into a program whose unit is 1: the first Point, at (1, 2, 3), comes 2.5 times as far out.
  scene_unit_mm_set(1.0);
  ASSERT_EQ(scene_open_file((w_ + "lit.j7").c_str()), 3);
  ASSERT_EQ(scene_state.scene_objects.first->type, OT_POINT);
  EXPECT_DOUBLE_EQ(ent_data_as<D_POINT>(scene_state.scene_objects.first)->z, 7.5);
  scene_file_seams.ambient = nullptr;
  scene_file_seams.ambient_set = nullptr;
}

// A file of one Point at (1, 2, 3).
void save_point(const std::string& path) {
  ENT_HEADER* p = obj_alloc(OT_POINT);
  *ent_data_as<D_POINT>(p) = D_POINT{1, 2, 3};
  p->colour = 7;
  p->line_scale = 1.0f;
  lst_append_in_slot(0, &scene_state.scene_objects, p);
  std::int32_t count = 0;
  ASSERT_TRUE(scene_save(path.c_str(), 0, &count, nullptr, nullptr, nullptr));
  ASSERT_TRUE(scene_model_new());
}

// Read into a scene that holds objects: they stay, the views keep their
// places and the title its modified mark; the extents cover both.
TEST_F(OpenCommandTest, ReadingIntoAFilledSceneAddsToIt) {
  save_point(w_ + "point.j7");
  macro_test::scene_line(-50);
  scene_state.scene_extents[0] = D_POINT{-50, 0, 0};
  scene_state.scene_extents[1] = D_POINT{-49, 0, 0};
  title_mark_modified(1);
  const double tol = geo_tolerance;  // the new extents rescale it
  EXPECT_EQ(scene_read_into((w_ + "point.j7").c_str(), nullptr, nullptr, 0, nullptr, 0), 3);
  EXPECT_EQ(scene_state.scene_objects.count, 2);
  EXPECT_EQ(g_fits, 0);
  EXPECT_EQ(cmd_state.modified_mark, 1);
  EXPECT_EQ(scene_state.scene_extents[0].x, -50);
  EXPECT_EQ(scene_state.scene_extents[1].z, 3 + 100 * tol);
}

// A lone point gives extents of 200 tolerances on every axis around it.
TEST_F(OpenCommandTest, ALonePointGetsRoomAroundIt) {
  save_point(w_ + "point.j7");
  const double room = 100 * geo_tolerance;  // the tolerance before the extents rescale it
  EXPECT_EQ(scene_read_into((w_ + "point.j7").c_str(), nullptr, nullptr, 0, nullptr, 0), 3);
  ASSERT_EQ(scene_state.scene_objects.count, 1);
  EXPECT_DOUBLE_EQ(scene_state.scene_extents[0].x, 1 - room);
  EXPECT_DOUBLE_EQ(scene_state.scene_extents[1].y, 2 + room);
  EXPECT_DOUBLE_EQ(scene_state.scene_extents[0].z, 3 - room);
}

// A scene kept in a file library, a compound file or a ZIP archive, opens
// from its member.
TEST_F(OpenCommandTest, AMemberOfAFileLibraryOpens) {
  if (!pack_library_loaded()) {
    ASSERT_EQ(zip_bind_library(), 1);
  }
  const std::string bytes = file_text(w_ + "plan.j7");
  CCompoundLibVrt compound;
  CZipFileLibVrt zip;
  for (CFileLibVRT* lib : {static_cast<CFileLibVRT*>(&compound), static_cast<CFileLibVRT*>(&zip)}) {
    const std::string file = w_ + (lib == &zip ? "lib.zip" : "lib.ziz");
    ASSERT_TRUE(lib->Create(file.c_str(), "", "*.*", '|'));
    ASSERT_TRUE(lib->AddFile("plan.j7", 1));
    ASSERT_GT(lib->Write(bytes.data(), static_cast<std::int32_t>(bytes.size())), 0);
    ASSERT_TRUE(lib->Close());
    EXPECT_EQ(scene_open_file((file + "|plan.j7").c_str()), 3) << file;
    EXPECT_EQ(scene_state.scene_objects.count, sample_count_) << file;
  }
}

std::string g_item;
int g_browse_answer = 0;
int chosen_item(char* path) {
  std::snprintf(path, 260, "%s", g_item.c_str());
  return g_browse_answer;
}

// browse: the library browser's choice inserted (one undo step, the path
// remembered) or opened as the scene; a cancel answers 2; without a browser
// it is not available.
TEST_F(OpenCommandTest, BrowseInsertsOrOpensTheChosenItem) {
  g_item = w_ + "plan.j7";
  browse_folder[0] = browse_last_inserted[0] = '\0';
  EXPECT_EQ(cmd_browse(), 0);
  EXPECT_EQ(shown(), (std::vector<std::string>{said(5367)}));

  browse_seams.library_browse = &chosen_item;
  g_browse_answer = 0;
  EXPECT_EQ(cmd_browse(), 2);
  EXPECT_EQ(scene_state.scene_objects.count, 0);
  g_browse_answer = 3;
  macro_test::scene_line(0);
  const int steps = undo_count();
  type({"browse"});
  EXPECT_EQ(scene_state.scene_objects.count, sample_count_ + 1);
  EXPECT_EQ(g_new_calls, 0);
  EXPECT_EQ(undo_count(), steps + 1);
  EXPECT_EQ(std::string(browse_folder), g_item);
  EXPECT_EQ(std::string(browse_last_inserted), g_item);
  type({"undo 1"});
  EXPECT_EQ(scene_state.scene_objects.count, 1);

  // Opened: the scene's own objects give way to the item's, and the next
  // browse starts from it.
  app_state.scene_changed = 0;
  g_browse_answer = 2;
  g_item.clear();
  browse_seams.library_browse = [](char* path) {
    g_item = path;
    return g_browse_answer;
  };
  type({"browse"});
  EXPECT_EQ(g_new_calls, 1);
  EXPECT_EQ(scene_state.scene_objects.count, sample_count_);
  EXPECT_EQ(g_item, w_ + "plan.j7");
  browse_seams.library_browse = nullptr;
  browse_folder[0] = browse_last_inserted[0] = '\0';
}

// append: a scene file by a name without folder and extension (completed
// with the last appended folder), then a member of an archive, which stays
// open for the next member; another archive takes its place. Each append is
// one undo step and reports the objects added.
TEST_F(OpenCommandTest, AppendAddsAFileOrAnArchiveMemberKeepingTheArchiveOpen) {
  if (!pack_library_loaded()) {
    ASSERT_EQ(zip_bind_library(), 1);
  }
  append_state_reset();
  const std::string bytes = file_text(w_ + "plan.j7");
  for (const char* name : {"lib.zip", "other.zip"}) {
    CZipFileLibVrt zip;
    ASSERT_TRUE(zip.Create((w_ + name).c_str(), "", "*.*", '|'));
    ASSERT_TRUE(zip.AddFile("plan.j7", 1));
    ASSERT_GT(zip.Write(bytes.data(), static_cast<std::int32_t>(bytes.size())), 0);
    ASSERT_TRUE(zip.AddFile("LibInfo.txt", 1));
    const std::string info = std::string("Objects of ") + name + "\r\nsecond line";
    ASSERT_GT(zip.Write(info.data(), static_cast<std::int32_t>(info.size())), 0);
    ASSERT_TRUE(zip.Close());
  }
  append_state().last_folder = w_;
  const int steps = undo_count();
  type({"append \"plan\""});
  EXPECT_EQ(scene_state.scene_objects.count, sample_count_);
  EXPECT_EQ(undo_count(), steps + 1);
  const std::vector<std::string> lines = shown();
  const std::string report = lines.empty() ? "" : lines.back();
  EXPECT_NE(report.find(txt_load(12570)), std::string::npos) << report;
  EXPECT_NE(report.find(std::string(txt_load(12573)) + " " + std::to_string(sample_count_)), std::string::npos)
      << report;

  type({"append \"lib.zip|plan.j7\"", "append \"lib.zip|plan.j7\""});
  EXPECT_EQ(scene_state.scene_objects.count, 3 * sample_count_);
  EXPECT_EQ(append_state().archive_opens, 1);
  ASSERT_TRUE(append_state().archive);
  EXPECT_EQ(append_state().archive->title, "Objects of lib.zip");
  EXPECT_EQ(append_state().last_member, "plan.j7");
  type({"append \"other.zip|plan.j7\""});
  EXPECT_EQ(append_state().archive_opens, 2);
  EXPECT_EQ(append_state().archive_path, w_ + "other.zip");
  EXPECT_EQ(scene_state.scene_objects.count, 4 * sample_count_);
  type({"undo 1"});
  EXPECT_EQ(scene_state.scene_objects.count, 3 * sample_count_);

  // A bare archive: its object picker opens at the last member, OK takes it.
  tmpl_language_finder_install();
  plat::headless_ui().clear_scripts();
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\npress 1\n").empty());
  type({"append \"other.zip\""});
  plat::tmpl_set_finder(nullptr);
  EXPECT_TRUE(plat::headless_ui().take_dialog_steps().empty());
  EXPECT_EQ(scene_state.scene_objects.count, 4 * sample_count_);
  EXPECT_EQ(append_state().archive_opens, 2);
  plat::headless_ui().clear_scripts();
  append_state_reset();
}

// append on Enter: the file dialog shows the insertion's two switches as
// check boxes; they change when the dialog is confirmed, not when cancelled.
TEST_F(OpenCommandTest, AppendFileDialogCarriesTheInsertionSwitches) {
  append_state_reset();
  append_state().last_folder = w_;
  const INSERT_OPTIONS before = insert_options;
  insert_options = {0, 0};
  plat::HeadlessUi& ui = plat::headless_ui();
  ui.clear_file_choices();
  ui.push_file_press(plat::file_control_answer(433, 1));
  ui.push_file_press(plat::file_control_answer(434, 1));
  ui.push_file_choice(w_ + "plan.j7", 1);
  type({"append", ""});
  EXPECT_EQ(scene_state.scene_objects.count, sample_count_);
  EXPECT_EQ(insert_options.to_current_layer, 1);
  EXPECT_EQ(insert_options.apply_configuration, 1);
  // Switched off, then cancelled: they stay on and nothing is added.
  ui.push_file_press(plat::file_control_answer(433, 0));
  ui.push_file_choice("", 1);
  type({"append", ""});
  EXPECT_EQ(scene_state.scene_objects.count, sample_count_);
  EXPECT_EQ(insert_options.to_current_layer, 1);
  ui.clear_file_choices();
  insert_options = before;
  append_state_reset();
}

// What append refuses: a missing file (12529, asked again), a member that is
// not there or whose name climbs out of its folder, and a file that is no
// archive (13007 each, nothing added, the archive forgotten).
TEST_F(OpenCommandTest, AppendRefusesMissingFilesMembersAndBrokenArchives) {
  if (!pack_library_loaded()) {
    ASSERT_EQ(zip_bind_library(), 1);
  }
  append_state_reset();
  append_state().last_folder = w_;
  std::ofstream(w_ + "broken.zip") << "PK not really";
  {
    CZipFileLibVrt zip;
    ASSERT_TRUE(zip.Create((w_ + "lib.zip").c_str(), "", "*.*", '|'));
    ASSERT_TRUE(zip.AddFile("plan.j7", 1));
    const std::string bytes = file_text(w_ + "plan.j7");
    ASSERT_GT(zip.Write(bytes.data(), static_cast<std::int32_t>(bytes.size())), 0);
    ASSERT_TRUE(zip.Close());
  }
  const int steps = undo_count();
  type({"append \"missing\"", "<esc>"});
  EXPECT_EQ(shown().front(), said(12529) + ": " + w_ + "missing.j7");
  for (const char* line : {"append \"lib.zip|none.j7\"", "append \"lib.zip|../plan.j7\"", "append \"broken.zip|plan.j7\""}) {
    type({line});
    const std::vector<std::string> lines = shown();
    ASSERT_FALSE(lines.empty()) << line;
    EXPECT_EQ(lines.front().rfind(said(13007), 0), 0u) << line << ": " << lines.front();
  }
  EXPECT_FALSE(append_state().archive);
  EXPECT_EQ(scene_state.scene_objects.count, 0);
  EXPECT_EQ(undo_count(), steps);

  struct Case {
    const char* name;
    bool safe;
  };
  const Case cases[] = {{"plan.j7", true},   {"sub\\plan.j7", true}, {"..\\plan.j7", false}, {"a/../b.j7", false},
                        {"/etc/passwd", false}, {"\\x.j7", false}, {"c:x.j7", false},       {"", false},
                        {"a..b.j7", true}};
  for (const Case& c : cases) EXPECT_EQ(append_member_name_safe(c.name), c.safe) << c.name;
  append_state_reset();
}

}  // namespace
