// The workbench Tesmar.
#include "tesmar/qt/app.h"

int main(int argc, char** argv) { return tesmar::qt::run_tesmar(argc, argv); }
