/*
 * Turns a base PDF path, given by the caller or read from the environment, into a numbered file
 * name per job, counting in process-wide statics.
 */
#include "platform/qt/qt_print.h"

#include <QFileInfo>
#include <cstdlib>

namespace plat::qtui {

QString next_pdf_path(const QString& path) {
  static QString last;
  static int jobs = 0;
  if (path != last) last = path, jobs = 0;
  const int job = ++jobs;
  if (job == 1) return path;
  const QFileInfo info(path);
  const QString suffix = info.suffix();
  // For "out/a.pdf" and job 3 the stem is "out/a", giving "out/a-3.pdf".
  const QString stem = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
  return stem + "-" + QString::number(job) + (suffix.isEmpty() ? QString() : "." + suffix);
}

QString pdf_print_target() {
  const char* pdf = std::getenv("ORDEL_PRINT_PDF");
  if (!pdf || !*pdf) return {};
  return next_pdf_path(QString::fromLocal8Bit(pdf));
}

}  // namespace plat::qtui
