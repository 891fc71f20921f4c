// The errors the library reports, the delivery of the objects' reports, and the
// process-wide error callback they go to.
#include "libs/dbaccess/objects/boundary.h"

#include <cstdarg>

#include "libs/dbaccess/engine/errors.h"
#include "platform/text/numfmt.h"
#include "platform/ui/ui.h"

namespace {
// Turns errors into report text and hands it to one process-wide callback, or to a message box
// while none is installed. The callback pointer is the state shared by Reporting::deliver and
// tell_caller; both read it anew for each text, so a changed handler takes effect with the next
// one. Unlike deliver, tell_caller has no switch or call line.
VErrHandleFn g_err_handle = nullptr;
}  // namespace

VErrHandleFn dbx_error_handler() { return g_err_handle; }
void dbx_set_error_handler(VErrHandleFn handler) { g_err_handle = handler; }

namespace dbx {

plat::ComError library_error(const plat::ComError& error) {
  if (error.source()) return error;
  if (error.code() == E_OUTOFMEMORY && !error.description()) return make_error(E_OUTOFMEMORY, "Недостаточно памяти");
  plat::ComError own(error.code(), std::string(kSourceLibrary), error.description());
  own.set_error_message(code_meaning(error.code()));
  return own;
}

void Reporting::set_line(const char* format, ...) {
  char buf[512];
  std::va_list args;
  va_start(args, format);
  const int n = plat::c_vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  // The returned length leaves out the terminator: 511 characters still fit in buf, 512 need the
  // second pass.
  if (n >= 0 && static_cast<std::size_t>(n) < sizeof buf) {
    method_line.assign(buf, static_cast<std::size_t>(n));
    return;
  }
  // A long statement or connection string: format again at its full length.
  std::string big(n > 0 ? static_cast<std::size_t>(n) + 1 : 1, '\0');
  // The first pass used up args, so it must be started again before it is read a second time.
  va_start(args, format);
  plat::c_vsnprintf(big.data(), big.size(), format, args);
  va_end(args);
  // Drops the terminator's place. After a formatting error (n below 0) big held one byte, so the
  // call line becomes empty.
  big.resize(big.size() - 1);
  method_line = std::move(big);
}

void Reporting::deliver(std::string report) {
  if (!show) return;
  if (!method_line.empty()) {
    report += "\n\t";
    report += method_line;
    method_line.clear();
  }
  if (VErrHandleFn handler = dbx_error_handler())
    handler(report.c_str());
  else
    plat::ui().message_box(nullptr, report.c_str(), "Dabrix", plat::MB_ICONERROR | plat::MB_OK);
}

void tell_caller(const std::string& text) {
  if (VErrHandleFn handler = dbx_error_handler())
    handler(text.c_str());
  else
    plat::ui().message_box(nullptr, text.c_str(), "Dabrix", plat::MB_ICONWARNING | plat::MB_OK);
}

std::string format_report(const char* heading, const plat::ComError& error) {
  return plat::c_format("%s Error\n\tCode = %08lx\n\tCode meaning = %s\n\tSource = %s\n\tDescription = %s\n", heading,
                        static_cast<unsigned long>(static_cast<std::uint32_t>(error.code())),
                        error.error_message().c_str(), error.source() ? error.source()->c_str() : "(null)",
                        error.description() ? error.description()->c_str() : "(null)");
}

}  // namespace dbx
