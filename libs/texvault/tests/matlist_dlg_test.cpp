// The material list answered headless: what it lists and counts, the number
// of a selection, the preview it drives, the title it stores, selection mode,
// and removing after the question.
#include "libs/texvault/matlist_dlg.h"

#include <gtest/gtest.h>

#include "libs/texvault/state.h"
#include "libs/texvault/tests/spy_host.h"
#include "libs/texvault/texts.h"
#include "platform/com/classes.h"
#include "platform/com/table_dispatch.h"
#include "platform/image/picture.h"
#include "platform/text/codepage.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

// Named: the tests of this folder build as one unit.
namespace matlist_test {

using namespace texvault;
using Step = plat::HeadlessUi::DialogStep;

// Builds one scripted action. Which fields matter depends on the kind: Select and DoubleClick use
// value as the row, while SetText uses text.
Step step(Step::Kind kind, int id, int value = 0, const std::string& text = {}) {
  Step s;
  s.kind = kind, s.id = id, s.value = value, s.text = text;
  return s;
}
// The row is the position in the sorted list, not the material number: in the fixture's library
// row 1 is "Elm", which is record 4.
Step select(int row) { return step(Step::Select, 201, row); }
Step dbl(int row) { return step(Step::DoubleClick, 201, row); }
Step press(int id) { return step(Step::Press, id); }

// What the dialog showed after one command message.
struct Shown {
  std::vector<std::string> names;
  int selection = -1;
  std::string total, number, title;
  bool add_visible = false;
  // Two pixels of the texture frame, the top left one and the one at column 40, row 40. Both stay
  // 0 when the frame has no surface or no pixels.
  std::uint32_t frame_corner = 0, frame_middle = 0;
};

// What the list dialog shows now.
Shown shown_now(plat::TmplDialog& d) {
  Shown s;
  for (int i = 0; i < d.list_count(201); ++i) s.names.push_back(d.list_text(201, i));
  s.selection = d.list_selection(201);
  s.total = d.text(203), s.number = d.text(204), s.title = d.text(202);
  s.add_visible = d.visible(207);
  std::vector<std::uint32_t> pixels;
  plat::Surface2D* frame = plat::ui().window_surface(plat::ui().dialog_item(d.handle(), 206));
  if (frame && frame->read_pixels(pixels) && !pixels.empty()) {
    s.frame_corner = pixels[0];
    // Pixels lie row by row, so column 40 of row 40 is at 40 * width + 40; with a width of 100
    // that is index 4040.
    s.frame_middle = pixels[static_cast<std::size_t>(40 * frame->width() + 40)];
  }
  return s;
}

// Notes the list after each command of its own.
struct ListSpy {
  ListSpy() {
    // The handler runs once when the dialog opens and once per command, so shown.front() is the
    // opening state and shown.back() the state after the last command. The name test leaves other
    // dialogs out.
    host.seen = [this](plat::TmplDialog& d, unsigned message, std::uintptr_t) {
      if ((message == plat::WM_COMMAND || message == plat::WM_INITDIALOG) && d.name() == "#201")
        shown.push_back(shown_now(d));
    };
  }
  texvault_test::SpyHost host;
  std::vector<Shown> shown;
};

// A stand-in for the material viewer that keeps the calls it gets.
struct ViewerCall {
  plat::DISPID id;
  std::vector<float> args;
};
// Kept outside the viewer because the factory makes each viewer for the dialog, and the calls must
// still be readable after the dialog is gone. SetUp empties the list.
std::vector<ViewerCall> g_viewer_calls;

class Viewer final : public plat::TableDispatch {
 public:
  // The table gives each member its name, its call number and its argument count: three for a
  // colour, one for a single value. The tests compare these numbers with the kNvx constants.
  Viewer()
      : TableDispatch(plat::IID_IDispatch,
                      {{"Nvx_SetSphTransparent", 6, plat::MemberKind::method, 1},
                       {"Nvx_SetSphShininnes", 7, plat::MemberKind::method, 1},
                       {"Nvx_SetSphColorF", 8, plat::MemberKind::method, 3},
                       {"Nvx_SetSphDiffuseF", 9, plat::MemberKind::method, 3},
                       {"Nvx_SetSphEmissionF", 10, plat::MemberKind::method, 3},
                       {"Nvx_SetSphSpecularF", 11, plat::MemberKind::method, 3}}) {}

 protected:
  HRESULT invoke_member(const plat::Member& m, std::uint16_t, plat::DISPPARAMS& p, plat::Variant*, plat::EXCEPINFO*,
                        std::uint32_t*) override {
    ViewerCall call{m.id, {}};
    // COM passes arguments in reverse, the last one in rgvarg[0]. Counting down restores the
    // written order, so three arguments are read from 2, 1, 0, and with none the loop does not
    // run.
    for (std::uint32_t i = p.cArgs; i-- > 0;) {
      const auto v = p.rgvarg[i].to_double();
      // An argument that is not a number is noted as -1, a value none of the comparisons expects.
      call.args.push_back(v ? static_cast<float>(v.value) : -1.0f);
    }
    g_viewer_calls.push_back(call);
    return S_OK;
  }
};

// Lives on the stack of the test that registers it, so its reference counts are fixed numbers and
// Release deletes nothing. The test must revoke it before it goes out of scope.
class ViewerFactory final : public plat::IClassFactory {
 public:
  HRESULT QueryInterface(plat::REFIID iid, void** out) override {
    *out = nullptr;
    if (iid != plat::IID_IUnknown && iid != plat::IID_IClassFactory) return E_NOINTERFACE;
    *out = this;
    return S_OK;
  }
  std::uint32_t AddRef() override { return 2; }
  std::uint32_t Release() override { return 1; }
  HRESULT CreateInstance(plat::IUnknown* outer, plat::REFIID iid, void** out) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* v = new Viewer;
    const HRESULT hr = v->QueryInterface(iid, out);
    // Gives up the factory's own reference. The caller keeps the one from QueryInterface, and if
    // that call failed the viewer is destroyed here.
    v->Release();
    return hr;
  }
  HRESULT LockServer(int) override { return S_OK; }
};

// The stand-in properties dialog: the materials it was asked for, and its answer.
std::vector<int> g_props_asked;
// The slot is a plain function pointer and cannot carry state, so the answer and the list of
// questions are globals that SetUp resets for each test.
int g_props_answer = plat::IDCANCEL;
int scripted_properties(plat::WindowHandle, int i) {
  g_props_asked.push_back(i);
  return g_props_answer;
}

class MaterialList : public ::testing::Test {
 protected:
  // Five records: 0 and 2 removed; "Oak" at 1, "ash" at 3, "Elm" at 4.
  void SetUp() override {
    auto lib = std::make_unique<CMatLibrary>();
    ASSERT_TRUE(lib->Create(dir.path().string(), "lib", "Wood"));
    MatRecord oak;
    oak.diffuse[0] = 0.25f;
    oak.transparency = 0.5f;
    oak.shininess = 64;
    for (const char* n : {"Pine", "Oak", "Gone", "ash", "Elm"}) ASSERT_TRUE(lib->AddMaterial({n, 0}, oak));
    // "Tmp" has to go in while slot 2 is the only free one. Had "Pine" been removed first, "Tmp"
    // would have taken slot 0.
    ASSERT_TRUE(lib->RemoveMaterial(2));
    ASSERT_TRUE(lib->AddMaterial({"Tmp", 0}, MatRecord{}));  // into slot 2
    ASSERT_TRUE(lib->RemoveMaterial(2));
    ASSERT_TRUE(lib->RemoveMaterial(0));
    // The dialog works on the library in the module state, so ownership moves there, and TearDown
    // releases it.
    module_state().library = std::move(lib);
    saved_slots = editor_slots();
    editor_slots().material_properties = scripted_properties;
    g_props_asked.clear();
    g_props_answer = plat::IDCANCEL;
    g_viewer_calls.clear();
  }
  void TearDown() override {
    release_library();
    editor_slots() = saved_slots;
  }
  int run(std::vector<Step> steps, bool choose = false, int* chosen = nullptr) {
    // The steps must be queued first, because DoModal returns only when the dialog has ended.
    boxes.ui().push_dialog_steps(std::move(steps));
    CMatListDlg dialog;
    dialog.selection_mode = choose;
    const int code = dialog.DoModal(nullptr);
    if (chosen) *chosen = dialog.chosen();
    return code;
  }
  const Shown& last() const { return spy.shown.back(); }
  ListSpy spy;
  ordel_test::HeadlessBoxes boxes;
  ordel_test::TempFolder dir{"texvault_matlist"};
  EditorSlots saved_slots;
};


TEST_F(MaterialList, ListsWhatIsNotRemovedSortedAndNumbersTheSelection) {
  EXPECT_EQ(run({select(1), step(Step::Esc, 0)}), plat::IDCANCEL);
  ASSERT_GE(spy.shown.size(), 2u);
  const Shown& start = spy.shown.front();
  // The order ignores case: by byte values "ash" would come last, after "Oak".
  EXPECT_EQ(start.names, (std::vector<std::string>{"ash", "Elm", "Oak"}));
  EXPECT_EQ(start.total, plat::utf8_to_cp1251("Всего 3"));
  EXPECT_EQ(start.number, "---");
  EXPECT_EQ(start.title, "Wood");
  EXPECT_TRUE(start.add_visible);
  EXPECT_EQ(last().number, "5");  // "Elm" is record 4
}

TEST_F(MaterialList, TheSelectionDrivesThePreviewAndTheTextureFrame) {
  std::uint32_t cookie = 0;
  ViewerFactory factory;
  ASSERT_EQ(plat::CoRegisterClassObject(*plat::guid_from_text(kViewerClassId), &factory, plat::CLSCTX_INPROC_SERVER,
                                        &cookie),
            S_OK);
  // "Elm" gets a red texture; "Oak" has none.
  plat::Picture red;
  red.create(8, 8, 24);
  red.clear(0x0000FF);
  ASSERT_EQ(red.save(dir.str() + "red.jpg", plat::PictureFormat::Jpeg), 0);
  CMatLibrary& lib = *module_state().library;
  ASSERT_TRUE(lib.AddPicture(dir.str() + "red.jpg", "red"));
  MatRecord elm;
  // The record is read, changed in one field and written back, so the other fields of "Elm" keep
  // their values.
  ASSERT_TRUE(lib.ReadMatRecord(4, elm));
  elm.picture = 1;
  ASSERT_TRUE(lib.UpdateMaterial(lib.index_record(4), elm, 4));

  run({select(1), select(2), step(Step::Esc, 0)});
  plat::CoRevokeClassObject(cookie);
  ASSERT_GE(spy.shown.size(), 3u);
  // Counted from the end: the last entry belongs to Esc, the one before it to "Oak" and the third
  // from last to "Elm".
  const Shown& with_texture = spy.shown[spy.shown.size() - 3];
  const Shown& without = spy.shown[spy.shown.size() - 2];
  EXPECT_EQ(with_texture.number, "5");
  // JPEG does not keep colours exactly, so red may miss 255 by up to 8 and blue only has to stay
  // below 16.
  EXPECT_NEAR(int(with_texture.frame_middle & 0xFF), 255, 8);  // red, 0x00BBGGRR
  EXPECT_LT(int(with_texture.frame_middle >> 16 & 0xFF), 16);
  EXPECT_EQ(without.number, "2");
  EXPECT_EQ(without.frame_corner & 0xFFFFFF, 0x808080u);  // the no-texture bitmap's border
  // Oak's sphere: its colours, transparency 0.5 and shininess 64, the last six calls.
  ASSERT_GE(g_viewer_calls.size(), 6u);
  // Earlier selections send calls too. "Oak" was selected last, so its calls are the final six.
  const std::vector<ViewerCall> oak(g_viewer_calls.end() - 6, g_viewer_calls.end());
  EXPECT_EQ(oak[0].id, kNvxSetSphColorF);
  EXPECT_EQ(oak[1].id, kNvxSetSphDiffuseF);
  // Only the first component was set in SetUp, to 0.25; the other two show the record's default of
  // 0.5.
  EXPECT_EQ(oak[1].args, (std::vector<float>{0.25f, 0.5f, 0.5f}));
  EXPECT_EQ(oak[2].id, kNvxSetSphSpecularF);
  EXPECT_EQ(oak[3].id, kNvxSetSphEmissionF);
  EXPECT_EQ(oak[4].id, kNvxSetSphTransparent);
  EXPECT_EQ(oak[4].args, std::vector<float>{0.5f});
  EXPECT_EQ(oak[5].id, kNvxSetSphShininnes);
  EXPECT_EQ(oak[5].args, std::vector<float>{64.0f});
}

TEST_F(MaterialList, OkStoresTheTitleCancelDoesNot) {
  EXPECT_EQ(run({step(Step::SetText, 202, 0, "Changed"), step(Step::Esc, 0)}), plat::IDCANCEL);
  EXPECT_EQ(module_state().library->title(), "Wood");
  EXPECT_EQ(run({step(Step::SetText, 202, 0, std::string(70, 'x')), press(210)}), plat::IDOK);
  // The title is read from the files by a second library, which shows that OK stored it and did
  // not only change it in memory. The 70 characters are cut to kTitleLength.
  CMatLibrary reread;
  ASSERT_TRUE(reread.Open(module_state().library->base() + ".iml"));
  EXPECT_EQ(reread.title(), std::string(kTitleLength, 'x'));
}

TEST_F(MaterialList, SelectionModeGivesTheNumberOfTheChosenMaterial) {
  struct Case {
    std::vector<Step> steps;
    int code, chosen;
  };
  // The chosen number is the record index plus 1, which leaves 0 for no choice: "ash" is record 3
  // and gives 4. After Esc the number is still that of the selection, so a caller must look at the
  // code first.
  const Case cases[] = {
      {{dbl(0)}, plat::IDOK, 4},                    // "ash"
      {{select(2), press(210)}, plat::IDOK, 2},     // "Oak" by OK
      {{press(210)}, plat::IDOK, 0},                // nothing chosen
      {{select(2), step(Step::Esc, 0)}, plat::IDCANCEL, 2},
  };
  for (const Case& c : cases) {
    // A value the dialog does not give, so a result that was never written would be noticed.
    int chosen = -5;
    spy.shown.clear();
    EXPECT_EQ(run(c.steps, true, &chosen), c.code);
    EXPECT_EQ(chosen, c.chosen);
    EXPECT_FALSE(spy.shown.front().add_visible);
  }
  // In selection mode a double click chooses the material and ends the dialog instead of opening
  // its properties.
  EXPECT_TRUE(g_props_asked.empty());
}

TEST_F(MaterialList, ChangeAndAddGoThroughThePropertiesDialog) {
  g_props_answer = plat::IDOK;
  run({select(1), press(208), dbl(2), press(207), step(Step::Esc, 0)});
  // Changing "Elm" asks for record 4 and the double click on "Oak" for record 1, while adding
  // passes -1 for a new material.
  EXPECT_EQ(g_props_asked, (std::vector<int>{4, 1, -1}));
  ASSERT_GE(spy.shown.size(), 3u);
  EXPECT_EQ(spy.shown[spy.shown.size() - 3].selection, 2);  // the double-clicked position selected again
  EXPECT_EQ(last().selection, -1);                          // adding fills the list afresh
}

TEST_F(MaterialList, RemovingAsksFirstAndKeepsThePosition) {
  // The No keeps "Elm" and the first Yes removes it. "Oak" then moves up to row 1, where the
  // second select finds it for the last Yes.
  boxes.ui().push_answers({plat::IDNO, plat::IDYES, plat::IDYES});
  run({select(1), press(209), press(209), select(1), press(209), step(Step::Esc, 0)});
  ASSERT_EQ(boxes.count(), 3u);
  EXPECT_NE(boxes.shown()[0].text.find("Elm"), std::string::npos);
  // "Elm" removed, then "Oak" at the same position; "ash" is left, unselected.
  EXPECT_EQ(last().names, std::vector<std::string>{"ash"});
  // The list now has one row, so position 1 no longer exists and nothing is selected.
  EXPECT_EQ(last().selection, -1);
  EXPECT_EQ(last().total, plat::utf8_to_cp1251("Всего 1"));
  CMatLibrary reread;
  ASSERT_TRUE(reread.Open(module_state().library->base() + ".iml"));
  // The removed records keep their numbers as marked slots, so "ash" is still record 3.
  EXPECT_TRUE(reread.index_record(4).removed());
  EXPECT_TRUE(reread.index_record(1).removed());
  EXPECT_FALSE(reread.index_record(3).removed());
}

}  // namespace matlist_test
