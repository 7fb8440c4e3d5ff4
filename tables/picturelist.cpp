// picturelist.cpp - missing-picture lists of the table classes (see picturelist.h).
#include "tables/picturelist.h"

// addIfMissing - append name to missing when dir + name is no readable file
void addIfMissing(TTablica1D<Path>& missing, const Path& dir, const std::string& name) {
    if (name.empty()) return;
    Path file(dir);
    file += name.c_str();
    if (!file.ExistsAsFile()) missing += Path(name.c_str(), '/');
}
