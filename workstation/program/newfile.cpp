#include "newfile.h"

// Temporary bodies; replaced by the dialog with its form.
NewFile::NewFile(QWidget *parent) : QDialog(parent) {}
NewFile::~NewFile() = default;
