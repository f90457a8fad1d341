// Paths compared as places in folders and as files: the entries a path passes through its links.
#include "base/file_places.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fdc {
namespace {

// Links followed at most, as the system itself follows them.
constexpr int kMaxLinks = 40;

// One entry: its folder by identity and its name, or, where the folder cannot be looked at,
// the path made absolute and tidied, as text.
struct Place {
    bool folder_known = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string name;
};

bool operator==(const Place& a, const Place& b) {
    if (a.folder_known != b.folder_known) return false;
    return a.name == b.name && (!a.folder_known || (a.device == b.device && a.inode == b.inode));
}

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string tidied(const std::string& path) {
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(path, error);
    if (error) full = path;
    return full.lexically_normal().string();
}

Place place_of(const std::string& path) {
    Place place;
    const std::size_t slash = path.find_last_of('/');
    place.name = slash == std::string::npos ? path : path.substr(slash + 1);
    struct stat folder {};
    // "x/", "." and ".." name no entry a result could take: their text stands for them.
    const bool plain_name = !place.name.empty() && place.name != "." && place.name != "..";
    if (plain_name && ::stat(folder_of(path).c_str(), &folder) == 0) {
        place.folder_known = true;
        place.device = folder.st_dev;
        place.inode = folder.st_ino;
    } else {
        place.name = tidied(path);
    }
    return place;
}

// The entry the path names, then each entry its links lead to, in turn.
std::vector<Place> places_along(std::string path) {
    std::vector<Place> places;
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        places.push_back(place_of(path));
        char target[4096];
        const ssize_t size = ::readlink(path.c_str(), target, sizeof target);
        if (size <= 0 || static_cast<std::size_t>(size) >= sizeof target) break;
        std::string next(target, static_cast<std::size_t>(size));
        path = next.front() == '/' ? next : folder_of(path) + "/" + next;
    }
    return places;
}

}  // namespace

bool same_file_or_place(const std::string& a, const std::string& b) {
    struct stat file_a {}, file_b {};
    if (::stat(a.c_str(), &file_a) == 0 && ::stat(b.c_str(), &file_b) == 0 && file_a.st_dev == file_b.st_dev &&
        file_a.st_ino == file_b.st_ino) {
        return true;
    }
    const std::vector<Place> along_a = places_along(a);
    const std::vector<Place> along_b = places_along(b);
    return std::any_of(along_a.begin(), along_a.end(), [&](const Place& place) {
        return std::find(along_b.begin(), along_b.end(), place) != along_b.end();
    });
}

}  // namespace fdc
