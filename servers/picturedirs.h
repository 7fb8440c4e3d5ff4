// picturedirs.h - the four picture directories under the static pages
// directory (HTML_PATH), where the servers save the pictures the records
// name and from which the cleanup removes those no record names.
//
// Interface:
//   pictureDir(html, sub)   html (separator '/') joined with one of DIR_REKLAMA,
//                           DIR_FIRMDAT, DIR_BRDAT, DIR_PROMOCJE (tables/model.h),
//                           in directory form
#pragma once

#include "foundation/path.h"

// pictureDir - html joined with a picture directory
inline Path pictureDir(const char* html, const char* sub) {
    Path dir(html, '/');
    dir += sub;
    return dir;
}
