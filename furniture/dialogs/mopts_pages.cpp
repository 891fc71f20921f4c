/*
 * Holds the node table of the options dialog and the page logics that move values between controls
 * and option records. Show fills a page's controls and Save, run on OK, reads them back. Plain
 * pages go mostly through mopts_work_get and mopts_work_set, which use the session's editable
 * options and raise work_changed only for a real difference. Property-list pages build rows that
 * point at values, let the list fill and read those, and pass them on in Store. The placement
 * options, the single-copy switch, the price mode, the event library and the catalogue protocol
 * lie outside the work options and are written directly.
 */
#include "furniture/dialogs/mopts_pages.h"

#include <cmath>
#include <cstdlib>

#include <vector>

#include "core/alloc/alloc.h"
#include "core/msg/msg.h"
#include "core/objects/dbhelp.h"
#include "core/settings/opt.h"
#include "core/text/resfield.h"
#include "fieldpad/fieldpad_host.h"
#include "frame/language.h"
#include "furniture/options/option_records.h"
#include "furniture/plugins/event_dll.h"
#include "furniture/protocol/protocol.h"
#include "furniture/state/module_state.h"
#include "furniture/props/prop_table.h"
#include "platform/text/numfmt.h"
#include "platform/types/comerror.h"

// A row gives its key, parent key (0 for a root), caption text and item, and page template. Its
// position here is the data of its tree item, and siblings appear in this order. The keys are what
// the settings remember, so a renumbered one no longer matches a remembered selection.
const MOPTS_NODE MoptsNodeTable[MOPTS_NODE_COUNT] = {
    {8, 0, 29672, 8, 6069, 1, 0},  {14, 8, 29673, 1, 6069, 1, 0}, {15, 8, 29673, 2, 6070, 1, 0},
    {9, 8, 29672, 9, 6064, 1, 0},  {10, 8, 29672, 10, 6063, 1, 0}, {1, 0, 29672, 1, 6068, 1, 0},
    {3, 1, 29672, 3, 6068, 1, 0},  {4, 1, 29672, 4, 6067, 1, 0},  {5, 0, 29672, 5, 6066, 1, 0},
    {6, 5, 29672, 6, 6066, 1, 0},  {7, 5, 29672, 7, 6065, 1, 0}};

int MoptsRowOfKey(int key) {
  for (int row = 0; row < MOPTS_NODE_COUNT; ++row)
    if (MoptsNodeTable[row].key == key) return row;
  return -1;
}

std::string MoptsNodeCaption(int row) {
  if (row < 0 || row >= MOPTS_NODE_COUNT) return {};
  const MOPTS_NODE& n = MoptsNodeTable[row];
  std::string caption = txt_res_field(n.text_id, n.item);
  if (n.page == 0) caption += " (НЕТ ПОКА)";
  return caption;
}

int MoptsStartRow(int remembered_key) {
  const int row = MoptsRowOfKey(remembered_key);
  // Key 14 is row 1, on page 6069. The setting's default of 0 is no key and therefore ends up
  // here.
  return row >= 0 ? row : MoptsRowOfKey(14);
}

// One value for the life of the process, starting at 0; the order page reads and sets it through
// the reference. It becomes -1 when that page is saved with no entry chosen.
int& furn_price_mode() {
  static int mode = 0;
  return mode;
}

namespace {

WorkOptions* mopts_work() {
  FURN_OPTIONS* o = furn_options_session_edit();
  return o ? &o->work : nullptr;
}

double mopts_work_get(std::int32_t key2, std::int32_t code, double fallback) {
  const WorkOptions* w = mopts_work();
  // The fallback counts only when there is no options record. With one, the result is whatever Get
  // returns for the key and code.
  return w ? w->Get(key2, code) : fallback;
}

void mopts_work_set(std::int32_t key2, std::int32_t code, double value) {
  FURN_OPTIONS* o = furn_options_session_edit();
  // Without a record the value is dropped. An equal value returns early too, so pressing OK on an
  // unedited page need not mark the work options as changed.
  if (!o || o->work.Get(key2, code) == value) return;
  o->work.Set(key2, code, value);
  o->work_changed = true;
}

// A combo of the items of a text, the item `selection` chosen (-1: none).
void mopts_fill_combo(plat::TmplDialog& d, int id, int text_id, int selection) {
  d.list_reset(id);
  const int count = txt_res_field_count(text_id);
  for (int i = 0; i < count; ++i) d.list_add(id, txt_res_field(text_id, i));
  // A stored number beyond the text's items, such as 5 in a list of three, leaves the combo
  // without a selection.
  d.list_select(id, selection >= 0 && selection < count ? selection : -1);
}

// Ten significant digits without trailing zeros, so 20.0 appears as 20.
void mopts_set_real(plat::TmplDialog& d, int id, double value) { d.set_text(id, plat::c_format("%.10g", value).c_str()); }

// The edit's number, or `old` when the text is none.
double mopts_real(plat::TmplDialog& d, int id, double old) {
  const std::string text = d.text(id);
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // A leading number is enough: "12 mm" gives 12. An empty text, "inf" and "nan" give the old
  // value.
  return end != text.c_str() && std::isfinite(v) ? v : old;
}

// Any state other than 1 counts as unchecked.
int mopts_checked(plat::TmplDialog& d, int id) { return d.check(id) == 1 ? 1 : 0; }

// The long-element page: work options section 2.
class CMoptsLLLogic final : public CMoptsPageLogic {
 public:
  CMoptsLLLogic() : CMoptsPageLogic(6063) {}
  bool Command(plat::TmplDialog& d, int id, unsigned) override {
    if (id != 433) return false;
    // 434 can be changed only while 433 is off. Its own mark stays as it is, and Save stores it
    // even when disabled.
    d.enable(434, d.check(433) != 1);
    return true;
  }

 protected:
  // Edits 101..105: the five substitutions, kept negative.
  static constexpr int kSubstCodes[5] = {2, 3, 8, 9, 11};
  void Show(plat::TmplDialog& d) override {
    d.set_check(431, mopts_work_get(2, 1, 1) != 0 ? 1 : 0);
    mopts_fill_combo(d, 232, 29479, static_cast<int>(mopts_work_get(2, 10, 0)));
    // Edit 101 + i belongs to kSubstCodes[i], so 103 shows code 8. The sign is dropped here and
    // put back by Save: a stored -5 shows as 5.
    for (int i = 0; i < 5; ++i)
      d.set_int(101 + i, std::lround(std::fabs(mopts_work_get(2, kSubstCodes[i], 0))));
    d.set_check(432, mopts_work_get(2, 4, 0) != 0 ? 1 : 0);
    d.set_check(433, mopts_work_get(2, 14, 1) != 0 ? 1 : 0);
    d.set_check(434, mopts_work_get(2, 15, 1) != 0 ? 1 : 0);
    // Command runs only on the user's clicks, so the first state of 434 has to be set here too.
    d.enable(434, d.check(433) != 1);
    mopts_fill_combo(d, 231, 29349, static_cast<int>(mopts_work_get(2, 5, 0)));
    mopts_set_real(d, 106, mopts_work_get(2, 12, 20.0));
    mopts_set_real(d, 107, mopts_work_get(2, 13, 10.0));
  }
  void Save(plat::TmplDialog& d) override {
    mopts_work_set(2, 1, mopts_checked(d, 431));
    mopts_work_set(2, 10, d.list_selection(232));
    for (int i = 0; i < 5; ++i) {
      bool number = false;
      const long typed = d.get_int(101 + i, &number);
      // 7 and -7 both store -7. An edit that holds no number leaves its stored value alone.
      if (number) mopts_work_set(2, kSubstCodes[i], -std::labs(typed));
    }
    mopts_work_set(2, 4, mopts_checked(d, 432));
    mopts_work_set(2, 14, mopts_checked(d, 433));
    mopts_work_set(2, 15, mopts_checked(d, 434));
    mopts_work_set(2, 5, d.list_selection(231));
    mopts_work_set(2, 12, mopts_real(d, 106, mopts_work_get(2, 12, 20.0)));
    mopts_work_set(2, 13, mopts_real(d, 107, mopts_work_get(2, 13, 10.0)));
  }
};

// The placement page: the placement options and two work flags.
class CMoptsDisposerLogic final : public CMoptsPageLogic {
 public:
  CMoptsDisposerLogic() : CMoptsPageLogic(6064) {}
  bool Command(plat::TmplDialog& d, int id, unsigned) override {
    // 201 stores the record at once, without waiting for OK. Page Save only moves the controls
    // into the shared placement options; their own Save() is called from here.
    if (id == 201) {
      TakeControls(d);
      furn_placement_options().Save();
      return true;
    }
    if (id == 202) {
      // Create() resets the shared record, and the controls are then filled from it. Checks 433
      // and 434 belong to the work options and keep their state.
      furn_placement_options().Create();
      ShowRecord(d);
      return true;
    }
    return false;
  }

 protected:
  void Show(plat::TmplDialog& d) override {
    ShowRecord(d);
    d.set_check(433, mopts_work_get(2, 6, 1) != 0 ? 1 : 0);
    d.set_check(434, mopts_work_get(2, 7, 0) != 0 ? 1 : 0);
  }
  void Save(plat::TmplDialog& d) override {
    TakeControls(d);
    mopts_work_set(2, 6, mopts_checked(d, 433));
    mopts_work_set(2, 7, mopts_checked(d, 434));
  }

 private:
  static void ShowRecord(plat::TmplDialog& d) {
    const PlacementOptions& p = furn_placement_options();
    // The check is the reverse of the field: 431 is marked when `on` is 0, and TakeControls turns
    // it back.
    d.set_check(431, p.on == 0 ? 1 : 0);
    const double values[5] = {p.snap, p.value2, p.width_tolerance, p.value4, p.value5};
    for (int i = 0; i < 5; ++i) mopts_set_real(d, 101 + i, values[i]);
  }
  static void TakeControls(plat::TmplDialog& d) {
    PlacementOptions& p = furn_placement_options();
    p.on = d.check(431) == 1 ? 0 : 1;
    // Same order as `values` in ShowRecord, since both arrays are matched to edits 101..105 by
    // position alone. An edit without a number keeps its field.
    double* fields[5] = {&p.snap, &p.value2, &p.width_tolerance, &p.value4, &p.value5};
    for (int i = 0; i < 5; ++i) *fields[i] = mopts_real(d, 101 + i, *fields[i]);
  }
};

// The work page: section 3 and the single-copy switch.
class CMoptsWorkLogic final : public CMoptsPageLogic {
 public:
  CMoptsWorkLogic() : CMoptsPageLogic(6069) {}

 protected:
  void Show(plat::TmplDialog& d) override {
    d.set_check(431, mopts_work_get(3, 1, 1) != 0 ? 1 : 0);
    d.set_check(432, mopts_work_get(3, 2, 0) != 0 ? 1 : 0);
    mopts_fill_combo(d, 231, 29372, static_cast<int>(mopts_work_get(3, 3, 0)));
    d.set_check(433, mopts_work_get(3, 4, 0) != 0 ? 1 : 0);
    d.set_check(434, reg_settings.reg_app_single_instance ? 1 : 0);
  }
  void Save(plat::TmplDialog& d) override {
    mopts_work_set(3, 1, mopts_checked(d, 431));
    mopts_work_set(3, 2, mopts_checked(d, 432));
    mopts_work_set(3, 3, d.list_selection(231));
    mopts_work_set(3, 4, mopts_checked(d, 433));
    // Goes straight to the registry settings object, so work_changed is not raised by this switch.
    reg_settings.reg_app_single_instance = mopts_checked(d, 434);
  }
};

// The order page: section 4 and the price mode.
class CMoptsOrderLogic final : public CMoptsPageLogic {
 public:
  CMoptsOrderLogic() : CMoptsPageLogic(6070) {}

 protected:
  void Show(plat::TmplDialog& d) override {
    mopts_fill_combo(d, 231, 29335, static_cast<int>(mopts_work_get(4, 1, 0)));
    mopts_fill_combo(d, 232, 29343, static_cast<int>(mopts_work_get(4, 2, 2)));
    mopts_fill_combo(d, 233, 29336, static_cast<int>(mopts_work_get(4, 3, 2)));
    d.set_check(431, mopts_work_get(4, 4, 0) != 0 ? 1 : 0);
    // Two (caption, value) pairs; a value that is no number is the pair's place.
    d.list_reset(234);
    // Pair 0 takes items 6 and 7 of the text, pair 1 items 8 and 9. The value becomes the entry's
    // data, so the price mode is matched by data and not by position in the list.
    for (int pair = 0; pair < 2; ++pair) {
      const char* value = txt_res_field(5976, 7 + 2 * pair);
      char* end = nullptr;
      const long v = std::strtol(value, &end, 10);
      const int index = d.list_add(234, txt_res_field(5976, 6 + 2 * pair));
      d.list_set_data(234, index, end != value ? v : pair);
    }
    // Starts with nothing chosen; a price mode that no entry carries, such as -1, leaves it so.
    d.list_select(234, -1);
    for (int i = 0; i < d.list_count(234); ++i)
      if (d.list_data(234, i) == furn_price_mode()) d.list_select(234, i);
  }
  void Save(plat::TmplDialog& d) override {
    mopts_work_set(4, 1, d.list_selection(231));
    mopts_work_set(4, 2, d.list_selection(232));
    mopts_work_set(4, 3, d.list_selection(233));
    mopts_work_set(4, 4, mopts_checked(d, 431));
    const int chosen = d.list_selection(234);
    furn_price_mode() = chosen >= 0 ? static_cast<int>(d.list_data(234, chosen)) : -1;
  }
};

// The pages of a property list (control 999) over a row table.
class CMoptsListLogic : public CMoptsPageLogic {
 public:
  using CMoptsPageLogic::CMoptsPageLogic;

 protected:
  static constexpr int kList = 999;
  // The rows and the values they point at, made anew at each start.
  virtual void BuildRows() = 0;
  // The values read back: into the records.
  virtual void Store() = 0;
  // The rows carry plain pointers to the values. BuildRows must therefore have its strings in
  // their final place before it takes addresses, and they must not move until Store has run.
  void Show(plat::TmplDialog& d) override {
    rows_.clear();
    BuildRows();
    // Stays false when the list cannot be bound or the fill throws. Save then stops before Store,
    // so a list that was never filled cannot overwrite the records with blanks.
    filled_ = false;
    if (!pad_.Bind(d, kList)) return;
    try {
      pad_.SetPropLang(app_is_mode_25() ? 0 : 1);
      FillFieldpadFromTable(pad_, rows_.data(), static_cast<int>(rows_.size()));
      filled_ = true;
    } catch (const plat::ComError&) {
      // a list that took no rows gives none back
    }
  }
  void Save(plat::TmplDialog&) override {
    if (!filled_) return;
    try {
      // Store is reached only after a successful read; a false result or an exception leaves the
      // records as they were.
      if (!ReadFieldpadToTable(pad_, rows_.data(), static_cast<int>(rows_.size()), nullptr)) return;
    } catch (const plat::ComError&) {
      return;
    }
    Store();
  }
  // The reference lasts only until the next AddRow, which may move the vector's storage, so each
  // row is initialised in the same expression.
  PROP_ROW& AddRow() { return rows_.emplace_back(); }

  fieldpad::CFieldpad pad_;
  std::vector<PROP_ROW> rows_;
  bool filled_ = false;
};

LongKindList* mopts_long_kinds() {
  FURN_OPTIONS* o = furn_options_session_edit();
  return o ? &o->long_kinds : nullptr;
}

// The side names: 24 texts in three groups of eight.
class CMoptsSAAILogic final : public CMoptsListLogic {
 public:
  CMoptsSAAILogic() : CMoptsListLogic(6065) {}

 protected:
  void BuildRows() override {
    const LongKindList* k = mopts_long_kinds();
    texts_ = k ? k->CopyGrid() : std::vector<std::string>(LongKindList::kCells);
    // Gives the grid its full size whatever CopyGrid returned, so every index below exists and no
    // later growth moves the strings. Cell g, j lies at g * kColumns + j.
    texts_.resize(LongKindList::kCells);
    for (int g = 0; g < LongKindList::kRows; ++g)
      for (int j = 0; j < LongKindList::kColumns; ++j)
        prop_row_init(&AddRow(), PROP_STRING, 0, 0, 0, 29384 + g, j, 29310, g,
                      &texts_[static_cast<std::size_t>(g * LongKindList::kColumns + j)], 0, 0, 0);
  }
  void Store() override {
    LongKindList* k = mopts_long_kinds();
    // The page edits its own copy; the options are saved only if SetGrid accepts the whole grid.
    if (!k || !k->SetGrid(texts_)) return;
    k->Save();
  }

 private:
  std::vector<std::string> texts_;
};

// "<what> '<kind>'" of a long-element command row; the index is -(1 + entry * 3 + text).
void mopts_command_caption(std::string& caption, int index, int) {
  char text[256];
  // Undoes the encoding of BuildRows: entry 2, text 1 is 2 * 3 + 1 = 7, passed as -8, and -(-8) -
  // 1 gives 7 again. The extra 1 keeps the first row's index from being 0.
  LongKindRowCaption(text, sizeof text, -index - 1);
  caption = text;
}

// The long-element commands: three texts of each of the ten entries.
class CMoptsLLAILogic final : public CMoptsListLogic {
 public:
  CMoptsLLAILogic() : CMoptsListLogic(6066) {}

 protected:
  void BuildRows() override {
    const LongKindList* k = mopts_long_kinds();
    for (int i = 0; i < LongKindList::kItems; ++i)
      for (int t = 0; t < 3; ++t) {
        // The text is copied into the page's fixed array, whose addresses stay valid for the rows.
        // Without an options record the rows are shown empty, and Store then does nothing.
        texts_[i][t] = k ? k->items[i].text[t] : std::string();
        prop_row_init(&AddRow(), PROP_STRING, 0, 0, 0, reinterpret_cast<std::intptr_t>(&mopts_command_caption),
                      -(1 + i * 3 + t), 29310, i, &texts_[i][t], 0, 0, 0);
      }
  }
  void Store() override {
    LongKindList* k = mopts_long_kinds();
    if (!k) return;
    for (int i = 0; i < LongKindList::kItems; ++i) {
      k->SetText1(i, texts_[i][0].c_str());
      k->SetText2(i, texts_[i][1].c_str());
      k->SetText3(i, texts_[i][2].c_str());
    }
    k->Save();
    // Comes after the loop, so that it works from the complete set of new texts.
    k->BindCommandTexts();
  }

 private:
  std::string texts_[LongKindList::kItems][3];
};

// The event library: its path and the function of each event.
class CMoptsBextLogic final : public CMoptsListLogic {
 public:
  CMoptsBextLogic() : CMoptsListLogic(6067) {}
  // Releases only the library object this page made itself; the module's own is left alone.
  ~CMoptsBextLogic() override { DropOwn(); }

 protected:
  static constexpr int kTexts = 29345, kFilter = 13981, kLanguageNote = 13961;
  void BuildRows() override {
    EventDll* dll = Library();
    path_ = dll ? dll->path : std::string();
    // Names are collected in a first pass and their addresses taken in a second, because a
    // push_back may move the strings already there.
    names_.clear();
    if (dll)
      for (const BE_ITEM& item : dll->items) names_.push_back(item.name);
    prop_row_init(&AddRow(), PROP_STRING, kFilter, fieldpad::ButtonOpen, 0, kTexts, 3, kTexts, 2, &path_, 0, 0, 0);
    for (std::size_t i = 0; dll && i < dll->items.size(); ++i) {
      const BE_ITEM& item = dll->items[i];
      // The caption function gets -(1 + event · 2 + found).
      const int encoded = item.code * 2 + (item.function ? 1 : 0);
      // Event code 5 with a function found encodes as 11 and is passed as -12, from which
      // EventCaption recovers 11. The caption function's address goes where other rows give a text
      // id.
      prop_row_init(&AddRow(), PROP_STRING, 0, 0, 0, reinterpret_cast<std::intptr_t>(&EventCaption), -(1 + encoded),
                    kTexts, 1, &names_[i], 0, 0, 0);
    }
  }
  void Store() override {
    EventDll* dll = Library();
    if (!dll) return;
    dll->path = path_;
    // Names and items are paired by index, and the double bound keeps the loop inside the shorter
    // of the two.
    for (std::size_t i = 0; i < dll->items.size() && i < names_.size(); ++i) dll->items[i].name = names_[i];
    dll->Save(1);
    msg_show(kLanguageNote, nullptr, 0);
  }

 private:
  static void EventCaption(std::string& caption, int index, int) {
    char text[512];
    EventRowCaption(text, sizeof text, -index - 1);
    caption = text;
  }
  // The module's library object, else one of the page's own read from the options.
  EventDll* Library() {
    // The module's object comes first, so that edits reach the library in use. The page's own is
    // made on first need and then kept, so Store finds the same object BuildRows read, as long as
    // the module has none.
    if (furn_module_state.furn_event_dll) return furn_module_state.furn_event_dll;
    if (!own_) {
      own_ = EventDll::Create();
      own_->Load();
    }
    return own_;
  }
  void DropOwn() {
    if (!own_) return;
    own_->Unload();
    delete own_;
    own_ = nullptr;
  }

  EventDll* own_ = nullptr;
  std::string path_;
  std::vector<std::string> names_;
};

// The catalogue protocol: the bridge's options through their working copy.
class CMoptsR4Logic final : public CMoptsListLogic {
 public:
  CMoptsR4Logic() : CMoptsListLogic(6068) {}

 protected:
  static constexpr int kCaptions = 29315, kFormats = 29318, kFunctions = 28754, kCategory = 38250;
  static constexpr int kNowOn = 29319, kNowOff = 29320;
  static constexpr int kBridgeRows = 26, kFirstFunction = 5;
  void BuildRows() override {
    PROP_DESC* rows = nullptr;
    int count = 0;
    if (!DbProtocolDialogInit(&rows, &count)) return;
    // The working copy's fields: 0 the path, 1 and 2 the two outputs, 3 the id format, 5.. the functions.
    if (count == kBridgeRows) {
      // The bridge's rows serve only for their data pointers; captions and kinds are set anew
      // here. This goes by position, so any count other than 26 adds no rows at all.
      prop_row_init(&AddRow(), PROP_TEXT_BUFFER, 256, 0, 0, kCaptions, 0, kCategory, 0, rows[0].data, 0, 0, 0);
      prop_row_init(&AddRow(), PROP_FLAG, 0, 0, 0, kCaptions, 1, kCategory, 0, rows[1].data, 0, 0, 0);
      prop_row_init(&AddRow(), PROP_FLAG, 0, 0, 0, kCaptions, 2, kCategory, 0, rows[2].data, 0, 0, 0);
      prop_row_init(&AddRow(), PROP_CHOICE32, kFormats, 0, 0, kCaptions, 3, kCategory, 0, rows[3].data, 0, 0, 0);
      // Row 5 takes item 0 of the function names and row 25 item 20. Row 4 is left out of the
      // list.
      for (int k = kFirstFunction; k < count; ++k)
        prop_row_init(&AddRow(), PROP_FLAG, 0, 0, 0, kFunctions, k - kFirstFunction, kCaptions, 4, rows[k].data, 0, 0,
                      0);
    }
    // Frees just the array of descriptions. The working copy its data pointers lead to is still
    // needed by the rows made above, until Store applies it.
    VFree(rows);
  }
  void Store() override {
    // Read before the apply, which may change it, so that the message appears only when the
    // protocol was really switched on or off.
    const std::int32_t was = furn_module_state.db_protocol.on;
    int changed = 0;
    DbProtocolDialogApply(&changed);
    const std::int32_t now = furn_module_state.db_protocol.on;
    if (now != was) msg_show(now ? kNowOn : kNowOff, nullptr, 0);
  }
};

}  // namespace

// Gives a new logic object to the caller, who owns it, for each of the templates 6063..6070,
// property-list pages included; any other id gives null.
std::unique_ptr<CMoptsPageLogic> MoptsMakePageLogic(int template_id) {
  switch (template_id) {
    case 6063: return std::make_unique<CMoptsLLLogic>();
    case 6064: return std::make_unique<CMoptsDisposerLogic>();
    case 6065: return std::make_unique<CMoptsSAAILogic>();
    case 6066: return std::make_unique<CMoptsLLAILogic>();
    case 6067: return std::make_unique<CMoptsBextLogic>();
    case 6068: return std::make_unique<CMoptsR4Logic>();
    case 6069: return std::make_unique<CMoptsWorkLogic>();
    case 6070: return std::make_unique<CMoptsOrderLogic>();
    default: return nullptr;
  }
}
