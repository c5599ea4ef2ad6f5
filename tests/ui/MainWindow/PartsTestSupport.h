#pragma once

#include <QString>

namespace mainwintest {

// A temporary program folder for this test program, set as Base's and the toolkit's.
QString ProgramFolder();

} // namespace mainwintest
