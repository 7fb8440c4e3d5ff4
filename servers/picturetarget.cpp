// picturetarget.cpp - pictures only inside the static pages tree, outside
// every cgi folder (see picturetarget.h).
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

// Bounds - the pages tree and the web server's cgi root, resolved
struct Bounds {
    std::string tree;
    std::string cgiRoot;

    // Bounds - resolved from html and the cgi directory; empty texts when either is missing
    explicit Bounds(const char* html) {
        if (html == nullptr) return;
        const std::string cgi = resolved(kShopCgiDir);
        if (cgi.empty()) return;
        const std::string::size_type slash = cgi.rfind('/');
        cgiRoot = slash == 0 || slash == std::string::npos ? std::string("/") : cgi.substr(0, slash);
        tree = resolved(html);
    }
    // admits - whether the resolved folder may hold pictures
    bool admits(const std::string& place) const {
        return !tree.empty() && !place.empty() && within(place, tree) && !within(place, cgiRoot);
    }
};

// Split - a target as its directory and its last name
struct Split {
    std::string dir;
    std::string name;

    explicit Split(const std::string& file) {
        const std::string::size_type slash = file.rfind('/');
        dir = slash == std::string::npos ? std::string(".") : file.substr(0, slash + 1);
        name = slash == std::string::npos ? file : file.substr(slash + 1);
    }
    bool nameUsable() const { return !name.empty() && name != "." && name != ".."; }
};

}  // namespace

// pictureTarget - resolve html, the cgi directory and target's directory, then compare
std::string pictureTarget(const char* html, const char* target) {
    if (html == nullptr || target == nullptr) return std::string();
    const Split split(target);
    if (!split.nameUsable()) return std::string();
    const Bounds bounds(html);
    const std::string place = resolved(split.dir);
    if (!bounds.admits(place)) return std::string();
    return place == "/" ? place + split.name : place + "/" + split.name;
}

// openPictureFolder - the path rule, the open without links, the rule again by descriptor
Folder openPictureFolder(const char* html, const char* dir) {
    if (dir == nullptr) return Folder();
    const Bounds bounds(html);
    const std::string place = resolved(dir);
    if (!bounds.admits(place)) return Folder();
    Folder folder = Folder::OpenNoLinks(place);
    if (!folder.IsOpen() || !folder.IsBelow(FileId::Of(bounds.tree.c_str())) ||
        folder.IsBelow(FileId::Of(bounds.cgiRoot.c_str())))
        return Folder();
    return folder;
}

// savePicture - refused, or saved through its checked folder
int savePicture(const Chunk& body, const char* html, const char* target) {
    if (target == nullptr) return -1;
    const Split split(target);
    if (!split.nameUsable()) return -1;
    const Folder folder = openPictureFolder(html, split.dir.c_str());
    if (!folder.IsOpen()) return -1;
    return saveBodyAt(body, folder.Fd(), split.name.c_str());
}
