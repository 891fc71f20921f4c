// Where print jobs go when a run is unattended: ORDEL_PRINT_PDF names a PDF
// file. The first job goes to the path itself, later ones to "-2", "-3" before
// the extension; another path starts counting again. Shared by every printing
// window of the process, so jobs of different windows never overwrite each other.
#pragma once

#include <QString>

namespace plat::qtui {

// The PDF file of the next job to `path`.
QString next_pdf_path(const QString& path);
// The PDF file of the next job when ORDEL_PRINT_PDF is set; empty otherwise.
QString pdf_print_target();

}  // namespace plat::qtui
