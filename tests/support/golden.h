// golden.h - the expected texts that the C++ and the Python tests share, kept
// once as files in tests/support/golden/ (the Python side reads them through
// tests/pylib/framepages.py). Each file holds the exact bytes of a text as
// the page literals spell it; @KEY@ marks a part the test fills in.
//
//   golden("help_script.txt")
//   golden("io_error_page.txt", {{"URL", "http://h/v/"}, {"INDEX", "index.html"}, ...})
//
// Contract: a file that cannot be read gives "", which no expected page is.
#pragma once

#include <map>
#include <string>

#include "tests/support/scratch_dir.h"

// golden - the bytes of a golden text with each @KEY@ of subs filled in
inline std::string golden(const std::string& name, const std::map<std::string, std::string>& subs = {}) {
    std::string text = fileBytes(std::string(VELNORA_SOURCE_DIR) + "/tests/support/golden/" + name);
    for (const auto& [key, value] : subs) {
        const std::string mark = "@" + key + "@";
        for (std::size_t at = text.find(mark); at != std::string::npos;
             at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    }
    return text;
}
