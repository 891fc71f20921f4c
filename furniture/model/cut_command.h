// The command "cutting": the format asked (keywords of texts 28641 DBF,
// 28642 ".cut2", 28643 XML; 17002 ends), a file name proposed in the
// catalogue's export folder, the order number where the format carries one,
// the file chosen (an existing one confirmed and kept as a backup), and the
// format's writer run.
#pragma once

// 3 after an export ran, 6 for 17002, 0 when cancelled or the file could not
// be written, else the prompt's result.
int CuttingExportCommand();
// Each 0 when cancelled or the export cannot start or write; 3 after it wrote.
int ExportCut2();
int ExportCuttingXml();
int ExportCuttingDbf();
