// The application's automation objects reached as a script reaches them:
// through the class table by the braced class id, names resolved and members
// read and written by dispatch calls over real panels of the panel store.
#include "frame/automation/automation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/commands/cmdreg.h"
#include "frame/commands/vocabulary.h"
#include "frame/panels/panel_views.h"
#include "frame/settings_file/acf.h"
#include "frame/tests/panels/panel_fixture.h"
#include "platform/com/classes.h"

namespace {

using plat::Variant;

// Sets up a headless frame with two docked panels and registers automation over them. The tests
// then start from application() and walk down to the screen, the panel collection and its items by
// name.
class AutomationTest : public panel_test::PanelFixture {
 protected:
  void SetUp() override {
    PanelFixture::SetUp();
    // A fatal failure in the base's SetUp only leaves that function, so it has to be asked for
    // here before anything is built on the panel store.
    if (HasFatalFailure()) return;
    vocab_register_core();
    vocab_register_autonames();
    ASSERT_TRUE(cmdreg_build_autoname_index());
    // The band order is global and one test rewrites it, so the four values are kept here and put
    // back in TearDown.
    std::memcpy(saved_order_, dock_band_order_value(), sizeof saved_order_);
    ASSERT_TRUE(headless_frame_host().create_frame("Frame", "Ordel"));
    // The placement test and the accessor test both rely on this maximized start: they expect to
    // read window state 3.
    headless_frame_host().show_frame_maximized();
    ASSERT_EQ(automation_register(), 1);
    // The top's forbid flag moved up by four bits forbids floating instead, which is why the
    // docking test is offered 1 to 4 alone.
    first_ = handler_panel(0, 100, 30, PANEL_HAS_IMAGE | PANEL_HAS_LABEL | (PANEL_FORBID_TOP << 4));
    second_ = handler_panel(2, 30, 100);
    dock(first_, 0);
    dock(second_, 2);
    panels_rebuild(1);
  }
  // Automation goes first and the base's panel store last, so that what the test built on the
  // store is taken down before the store itself.
  void TearDown() override {
    automation_shutdown();
    dock_band_order_set(saved_order_);
    cmdreg_free();
    PanelFixture::TearDown();
  }
  // The application as a script makes it.
  static plat::ComPtr<plat::IDispatch> application() {
    // The EXPECT forms are used because the ASSERT ones need a function that returns void. A
    // failure is thus recorded while the function goes on, and the pointer returned may be empty.
    plat::CLSID clsid;
    EXPECT_EQ(plat::CLSIDFromProgID(AUTOMATION_CLSID_TEXT, &clsid), S_OK);
    plat::ComPtr<plat::IDispatch> app;
    EXPECT_EQ(plat::CoCreateInstance(clsid, nullptr, plat::CLSCTX_LOCAL_SERVER, plat::IID_IDispatch, app.put_void()),
              S_OK);
    return app;
  }
  // Resolves the name and then reads by id, the two calls a late-bound script makes. When the name
  // is unknown its error is returned and out is left untouched.
  static HRESULT get(plat::IDispatch* object, const char* name, Variant* out) {
    plat::DISPID id = 0;
    const HRESULT hr = plat::dispatch_id_of(object, name, &id);
    if (FAILED(hr)) return hr;
    return plat::dispatch_call(object, id, plat::DISPATCH_PROPERTYGET, {}, out);
  }
  // Works like get, with the value as the single argument and no place for a result, since a
  // property put gives none back.
  static HRESULT put(plat::IDispatch* object, const char* name, Variant value) {
    plat::DISPID id = 0;
    const HRESULT hr = plat::dispatch_id_of(object, name, &id);
    if (FAILED(hr)) return hr;
    return plat::dispatch_call(object, id, plat::DISPATCH_PROPERTYPUT, {std::move(value)}, nullptr);
  }
  // Gives null when the member holds something other than an object, so that callers can test the
  // pointer before they go on.
  static plat::IDispatch* object(plat::IDispatch* from, const char* name) {
    Variant v;
    EXPECT_EQ(get(from, name, &v), S_OK) << name;
    return v.vt() == plat::VT_DISPATCH ? v.dispatch() : nullptr;  // static objects: no reference is needed
  }
  // Id 0 is the default member, reached when a script writes Panels(1). That syntax does not tell
  // a call from a read, hence both flags together.
  static HRESULT item(plat::IDispatch* collection, int index, Variant* out) {
    return plat::dispatch_call(collection, 0, plat::DISPATCH_METHOD | plat::DISPATCH_PROPERTYGET,
                               {Variant::from_i4(index)}, out);
  }
  // A value that does not convert comes out as its type number in angle brackets, so that a failed
  // comparison shows what arrived instead.
  static std::string text(const Variant& v) {
    const auto t = v.to_utf8();
    return t ? t.value : "<" + std::to_string(v.vt()) + ">";
  }

  std::int32_t first_ = 0, second_ = 0;
  std::int32_t saved_order_[4]{};
};

TEST_F(AutomationTest, NamesResolveWithoutRegardToCaseAndOnlyWhereTheyBelong) {
  auto app = application();
  ASSERT_TRUE(app);
  plat::IDispatch* screen = object(app.get(), "screen");
  ASSERT_NE(screen, nullptr);
  plat::IDispatch* panels = object(screen, "PANELS");
  ASSERT_NE(panels, nullptr);
  // Membership is checked in both directions: Line belongs to the application and the screen under
  // the same id, 999, but not to the collection, while Item belongs to the collection and not to
  // the screen.
  const struct {
    plat::IDispatch* object;
    const char* name;
    HRESULT hr;
    plat::DISPID id;
  } cases[] = {
      {panels, "item", S_OK, 0},     {panels, "ITEM", S_OK, 0},          {screen, "LINE", S_OK, 999},
      {app.get(), "line", S_OK, 999}, {panels, "Line", DISP_E_UNKNOWNNAME, -1}, {screen, "Item", DISP_E_UNKNOWNNAME, -1},
      {screen, "sidepr", S_OK, 31},  {panels, "count", S_OK, 6},         {screen, "Nothing", DISP_E_UNKNOWNNAME, -1},
  };
  for (const auto& c : cases) {
    // The odd start value shows that an unknown name really writes -1 and does not just leave the
    // id as it was.
    plat::DISPID id = 12345;
    EXPECT_EQ(plat::dispatch_id_of(c.object, c.name, &id), c.hr) << c.name;
    EXPECT_EQ(id, c.id) << c.name;
  }
  // Named arguments are not taken: the second name gets -1.
  const std::u16string a = plat::dispatch_name("Item"), b = plat::dispatch_name("x");
  // The first name is the member and those after it name its arguments. Item still gets its id 0
  // although the call as a whole reports an unknown name.
  const OLECHAR* names[] = {a.c_str(), b.c_str()};
  plat::DISPID ids[2] = {7, 7};
  EXPECT_EQ(panels->GetIDsOfNames(plat::IID_NULL, names, 2, 0, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], 0);
  EXPECT_EQ(ids[1], -1);
  // The interface id parameter is reserved in COM and has to be IID_NULL; another id is refused
  // even with a known name.
  EXPECT_EQ(panels->GetIDsOfNames(plat::IID_IDispatch, names, 1, 0, ids), DISP_E_UNKNOWNINTERFACE);
}

TEST_F(AutomationTest, PanelItemsCountFromOneAndKeepTheirObject) {
  auto app = application();
  plat::IDispatch* panels = object(object(app.get(), "Screen"), "Panels");
  ASSERT_NE(panels, nullptr);
  Variant count;
  ASSERT_EQ(get(panels, "Count", &count), S_OK);
  EXPECT_EQ(count.integer(), 2);
  Variant v;
  // With two panels the valid indexes are 1 and 2, so 0 and 3 are the nearest ones outside at
  // either end.
  EXPECT_EQ(item(panels, 0, &v), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(item(panels, 3, &v), DISP_E_MEMBERNOTFOUND);
  Variant one, again;
  ASSERT_EQ(item(panels, 1, &one), S_OK);
  ASSERT_EQ(item(panels, 1, &again), S_OK);
  ASSERT_EQ(one.vt(), plat::VT_DISPATCH);
  // Asking twice for the same index must give the same object, so a script may compare items or
  // hold on to one.
  EXPECT_EQ(one.dispatch(), again.dispatch());
  Variant name;
  ASSERT_EQ(get(one.dispatch(), "Name", &name), S_OK);
  // The expected name is the letter H followed by the panel's index in the store.
  EXPECT_EQ(text(name), "H" + std::to_string(first_));
  // The name is read-only.
  EXPECT_EQ(put(one.dispatch(), "Name", Variant::from_utf8("X")), DISP_E_BADVARTYPE);
  // "Count" takes no arguments; a put of an object member fails.
  EXPECT_EQ(plat::dispatch_call(panels, 6, plat::DISPATCH_PROPERTYGET, {Variant::from_i4(1)}, &v),
            DISP_E_BADPARAMCOUNT);
  // Panels is an object member that can be read but not replaced, so the put is refused whatever
  // the value is.
  EXPECT_EQ(put(object(app.get(), "Screen"), "Panels", Variant::from_i4(1)), DISP_E_BADVARTYPE);
}

TEST_F(AutomationTest, TheFramesPlacementAndItsWindowState) {
  auto app = application();
  plat::IDispatch* screen = object(app.get(), "Screen");
  Variant state;
  ASSERT_EQ(get(screen, "WindowState", &state), S_OK);
  EXPECT_EQ(state.unsigned_integer(), 3u);
  // The rectangle is written only in the normal state.
  EXPECT_EQ(put(screen, "Width", Variant::from_i4(800)), DISP_E_BADVARTYPE);
  // State 2 is the normal one: the same Width write that was refused while maximized is taken
  // after this.
  EXPECT_EQ(put(screen, "WindowState", Variant::from_i4(2)), S_OK);
  EXPECT_EQ(headless_frame_host().frame_show_state(), 2);
  EXPECT_EQ(put(screen, "Width", Variant::from_i4(800)), S_OK);
  // Left moves the whole frame and not just its left edge. With left at 10 the right edge must
  // come to 810 for the width to stay 800.
  EXPECT_EQ(put(screen, "Left", Variant::from_i4(10)), S_OK);
  const plat::UiRect r = headless_frame_host().frame_rect();
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.right - r.left, 800);
  Variant width;
  ASSERT_EQ(get(screen, "Width", &width), S_OK);
  EXPECT_EQ(width.integer(), 800);
  // A state outside the known ones is refused, and the next line shows that the member still takes
  // a valid one afterwards.
  EXPECT_EQ(put(screen, "WindowState", Variant::from_i4(5)), DISP_E_BADVARTYPE);
  EXPECT_EQ(put(screen, "WindowState", Variant::from_i4(1)), S_OK);
  EXPECT_EQ(headless_frame_host().frame_show_state(), 1);
  // Visible follows the frame.
  EXPECT_EQ(put(screen, "Visible", Variant::from_bool(false)), S_OK);
  EXPECT_FALSE(headless_frame_host().frame_visible());
  Variant visible;
  ASSERT_EQ(get(screen, "Visible", &visible), S_OK);
  EXPECT_EQ(visible.vt(), plat::VT_BOOL);
  EXPECT_EQ(visible.integer(), 0);
  // Without a frame the placement cannot be read: every write fails.
  headless_frame_host().reset();
  // The read and the write fail with different codes: a member without a value counts as not
  // found, a put that cannot be done as a bad type.
  EXPECT_EQ(get(screen, "WindowState", &state), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(put(screen, "Visible", Variant::from_bool(true)), DISP_E_BADVARTYPE);
}

TEST_F(AutomationTest, SidePriorityTakesTheFourLettersOnceEachInEitherCase) {
  auto app = application();
  plat::IDispatch* screen = object(app.get(), "Screen");
  Variant order;
  ASSERT_EQ(get(screen, "SidePr", &order), S_OK);
  EXPECT_EQ(text(order), "TRBL");  // the order at start: top, right, bottom, left
  EXPECT_EQ(put(screen, "sidepr", Variant::from_utf8("lrtb")), S_OK);
  // This points at the live order, not at a copy, so the comparisons below see any change that a
  // refused text might make.
  const std::int32_t* now = dock_band_order_value();
  // T stands for 0, B for 1, L for 2 and R for 3, so lrtb becomes 2, 3, 0, 1.
  EXPECT_EQ(std::vector<std::int32_t>(now, now + 4), (std::vector<std::int32_t>{2, 3, 0, 1}));
  // The cases are a letter given twice, a text too short, an unknown letter and no text. The order
  // must stay whole after each, so the text has to be checked before anything is stored.
  for (const char* refused : {"TTBR", "TBL", "TBLX", ""}) {
    EXPECT_EQ(put(screen, "SidePr", Variant::from_utf8(refused)), DISP_E_BADVARTYPE) << refused;
    EXPECT_EQ(std::vector<std::int32_t>(now, now + 4), (std::vector<std::int32_t>{2, 3, 0, 1})) << refused;
  }
  // Letters past the fourth are not looked at.
  EXPECT_EQ(put(screen, "SidePr", Variant::from_utf8("BTLR and more")), S_OK);
  ASSERT_EQ(get(screen, "SidePr", &order), S_OK);
  EXPECT_EQ(text(order), "BTLR");
}

TEST_F(AutomationTest, SwitchesRunTheirPanelCommandOnlyWhenTheValueDiffers) {
  auto app = application();
  plat::IDispatch* panels = object(object(app.get(), "Screen"), "Panels");
  Variant first;
  ASSERT_EQ(item(panels, 1, &first), S_OK);
  plat::IDispatch* p = first.dispatch();
  ASSERT_EQ(panel(first_)->placement & 0x0080, 0);
  // The command behind the member is a switch, so running it again for the same value would turn
  // the pictures off. The second pass proves that an equal value runs nothing.
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(put(p, "ShowIcons", Variant::from_bool(true)), S_OK) << pass;
    EXPECT_EQ(panel(first_)->placement & 0x0080, 0x0080) << pass;  // on once, not switched back
  }
  EXPECT_EQ(put(p, "ShowIcons", Variant::from_bool(false)), S_OK);
  EXPECT_EQ(panel(first_)->placement & 0x0080, 0);
  // Captions: beside the pictures, then under them.
  EXPECT_EQ(put(p, "ShowCapt", Variant::from_bool(true)), S_OK);
  Variant beside, under;
  // The two caption members exclude each other: with captions beside the pictures the first reads
  // nonzero and the one for captions below reads 0.
  ASSERT_EQ(get(p, "ShowCapt", &beside), S_OK);
  ASSERT_EQ(get(p, "ShowCaptDn", &under), S_OK);
  EXPECT_NE(beside.integer(), 0);
  EXPECT_EQ(under.integer(), 0);
  // Members that the panel's contents lack are unknown.
  Variant second;
  // The second panel was made without the image and label flags, so ShowIcons does not resolve on
  // it while Locked, which does not depend on contents, still does.
  ASSERT_EQ(item(panels, 2, &second), S_OK);
  plat::DISPID id = 0;
  EXPECT_EQ(plat::dispatch_id_of(second.dispatch(), "ShowIcons", &id), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(plat::dispatch_id_of(second.dispatch(), "Locked", &id), S_OK);
}

TEST_F(AutomationTest, DockingTypeOffersTheAllowedPlacementsAndRefusesOthers) {
  auto app = application();
  plat::IDispatch* panels = object(object(app.get(), "Screen"), "Panels");
  Variant first;
  ASSERT_EQ(item(panels, 1, &first), S_OK);
  // The dispatch pointer handed to scripts is the VOBJECT itself, which lets the test call
  // member_info directly for details that dispatch does not carry.
  auto* object = static_cast<VOBJECT*>(first.dispatch());
  VMEMBER_INFO info{};
  ASSERT_EQ(object->member_info(VM_DOCKING, &info), 1);
  EXPECT_EQ(info.editor, 4);
  ASSERT_NE(info.values, nullptr);
  // An entry of the value list begins with a byte holding the docking value; those bytes are
  // collected to compare the whole offer at once.
  std::vector<int> offered;
  for (int i = 0; i < info.values->GetCount(); ++i)
    offered.push_back(*static_cast<const std::uint8_t*>(info.values->GetItemPtr(i)));
  EXPECT_EQ(offered, (std::vector<int>{1, 2, 3, 4}));  // floating is forbidden by the style
  Variant docking;
  ASSERT_EQ(get(first.dispatch(), "DockingType", &docking), S_OK);
  // Values are one more than the band: the first panel is docked in band 0 and reads 1.
  EXPECT_EQ(docking.unsigned_integer(), 1u);
  for (int refused : {0, 6}) EXPECT_EQ(put(first.dispatch(), "DockingType", Variant::from_i4(refused)), DISP_E_BADVARTYPE);
  // Visible hides the panel through the frame's dock list.
  EXPECT_EQ(panel_is_visible(first_), 1);
  EXPECT_EQ(put(first.dispatch(), "Visible", Variant::from_bool(false)), S_OK);
  EXPECT_EQ(panel_is_visible(first_), 0);
  Variant visible;
  ASSERT_EQ(get(first.dispatch(), "Visible", &visible), S_OK);
  EXPECT_EQ(visible.integer(), 0);
}

TEST_F(AutomationTest, ValuesConvertBetweenKinds) {
  // Eight-byte alignment lets the same buffer take a member of any kind used here, up to a double.
  alignas(8) std::uint8_t buffer[16];
  // A probe object whose one member has the target kind and stores the source value.
  struct Probe : VOBJECT {
    // vobj_get_member calls back into member_get, where vobj_put_value converts from the source
    // kind to the member's kind. The size it reports is kept in result for the test to read.
    int kind = 0;
    int source = 0;
    const void* value = nullptr;
    int result = 0;
    int member_count() override { return 1; }
    std::int32_t member_id(int) override { return 1; }
    int member_kind(std::int32_t) override { return kind; }
    int member_get(std::int32_t id, void*, int) override { return result = vobj_put_value(this, id, source, value); }
  } probe;
  const double two_and_half = 2.5, big = 300;
  const std::int32_t yes = 5, zero = 0;
  // A size of 0 means that the conversion was refused. The expected number is the stored bytes
  // read without a sign, which is why true in a byte is 0xFF and not -1.
  const struct {
    int source;
    const void* value;
    int target;
    int size;
    std::int64_t expected;
  } cases[] = {
      {VK_DOUBLE, &two_and_half, VK_SHORT, 2, 2},  // rounded half to even
      {VK_DOUBLE, &big, VK_BYTE, 0, 0},            // does not fit a byte
      {VK_BOOL, &yes, VK_BYTE, 1, 0xFF},           // true is -1 in a byte
      {VK_BOOL, &yes, VK_INT, 4, 1},
      {VK_BOOL, &yes, VK_BOOL, 4, 1},
      {VK_INT, &yes, VK_BOOL, 4, 1},
      {VK_INT, &zero, VK_BOOL, 4, 0},
      {VK_INT, &yes, VK_TEXT, 0, 0},               // any other pair fails
  };
  for (const auto& c : cases) {
    probe.kind = c.target, probe.source = c.source, probe.value = c.value;
    std::memset(buffer, 0, sizeof buffer);
    vobj_get_member(&probe, 1, buffer, sizeof buffer);
    EXPECT_EQ(probe.result, c.size) << c.source << "->" << c.target;
    std::int64_t got = 0;
    // Copies just the bytes that were reported as stored. The rest of got stays zero, and a
    // refused conversion copies nothing and compares as 0.
    std::memcpy(&got, buffer, std::size_t(c.size));
    EXPECT_EQ(got, c.expected) << c.source << "->" << c.target;
  }
  // Without an output buffer nothing is stored.
  probe.kind = VK_INT, probe.source = VK_INT, probe.value = &yes;
  // Asked outside a vobj_get_member call, when no output is waiting, the target kind is 0.
  EXPECT_EQ(vobj_target_kind(&probe, 1), 0);

  // VARIANTs: a text longer than 256 characters does not go; kinds 7 and 8 never.
  Variant v;
  // 256 characters is the longest text that goes into a VARIANT; one more makes the call give 0
  // instead of a shortened text.
  EXPECT_EQ(variant_from_value(VK_TEXT, std::string(256, 'a').c_str(), &v), 1);
  EXPECT_EQ(variant_from_value(VK_TEXT, std::string(257, 'a').c_str(), &v), 0);
  const double date = 1;
  EXPECT_EQ(variant_from_value(VK_DATE, &date, &v), 0);
  // A VARIANT holds true as -1, while the program's own boolean is 1, so the value must be changed
  // on the way.
  EXPECT_EQ(*static_cast<const std::int32_t*>(variant_to_value(Variant::from_bool(true), VK_BOOL)), 1);
  // The way back shortens instead of refusing: 300 characters come out as the first 255.
  EXPECT_STREQ(static_cast<const char*>(variant_to_value(Variant::from_utf8(std::string(300, 'b')), VK_TEXT)),
               std::string(255, 'b').c_str());
  // A kind number without a VARIANT type of its own maps to VT_ERROR.
  EXPECT_EQ(vt_of_kind(11), plat::VT_ERROR);
}

// The command registry's accessors reach the same members by property number.
TEST_F(AutomationTest, PropertyAccessorsAreServedByTheObjects) {
  VOBJECT* screen = &vobj_screen();
  const PROP_ACCESSOR* state = prop_accessor_find(VM_WINDOW_STATE);
  const PROP_ACCESSOR* sides = prop_accessor_find(VM_SIDEPR);
  const PROP_ACCESSOR* top = prop_accessor_find(VM_TOP);
  ASSERT_TRUE(state && sides && top);
  Variant value;
  // The accessor is found by property number alone and gets the object with the call, so it must
  // give the same 3 as the dispatch read.
  ASSERT_EQ(state->get(screen, &value), S_OK);
  EXPECT_EQ(value.unsigned_integer(), 3u);
  // A text written as a number converts to the member's kind; a refused value stays refused.
  EXPECT_EQ(state->put(screen, &(value = Variant::from_utf8("2"))), S_OK);
  EXPECT_EQ(headless_frame_host().frame_show_state(), 2);
  EXPECT_EQ(state->put(screen, &(value = Variant::from_i4(5))), DISP_E_BADVARTYPE);
  // Only the refusal matters here, so the test does not tie itself to one error code for a text
  // that is no number.
  EXPECT_NE(state->put(screen, &(value = Variant::from_utf8("two"))), S_OK);
  EXPECT_EQ(sides->put(screen, &(value = Variant::from_utf8("lrtb"))), S_OK);
  // The letters were written small and come back as capitals, since they are rebuilt from the
  // stored order.
  ASSERT_EQ(sides->get(screen, &value), S_OK);
  EXPECT_EQ(text(value), "LRTB");
  EXPECT_EQ(top->put(screen, &(value = Variant::from_i4(20))), S_OK);
  EXPECT_EQ(headless_frame_host().frame_rect().top, 20);
  // Members an object lacks, and the object member, which cannot be written.
  EXPECT_EQ(prop_accessor_find(VM_NAME)->get(screen, &value), DISP_E_MEMBERNOTFOUND);
  const PROP_ACCESSOR* screen_member = prop_accessor_find(VM_SCREEN);
  ASSERT_EQ(screen_member->get(&vobj_application(), &value), S_OK);
  EXPECT_EQ(value.vt(), plat::VT_DISPATCH);
  // Even the very object that was just read is refused when written back.
  EXPECT_EQ(screen_member->put(&vobj_application(), &value), DISP_E_BADVARTYPE);
}

}  // namespace
