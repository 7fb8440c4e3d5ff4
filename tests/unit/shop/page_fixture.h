// page_fixture.h - a test fixture for code that writes pages: runs each test
// in a fresh working directory (with "baza/") and captures cgiOut.
//
//   class MyTest : public PageFixture {};
//   ... write a page ...; EXPECT_EQ(page(), "...");   page() also restarts the capture
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "cgi/cgic.h"
#include "tests/support/scratch_test.h"

class PageFixture : public ScratchTest {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(dir / "baza");
        cwd_ = std::make_unique<WorkDir>(dir.string());
        cgiFreeResources();
        saved_ = cgiOut;
        cgiOut = std::tmpfile();
    }
    void TearDown() override {
        std::fclose(cgiOut);
        cgiOut = saved_;
        cgiFreeResources();
        cwd_.reset();
    }
    // page - everything written since the last call
    std::string page() {
        std::fflush(cgiOut);
        std::rewind(cgiOut);
        std::string s;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, cgiOut)) > 0) s.append(buf, n);
        std::fclose(cgiOut);
        cgiOut = std::tmpfile();
        return s;
    }

  private:
    std::unique_ptr<WorkDir> cwd_;
    FILE* saved_ = nullptr;
};
