// A console over a scripted backend, for the console tests.
#pragma once
#include <gtest/gtest.h>

#include "runtime/console/console.h"
#include "runtime/console/keys.h"
#include "runtime/console/layout.h"
#include "runtime/console/window.h"
#include "tests/support/script_backend.h"

namespace talvex::console::testing {

class ConsoleTest : public ::testing::Test {
 protected:
  ScriptBackend script;
  Console con{script};
};

}  // namespace talvex::console::testing
