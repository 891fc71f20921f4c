// Temporary: the engine operations still to land on main, failing until then.
#include "libs/dbaccess/dbx_errors.h"
#include "libs/dbaccess/dbx_recordset.h"

namespace dbx {
namespace {
// [[noreturn]] lets members with a result, such as edit_mode() and clone(), consist of this call
// alone with no return statement. It holds only as long as raise() always throws.
[[noreturn]] void pending() { raise(E_NOTIMPL, "not yet"); }
}  // namespace
// A member may have one definition in the program, so a stub has to go in the same change that
// brings its real body.
void Recordset::add_new() { pending(); }
void Recordset::set_value(long, const Cell&) { pending(); }
void Recordset::update() { pending(); }
void Recordset::cancel_update() { pending(); }
void Recordset::delete_current() { pending(); }
int Recordset::edit_mode() const { pending(); }
void Recordset::find(std::string_view, long, int, const long*) { pending(); }
void Recordset::set_filter(std::string_view) { pending(); }
void Recordset::set_sort(std::string_view) { pending(); }
long Recordset::bookmark() const { pending(); }
void Recordset::set_bookmark(long) { pending(); }
Ref<Recordset> Recordset::clone() const { pending(); }
void Recordset::requery() { pending(); }
void Recordset::resync() { pending(); }
std::vector<Cell> Recordset::requery_row(long) { pending(); }
void Recordset::save_xml(const std::string&) const { pending(); }
void Recordset::open_xml(const std::string&) { pending(); }
}  // namespace dbx
