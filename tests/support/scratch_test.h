// scratch_test.h - the scratch directory (scratch_dir.h) as a GoogleTest
// fixture: every test of a fixture derived from ScratchTest gets its own.
//
//   class MyTest : public ScratchTest {};
//   TEST_F(MyTest, X) { ... dir / "file" ...; bytes(dir / "file") ... }
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/scratch_dir.h"

class ScratchTest : public ::testing::Test {
  protected:
    // bytes - the whole content of a file ("" when it cannot be read)
    static std::string bytes(const std::filesystem::path& path) { return fileBytes(path); }

    ScratchDir scratch;
    const std::filesystem::path dir = scratch.dir();
};
