// scratch_dir.h - the scratch directory of every test program: a fresh
// directory under /tmp, removed with everything in it when the object goes,
// and the small file chores around it. Written with the standard library
// alone, independently of the code under test, and without GoogleTest, so
// the fuzz targets use it too (scratch_test.h makes it a test fixture).
//
//   ScratchDir dir;                 made at once; throws when it cannot be
//   dir.dir()                       the directory (std::filesystem::path)
//   dir.path("baza/x.dat")          a name in it, as a string ("" = the directory)
//   dir.touch("gifs/a/b.gif")       an empty file there, its directories made
//   WorkDir in(dir.path());         the scope runs in that working directory
//   fileBytes(path)                 the whole content of a file ("" when unreadable)
//
// Contract: removal happens in the process (std::filesystem::remove_all),
// never through a shell, and never fails the test that is ending.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

// ScratchDir - a fresh directory, removed with its content when dropped
class ScratchDir {
  public:
    // ScratchDir - make /tmp/<prefix>-XXXXXX
    explicit ScratchDir(const std::string& prefix = "velnora-test") {
        std::string tmpl = "/tmp/" + prefix + "-XXXXXX";
        if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("no scratch directory " + tmpl);
        dir_ = tmpl;
    }
    // ~ScratchDir - remove it and everything below
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // dir - the directory
    const std::filesystem::path& dir() const { return dir_; }
    // path - the directory, or a name in it
    std::string path(const std::string& name = "") const {
        return name.empty() ? dir_.string() : (dir_ / name).string();
    }
    // touch - an empty file at name (kept as it is when it exists), its directories made
    std::string touch(const std::string& name) const {
        const std::filesystem::path p = dir_ / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::app);
        return p.string();
    }

  private:
    std::filesystem::path dir_;
};

// WorkDir - runs a scope in another working directory
class WorkDir {
  public:
    explicit WorkDir(const std::string& dir) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~WorkDir() {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
    }
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;

  private:
    std::filesystem::path old_;
};

// fileBytes - the whole content of a file ("" when it cannot be read)
inline std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
