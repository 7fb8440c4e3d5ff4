// page_fixture.h - a test fixture for code that writes pages: runs each test
// in a fresh working directory (with "baza/") and captures cgiOut.
//
//   class MyTest : public PageFixture {};
//   ... write a page ...; EXPECT_EQ(page(), "...");   page() also restarts the capture
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "cgi/cgic.h"

class PageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("page-test-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "baza");
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        cgiFreeResources();
        saved_ = cgiOut;
        cgiOut = std::tmpfile();
    }
    void TearDown() override {
        std::fclose(cgiOut);
        cgiOut = saved_;
        cgiFreeResources();
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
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
    std::filesystem::path dir_, old_;
    FILE *saved_ = nullptr;
};
