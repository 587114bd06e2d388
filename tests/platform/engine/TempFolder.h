#pragma once

#include "tests/support/FrameDriver.h"

namespace enginetest {

// A fresh folder for one test, removed with everything in it afterwards.
using TempFolder = testsupport::TempDir;

}  // namespace enginetest
