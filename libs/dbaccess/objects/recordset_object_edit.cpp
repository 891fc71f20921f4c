// The recordset object's editing, search, bookmarks, persistence, its own
// properties and the re-reading of one row.
#include <string>
#include <vector>

#include "dabrix/ado_enums.h"
#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/engine/types.h"
#include "libs/dbaccess/objects/recordset_object.h"
#include "platform/text/codepage.h"

namespace dbx {
namespace {

// The values that RequeryOneRow hands out.
class VariantArray final : public Counted<IDbxVariantArray> {
 public:
  // The vector is taken by value and moved in, so a caller that passes a temporary or a moved
  // vector hands over its values without a second copy.
  explicit VariantArray(std::vector<plat::Variant> values) : values_(std::move(values)) {}
  int GetCount() override { return static_cast<int>(values_.size()); }
  // The pointer leads into the vector that this object owns, so it is usable only while the object
  // lives. An empty list gives null and a count of 0.
  const plat::Variant* GetData() override { return values_.empty() ? nullptr : values_.data(); }

 private:
  std::vector<plat::Variant> values_;
};

// A file name as the caller gives it (Windows-1251) for the file functions (UTF-8).
std::string file_name(const char* path) { return plat::cp1251_to_utf8(text_or_empty(path)); }

}  // namespace

// Editing ----------------------------------------------------------------------

void RecordsetObject::end_edit() {
  // Mode 0 means no change is pending: the setters and AppendChunk then refuse values and Update
  // has nothing to write. AddNew sets 1 and Edit sets 2. The chunk marks go with the mode, so the
  // first AppendChunk of the next change replaces the value again.
  edit_mode_ = 0;
  chunked_.clear();
}

// The earlier edit state is dropped before the engine is asked, so a failed add_new leaves mode 0
// and the setters then return 0.
int RecordsetObject::AddNew() {
  end_edit();
  return guard(
      0,
      [&] {
        rs().add_new();
        edit_mode_ = 1;
        return 1;
      },
      [&] { reporting_.set_line("RS Method: AddNew()"); });
}

// This overload only fails: the raise becomes a reported 0 in the guard, and the edit state stays
// as it was. The lambda spells out int because its body has no return to deduce the type from.
int RecordsetObject::AddNew(DbxRecordBinding*) {
  return guard(0, [&]() -> int { raise(E_NOINTERFACE, "Привязка записей к переменным не задана (RecordBinding)"); },
               [&] { reporting_.set_line("RS Method: AddNew(pAdoRecordBinding)"); });
}

// Nothing is asked of the engine here. Whether the row can be written shows only when a value is
// set or at Update, which checks it for mode 2.
void RecordsetObject::Edit() {
  chunked_.clear();
  edit_mode_ = 2;
}

int RecordsetObject::Update() {
  // With no change pending there is nothing to write, and that counts as success.
  if (edit_mode_ == 0) return 1;
  const int written = guard(
      0,
      [&] {
        // An edit whose values the recordset refused leaves nothing pending,
        // and its row is not written: that fails here too.
        if (edit_mode_ == 2) rs().check_writable();
        return rs().update(), 1;
      },
      [&] { reporting_.set_line("RS Method: Update()"); });
  // A failed write is discarded in the engine too, and the edit mode ends either way. To try
  // again, the caller starts over with Edit or AddNew and sets the values anew.
  if (!written) rs().cancel_update();
  end_edit();
  return written;
}

// No guard stands here: with no recordset, rs() raises E_POINTER to the caller. The result is S_OK
// whenever the call returns.
HRESULT RecordsetObject::CancelUpdate() {
  rs().cancel_update();
  end_edit();
  return S_OK;
}

int RecordsetObject::Delete() {
  if (!guard(0, [&] { return rs().delete_current(), 1; }, [&] { reporting_.set_line("RS Method: Delete()"); })) {
    CancelUpdate();
    return 0;
  }
  rs().update();
  end_edit();
  return 1;
}

// Search -------------------------------------------------------------------------

plat::Variant RecordsetObject::bookmark_variant(long bookmark) { return plat::Variant::from_r8(static_cast<double>(bookmark)); }

// Bookmarks are kept as doubles, which hold whole numbers exactly up to 2^53, so bookmark 42 is
// kept as 42.0 and comes back as 42. Callers test for an empty Variant first, since empty means
// that no bookmark was kept.
long RecordsetObject::engine_bookmark(const plat::Variant& bookmark) {
  const plat::VarResult<double> d = bookmark.to_double();
  if (!d) raise(kErrInvalidArgument, "Закладка не является числом");
  return static_cast<long>(d.value);
}

int RecordsetObject::search(long skip, int direction, const plat::Variant& start) {
  long from = 0;
  if (!start.is_empty()) from = engine_bookmark(start);
  // A null start tells the engine to search from the current row; otherwise it gets the address of
  // the local from, which lives through the call.
  rs().find(search_criteria_, skip, direction, start.is_empty() ? nullptr : &from);
  // A miss shows as the end of the rows in the direction of the search: Eof going forward, Bof
  // going back. It returns 0 without a report and leaves search_bookmark_ at the last row found.
  if (direction == 1 ? IsEof() : IsBof()) return 0;
  search_bookmark_ = bookmark_variant(rs().bookmark());
  return 1;
}

// The criteria and direction are stored before any check, so a later FindNext uses them even when
// this call returns 0. Eof and Bof together mean a recordset without rows, which is a plain miss.
int RecordsetObject::Find(const char* criteria, int direction) {
  search_criteria_ = text_or_empty(criteria);
  search_direction_ = direction;
  if (IsEof() && IsBof()) return 0;
  // A direction of 5, for example, gives 0 without a search or a report, and leaves 1 as the
  // direction for FindNext.
  if (direction != 1 && direction != -1) {
    search_direction_ = 1;
    return 0;
  }
  return guard(0, [&] { return search(0, direction, plat::Variant()); },
               [&] { reporting_.set_line("RS Method: Find(%s,...)", search_criteria_.c_str()); });
}

// After the move, Find starts at the current row with nothing skipped, so the first row itself can
// match. On an empty recordset the new criteria are not stored.
int RecordsetObject::FindFirst(const char* criteria) {
  if (IsEof() && IsBof()) return 0;
  const int moved = guard(0, [&] { return rs().move_first(), 1; },
                          [&] { reporting_.set_line("RS Method: FindFirst(%s)", text_or_empty(criteria)); });
  return moved ? Find(criteria, 1) : 0;
}

int RecordsetObject::FindNext() {
  if (IsEof() && IsBof()) return 0;
  // The search starts at the bookmark of the last row found and skips one row, so that the same
  // row is not found again. With no row found so far the bookmark is empty, and the search starts
  // from the current row.
  return guard(0, [&] { return search(1, search_direction_ == 1 ? 1 : -1, search_bookmark_); },
               [&] { reporting_.set_line("RS Method: FindNext()"); });
}

int RecordsetObject::SetFilter(const char* criteria) {
  return guard(0, [&] { return rs().set_filter(text_or_empty(criteria)), 1; },
               [&] { reporting_.set_line("RS Method: SetFilter(%s)", text_or_empty(criteria)); });
}

int RecordsetObject::SetSort(const char* sort) {
  return guard(0, [&] { return rs().set_sort(text_or_empty(sort)), 1; },
               [&] { reporting_.set_line("RS Method: SetSort(%s)", text_or_empty(sort)); });
}

// Bookmarks ------------------------------------------------------------------------

int RecordsetObject::GetBookmark() {
  // The bookmark is kept in the object for SetBookmark as well as returned; GetBookmarkValue
  // returns the number alone and keeps nothing.
  kept_bookmark_ = bookmark_variant(rs().bookmark());
  if (kept_bookmark_.is_empty()) return 0;
  return static_cast<int>(engine_bookmark(kept_bookmark_));
}

int RecordsetObject::SetBookmark() {
  if (kept_bookmark_.is_empty()) return 0;
  rs().set_bookmark(engine_bookmark(kept_bookmark_));
  return 1;
}

// A failure gives 0 without a report, and the stored last error stays as it was.
int RecordsetObject::GetBookmarkValue() {
  try {
    return static_cast<int>(rs().bookmark());
  } catch (...) {
    return 0;
  }
}

int RecordsetObject::GoToBookmark(int bookmark) {
  // 0 is what GetBookmarkValue gives on failure, so handing such a result back here moves nothing.
  if (bookmark <= 0) return 0;
  try {
    rs().set_bookmark(bookmark);
    return 1;
  } catch (...) {
    return 0;
  }
}

// Persistence ----------------------------------------------------------------------

int RecordsetObject::SaveAsXML(const char* path) {
  return guard(0, [&] { return rs().save_xml(file_name(path)), 1; },
               [&] { reporting_.set_line("RS Method: SaveAsXML(%s)", text_or_empty(path)); });
}

int RecordsetObject::OpenXML(const char* path) {
  // An open recordset is closed first, so that the cursor and lock types below are set before the
  // new rows are opened.
  if (IsOpen()) Close();
  return guard(
      0,
      [&] {
        Recordset& r = rs();
        // These go straight to the engine; the object's own stored cursor_type_ and lock_type_
        // keep their values.
        r.set_cursor_type(ado::adOpenForwardOnly);
        r.set_lock_type(ado::adLockOptimistic);
        r.open_xml(file_name(path));
        return 1;
      },
      [&] { reporting_.set_line("RS Method: OpenXML(%s)", text_or_empty(path)); });
}

// The recordset's properties -------------------------------------------------------

Properties RecordsetObject::recordset_properties() {
  // The accessors below capture copies of this Ref and not the object, so a property list does not
  // depend on recordset_ staying the same.
  const Ref<Recordset> hold(recordset_);
  // This raises, so the callers build the list inside their guards, where the failure is reported.
  if (!hold) raise(E_POINTER, "У объекта нет набора записей");
  Properties p;
  p.add({"Bookmarkable", ado::adBoolean,
         [hold] { return plat::Variant::from_bool(hold->cursor_type() != ado::adOpenForwardOnly); }, {}});
  // The one property here with a setter; the empty braces of the other two leave them without one.
  p.add({"Maximum Rows", ado::adInteger,
         [hold] { return plat::Variant::from_i4(static_cast<std::int32_t>(hold->max_records())); },
         [hold](const plat::Variant& v) {
           const plat::VarResult<std::int32_t> n = v.to_int32();
           if (!n) raise(kErrDataConversion, "Предел числа записей задается числом");
           hold->set_max_records(n.value);
         }});
  p.add({"Unique Table", ado::adBSTR,
         [hold] {
           const auto& rows = hold->rows();
           return rows && !rows->base_table.empty() ? text_variant(rows->base_table) : plat::Variant::null();
         },
         {}});
  return p;
}

int RecordsetObject::GetCountRsProp() {
  return guard(0, [&] { return static_cast<int>(recordset_properties().count()); },
               [&] { reporting_.set_line("RS Method: GetCountRsProp()"); });
}

// A failure gives an empty text, which SetRsValueProp by index takes as the sign to stop.
plat::Variant RecordsetObject::GetRsNameProp(int index) {
  return guard(text_variant(""), [&] { return text_variant(recordset_properties().item(index).name); },
               [&] { reporting_.set_line("RS Method: GetRsNameProp(%d)", index); });
}

int RecordsetObject::GetRsValueProp(int index, plat::Variant* out) {
  const std::string name = cp1251_of(GetRsNameProp(index).bstr());
  return GetRsValueProp(name.c_str(), out);
}

int RecordsetObject::GetRsValueProp(const char* name, plat::Variant* out) {
  return guard(
      0,
      [&] {
        if (!out) raise(E_POINTER, "Нет места для значения свойства");
        *out = recordset_properties().item(text_or_empty(name)).get();
        return 1;
      },
      [&] { reporting_.set_line("RS Method: GetRsValueProp(%s)", text_or_empty(name)); });
}

int RecordsetObject::SetRsValueProp(int index, plat::Variant* value) {
  const std::string name = cp1251_of(GetRsNameProp(index).bstr());
  return name.empty() ? 0 : SetRsValueProp(name.c_str(), value);
}

int RecordsetObject::SetRsValueProp(const char* name, plat::Variant* value) {
  return guard(
      0,
      [&] {
        if (!value) raise(E_POINTER, "Нет значения свойства");
        const Properties props = recordset_properties();
        props.set(props.item(text_or_empty(name)), *value);
        return 1;
      },
      [&] { reporting_.set_line("RS Method: SetRsValueProp(%s)", text_or_empty(name)); });
}

// One row read again -----------------------------------------------------------------

IDbxVariantArray* RecordsetObject::RequeryOneRow(int key_field) {
  return guard<IDbxVariantArray*>(
      nullptr,
      [&]() -> IDbxVariantArray* {
        // A cursor that cannot count its rows has no position to read again.
        Recordset& r = rs();
        const long position = r.absolute_position();
        // Positions count from 1. A position of 0 or less, or a count below the position (-1
        // against 1, say), gives null without a report.
        if (position <= 0 || r.record_count() < position) return nullptr;
        const std::vector<Cell> cells = r.requery_row(key_field);
        if (cells.empty()) return nullptr;
        std::vector<plat::Variant> values;
        values.reserve(cells.size());
        for (const Cell& c : cells) values.push_back(c.value());
        // The array holds Variants built from the cells that were read again, and the caller
        // receives the new object.
        return new VariantArray(std::move(values));
      },
      [&] { reporting_.set_line("RS Method: RequeryOneRow()"); });
}

IDbxVariantArray* RecordsetObject::RequeryOneRow(const char* key_field) {
  const char* name = text_or_empty(key_field);
  // With no key name, -1 goes to the engine in place of a field index.
  if (!*name) return RequeryOneRow(-1);
  Recordset& r = rs();
  // Names are compared without regard to case, and the first match wins. An unknown name gives
  // null without a report.
  for (long i = 0; i < r.field_count(); ++i)
    if (plat::cp1251_equal_nocase(r.field(i).name, name)) return RequeryOneRow(static_cast<int>(i));
  return nullptr;
}

}  // namespace dbx
