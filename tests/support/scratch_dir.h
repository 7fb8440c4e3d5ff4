// scratch_dir.h - test fixture: a fresh directory under /tmp for each test,
// removed with everything in it afterwards, and a reader of whole files.
// Laid out and read with the standard library, independently of the code
// under test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class ScratchDir : public ::testing::Test {
protected:
    // SetUp - make the directory
    void SetUp() override {
        char tmpl[] = "/tmp/velnora-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    // TearDown - remove it and everything below
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // bytes - the whole content of a file ("" when it cannot be read)
    static std::string bytes(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path dir;
};
