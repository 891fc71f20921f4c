// The library frame: version, the process-wide error callback, the output slot
// and the delivery of error reports.
#include "libs/dbaccess/dbx_frame.h"

#include <cstdarg>

#include "platform/text/numfmt.h"
#include "platform/ui/ui.h"

namespace {
VErrHandleFn g_err_handle = nullptr;
void* g_out_target = nullptr;
std::int32_t g_out_value = 0;
}  // namespace

VErrHandleFn dbx_error_handler() { return g_err_handle; }

namespace dbx {

void Reporting::set_line(const char* format, ...) {
  char buf[512];
  std::va_list args;
  va_start(args, format);
  const int n = plat::c_vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  if (n >= 0 && static_cast<std::size_t>(n) < sizeof buf) {
    method_line.assign(buf, static_cast<std::size_t>(n));
    return;
  }
  // A long statement or connection string: format again at its full length.
  std::string big(n > 0 ? static_cast<std::size_t>(n) + 1 : 1, '\0');
  va_start(args, format);
  plat::c_vsnprintf(big.data(), big.size(), format, args);
  va_end(args);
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

std::string format_report(const char* heading, const plat::ComError& error) {
  return plat::c_format("%s Error\n\tCode = %08lx\n\tCode meaning = %s\n\tSource = %s\n\tDescription = %s\n", heading,
                        static_cast<unsigned long>(static_cast<std::uint32_t>(error.code())),
                        error.error_message().c_str(), error.source() ? error.source()->c_str() : "(null)",
                        error.description() ? error.description()->c_str() : "(null)");
}

}  // namespace dbx

// Fills the record whatever its size field says, as callers have always relied on.
ORDEL_EXPORT DLLVERSIONINFO* DllGetVersion(DLLVERSIONINFO* info) {
  dll_version_fill(info, DABRIX_VERSION_MAJOR, DABRIX_VERSION_MINOR);
  return info;
}

ORDEL_EXPORT VErrHandleFn VSetErrHandle(VErrHandleFn handler) {
  g_err_handle = handler;
  return handler;
}

ORDEL_EXPORT void* VDBerr_out(void* target, std::int32_t value) {
  g_out_target = target;
  g_out_value = value;
  return target;
}
