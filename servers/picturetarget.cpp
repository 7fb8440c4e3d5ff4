// picturetarget.cpp - pictures only inside the static pages tree (see
// picturetarget.h).
#include "servers/picturetarget.h"

#include <cstdlib>
#include <memory>

#include "servers/savebody.h"

namespace {

struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};

// resolved - the path with every link followed; empty when it does not exist
std::string resolved(const std::string& path) {
    if (path.empty()) return std::string();
    std::unique_ptr<char, FreeDeleter> real(::realpath(path.c_str(), nullptr));
    return real ? std::string(real.get()) : std::string();
}

// within - whether the resolved path inner is outer or lies below it
bool within(const std::string& inner, const std::string& outer) {
    if (outer == "/") return true;
    if (inner.compare(0, outer.size(), outer) != 0) return false;
    return inner.size() == outer.size() || inner[outer.size()] == '/';
}

}  // namespace

// pictureTarget - resolve html, the cgi directory and target's directory, then compare
std::string pictureTarget(const char* html, const char* target) {
    if (html == nullptr || target == nullptr) return std::string();
    const std::string file(target);
    const std::string::size_type slash = file.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : file.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return std::string();

    const std::string tree = resolved(html);
    const std::string cgi = resolved(kShopCgiDir);
    const std::string place = resolved(dir);
    if (tree.empty() || cgi.empty() || place.empty()) return std::string();
    if (!within(place, tree) || within(place, cgi) || within(tree, cgi)) return std::string();
    return place == "/" ? place + name : place + "/" + name;
}

// savePicture - refused, or saved at the resolved place
int savePicture(const Chunk& body, const char* html, const char* target) {
    const std::string place = pictureTarget(html, target);
    if (place.empty()) return -1;
    return saveBody(body, place.c_str());
}
