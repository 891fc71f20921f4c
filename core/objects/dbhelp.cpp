/*
 * Wraps recordset, transaction and command calls into routines that report failure by their return
 * value, and builds scene objects through the kernel's service table. Statements take one path:
 * db_command binds the values in order, then db_execute or db_open_rows runs the command and
 * releases it on return. Field look-ups by name go through rs_field_index, and both transaction
 * endings share trans_end. The object builders check the slots they need before they call them.
 */
#include "core/objects/dbhelp.h"

#include <cmath>
#include <cstring>

#include "core/app/seams.h"
#include "core/binding/dbbind.h"
#include "core/text/textutil.h"
#include "core/text/typedval.h"
#include "dabrix/ado_enums.h"
#include "platform/text/codepage.h"
#include "platform/types/comerror.h"

namespace {

// The read, and the default in place of a null field's value.
template <class T>
int read_or(CADORecordset* rs, const char* name, T* out, T by_default) {
  // The default replaces only a null that was read successfully; after a failed read *out stays as
  // GetFieldValue left it.
  const int result = rs->GetFieldValue(name, *out);
  if (result && rs->IsFieldNull(name)) *out = by_default;
  return result;
}

int trans_end(CADODataBase* db, int* counter, CADORecordset* rs, bool commit) {
  if (counter) {
    // With no open level counted, the call ends here: rs stays open and the connection is not
    // touched. The counter is lowered before the outcome is known, so after a failed commit a
    // second try with the same counter answers 0.
    if (*counter < 1) return 0;
    --*counter;
  }
  if (rs) rs->Close();
  // The connection answers 0 for success and the failure's code otherwise.
  return (commit ? db->CommitTransaction() : db->RollbackTransaction()) == 0 ? 1 : 0;
}

// Texts bind as texts of up to 255 characters; an empty one is null.
constexpr long kTextSize = 255;
// Every text parameter, first bound or set later, passes through here, so the Windows-1251 text is
// converted and the empty-is-null rule holds in both cases.
plat::Variant null_or_text(const DB_VALUE& v) {
  if (v.kind == DB_VALUE::kNull || !v.text || !v.text[0]) return plat::Variant::null();
  return plat::Variant::from_utf8(plat::cp1251_to_utf8(v.text));
}

// Compares axis by axis, not by distance: with tolerance 0.01, points 0.009 apart on all three
// axes still count as equal.
bool points_equal(const double* a, const double* b, double tolerance) {
  for (int i = 0; i < 3; ++i)
    if (std::fabs(a[i] - b[i]) > tolerance) return false;
  return true;
}

}  // namespace

int db_trans_begin(CADODataBase* db, int* counter, CADORecordset* rs) {
  // The counter is assigned, not raised, so it allows one commit or rollback however often begin
  // was called with it.
  if (counter) *counter = 1;
  if (rs) rs->Close();
  return db->BeginTransaction();
}

int db_trans_commit(CADODataBase* db, int* counter, CADORecordset* rs) { return trans_end(db, counter, rs, true); }

int db_trans_rollback(CADODataBase* db, int* counter, CADORecordset* rs) {
  return trans_end(db, counter, rs, false);
}

int rs_get_double_or_zero(CADORecordset* rs, const char* name, double* out) { return read_or(rs, name, out, 0.0); }

int rs_get_double_or(CADORecordset* rs, const char* name, double* out, double by_default) {
  return read_or(rs, name, out, by_default);
}

int rs_get_int_or_zero(CADORecordset* rs, const char* name, std::int32_t* out) {
  return read_or(rs, name, out, std::int32_t{0});
}

int rs_get_int_or(CADORecordset* rs, const char* name, std::int32_t* out, std::int32_t by_default) {
  return read_or(rs, name, out, by_default);
}

int rs_get_short_or(CADORecordset* rs, const char* name, std::int16_t* out, std::int16_t by_default) {
  return read_or(rs, name, out, by_default);
}

int rs_field_index(CADORecordset* rs, const char* name, RsFieldInfo* out) {
  const int count = rs->GetFieldCount();
  for (int i = 0; i < count; ++i) {
    RsFieldInfo info;
    // A field whose description cannot be read is passed over like one with another name; out is
    // written only on a match.
    if (!rs->GetFieldInfo(i, &info) || text_cmp_nocase(info.name, name) != 0) continue;
    if (out) *out = info;
    return i;
  }
  return -1;
}

int rs_find_field(CADORecordset* rs, const char* name, RsFieldInfo* out) {
  return rs_field_index(rs, name, out) >= 0 ? 1 : 0;
}

// The parameters do not follow the order of the fields: first and second come last. second,
// value_kind and value_option are cut to 16 bits, so 70000 would be stored as 4464.
PROP_DESC* prop_desc_init(PROP_DESC* row, int kind, int caption_id, int flag, int reserved, int hint_id,
                          int value_kind, int list_id, int value_option, void* data, int final_value, int first,
                          int second) {
  row->first = first;
  row->second = static_cast<std::int16_t>(second);
  row->kind = kind;
  row->caption_id = caption_id;
  row->flag = flag;
  row->reserved = reserved;
  row->hint_id = hint_id;
  row->value_kind = static_cast<std::int16_t>(value_kind);
  row->list_id = list_id;
  row->value_option = static_cast<std::int16_t>(value_option);
  row->data = data;
  row->final_value = final_value;
  return row;
}

int key_to_dir_code(int code) {
  if (code >= 27 && code <= 29) return 0;
  if (code >= 30 && code <= 34) return code - 29;
  return -1;
}

// An empty dialog slot gives 0, the same answer as a dialog that was not confirmed.
int cmd_journal() { return app_seams.options_dialog_run && app_seams.options_dialog_run(9) ? 3 : 0; }

void* obj_polyline_from_points(const double* points, int count) {
  const OBJECT_SERVICES& k = object_services;
  // These slots are checked before anything is created, destroy among them, so that each later
  // failure can clean up. The box and flag slots may be empty; without the contour slots the
  // polyline is built but then discarded.
  if (count < 2 || !k.create || !k.set_line || !k.append_part || !k.destroy || !k.length_tolerance) return nullptr;
  void* polyline = k.create(5, nullptr);
  if (!polyline) return nullptr;
  const double tolerance = k.length_tolerance();
  int parts = 0;
  for (int i = 0; i + 1 < count; ++i) {
    const double* a = points + 3 * i;
    const double* b = a + 3;
    // Each point is compared with its direct neighbour, not with the end of the last line made.
    // With tolerance 0.01 and x values 0, 0.005, 1 the first pair is skipped and the only line
    // runs from 0.005 to 1.
    if (points_equal(a, b, tolerance)) continue;
    void* line = k.create(2, polyline);
    if (!line || !k.set_line(line, a, b) || !k.append_part(polyline, line)) {
      // A line that failed before it was appended is not yet part of the polyline, so it is
      // destroyed separately.
      if (line) k.destroy(line);
      k.destroy(polyline);
      return nullptr;
    }
    ++parts;
  }
  if (parts == 0) {
    k.destroy(polyline);
    return nullptr;
  }
  if (k.bbox && k.set_box) {
    double min[3], max[3];
    // The box covers all the given points, including those whose lines were skipped.
    k.bbox(points, count, min, max);
    k.set_box(polyline, min, max);
  }
  // The closed flag goes first: the contour is built as it says.
  if (points_equal(points, points + 3 * (count - 1), tolerance) && k.add_flags) k.add_flags(polyline, 0x10);
  int built = 0;
  if (k.contour_collect && k.curve_tangent_frame && k.contour_build && k.contour_collect(polyline) &&
      k.curve_tangent_frame(polyline, nullptr, nullptr))
    built = k.contour_build(polyline);
  // A polyline without a built contour is not handed out; an empty contour slot, a failed collect
  // or a failed tangent frame also ends here.
  if (!built) {
    k.destroy(polyline);
    return nullptr;
  }
  // Other nonzero results of contour_build keep the polyline too, but without this flag.
  if (built == 1 && k.add_flags) k.add_flags(polyline, 0x1000);
  return polyline;
}

int obj_arc_from_3_points(const double* p1, const double* p2, const double* p3, void* arc) {
  const OBJECT_SERVICES& k = object_services;
  if (!k.arc_through_points || !k.arc_through_points(p1, p2, p3, arc)) return 0;
  // The arc record starts with its radius and normal: the normal becomes 0, 0, 1.
  double normal[3] = {0.0, 0.0, 1.0};
  // The copy starts one double into the record, past the radius, and overwrites the three doubles
  // of the normal. The angle is updated afterwards so that it is worked out with the new normal in
  // place.
  std::memcpy(static_cast<char*>(arc) + sizeof(double), normal, sizeof normal);
  if (k.arc_update_angle) k.arc_update_angle(arc);
  return 1;
}

plat::Owned<CADOCommand> db_command(CADODataBase* db, const char* text, const std::vector<DB_VALUE>& values) {
  if (!db || !dbb.NewADO_Command) return nullptr;
  plat::Owned<CADOCommand> command;
  // The factory may throw as well as return null; both become a null command for the caller.
  try {
    command.reset(dbb.NewADO_Command(db, text, ado::adCmdText));
  } catch (const plat::ComError&) {
    return nullptr;
  }
  if (!command) return nullptr;
  command->SetShowErrors(0);
  int ordinal = 0;
  for (const DB_VALUE& v : values) {
    // Parameters are named p0, p1 and so on, in the order of the values, which must match the
    // order of the '?' markers.
    const std::string name = "p" + std::to_string(ordinal++);
    int added = 0;
    switch (v.kind) {
      case DB_VALUE::kInt: added = command->AddParameter(name.c_str(), ado::adInteger, ado::adParamInput, 4, long{v.i}); break;
      case DB_VALUE::kDouble:
        added = command->AddParameter(name.c_str(), ado::adDouble, ado::adParamInput, 8, v.d, 0, 0);
        break;
      case DB_VALUE::kText:
      case DB_VALUE::kNull:
        added = command->AddParameter(name.c_str(), ado::adVarWChar, ado::adParamInput, kTextSize, null_or_text(v),
                                      0, 0);
        break;
    }
    // One refused value drops the whole command, since Owned releases it on return; no partly
    // bound statement gets out.
    if (!added) return nullptr;
  }
  return command;
}

int db_command_set(CADOCommand* command, int ordinal, const DB_VALUE& value) {
  switch (value.kind) {
    case DB_VALUE::kInt: return command->SetParameterValue(ordinal, static_cast<int>(value.i));
    case DB_VALUE::kDouble: return command->SetParameterValue(ordinal, value.d);
    // Text and null share this branch, as they share one parameter type in db_command.
    default: return command->SetParameterValue(ordinal, null_or_text(value));
  }
}

int db_execute(CADODataBase* db, const char* text, const std::vector<DB_VALUE>& values) {
  const plat::Owned<CADOCommand> command = db_command(db, text, values);
  return command && command->Execute() ? 1 : 0;
}

int db_open_rows(CADORecordset* rs, CADODataBase* db, const char* text, const std::vector<DB_VALUE>& values) {
  // The old rows are given up first, so rs no longer holds them even when the command cannot be
  // made.
  rs->Close();
  const plat::Owned<CADOCommand> command = db_command(db, text, values);
  return command && rs->Execute(command.get()) ? 1 : 0;
}

// Callers must test for the empty result before they put the name into a statement.
std::string db_name(const std::string& name) { return dabrix_quoted(dbb.VDB_QuoteName, name).value_or(std::string()); }

std::string rs_field_text(CADORecordset* rs, const char* name) {
  std::string out;
  const int at = rs_field_index(rs, name, nullptr);
  // A missing field, a null and an empty text all give the same empty result; use rs_find_field to
  // tell the first apart.
  if (at >= 0 && !rs->IsFieldNull(at)) variant_to_text(out, rs->GetFieldAsStr(at));
  return out;
}
