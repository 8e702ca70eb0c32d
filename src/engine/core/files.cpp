/*
 * Maps relative names onto two folders, a writable one for user data and a read-only one for
 * packaged files, and does the file work there. A name first goes through user_path or
 * packed_path, which check it with is_safe_relative_path and give an empty string for a refusal;
 * the callers turn that into a failure before touching the disk. User files are opened as
 * descriptors through open_regular, packaged ones as stdio streams owned by a PackedFile. Both
 * folders are settled when a Files is built, and without a usable user folder the user-side calls
 * fail while the packaged side still works.
 */
#include "engine/core/files.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace zarvo {

namespace fs = std::filesystem;

// Checks the text alone and never looks at the disk, so a symbolic link inside the folder is not
// noticed here.
bool is_safe_relative_path(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.size() > 4096) return false;
    size_t start = 0;
    // The bound is <= so that a trailing slash gets one more round: for "a/" start becomes 2, the
    // size, and the empty part found there refuses the name.
    while (start <= name.size()) {
        const size_t slash = name.find('/', start);
        const std::string_view part =
            name.substr(start, slash == std::string_view::npos ? name.npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        for (char c : part) {
            if (c == '\0' || c == '\\' || c == ':') return false;
        }
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

PackedFile::~PackedFile() {
    if (file_) std::fclose(file_);
}

int64_t PackedFile::position() const {
    return int64_t(std::ftell(file_));
}

bool PackedFile::seek(int64_t offset) {
    if (offset < 0 || offset > size_) return false;
    return std::fseek(file_, long(offset), SEEK_SET) == 0;
}

// Never asks for more than the size recorded at opening leaves: at position 90 of a 100-byte file,
// a count of 50 becomes 10.
std::string PackedFile::read(size_t count) {
    const int64_t left = size_ - position();
    if (left <= 0 || count == 0) return {};
    if (uint64_t(count) > uint64_t(left)) count = size_t(left);  // SIZE_MAX: the rest
    std::string out(count, '\0');
    // A short read shrinks the string to the bytes that arrived, so no zero padding is passed on
    // as data.
    out.resize(std::fread(out.data(), 1, count, file_));
    return out;
}

std::string PackedFile::read_all() {
    if (!seek(0)) return {};
    return read(size_t(size_));
}

// Trailing slashes go because the path builders add their own; the size test keeps a lone "/"
// whole.
Files::Files(std::string user_dir, std::string packed_dir)
    : user_dir_(std::move(user_dir)), packed_dir_(std::move(packed_dir)) {
    while (user_dir_.size() > 1 && user_dir_.back() == '/') user_dir_.pop_back();
    while (packed_dir_.size() > 1 && packed_dir_.back() == '/') packed_dir_.pop_back();
    std::error_code ec;
    if (!user_dir_.empty()) {
        fs::create_directories(user_dir_, ec);
        // Asks whether the folder is there now, since create_directories also returns false for
        // one that already existed.
        user_ready_ = fs::is_directory(user_dir_, ec);
    }
}

Files Files::for_platform(const std::string& organisation, const std::string& app) {
    std::string user, problem;
    if (char* pref = SDL_GetPrefPath(organisation.c_str(), app.c_str())) {
        user = pref;
        SDL_free(pref);
    } else {
        // Neither XDG_DATA_HOME nor HOME set, or a folder that can't be made: SDL says which.
        problem = SDL_GetError();
        // Keeps the message non-empty whenever no folder was found, as callers of user_problem()
        // tell the two cases apart by that.
        if (problem.empty()) problem = "the system gives no per-user data folder";
    }
    std::string packed;
    if (char* base = SDL_GetBasePath()) {
        packed = base;
        SDL_free(base);
    }
    std::error_code ec;
    fs::path at = packed.empty() ? fs::current_path(ec) : fs::path(packed);
    // Climbs from the starting folder towards the root and stops at the first one holding assets,
    // audio or data. From /g/build/bin with /g/assets present, it settles on /g. When nothing
    // matches, the starting folder stays.
    for (fs::path p = at; !p.empty(); p = p.parent_path()) {
        if (fs::is_directory(p / "assets", ec) || fs::is_directory(p / "audio", ec) ||
            fs::is_directory(p / "data", ec)) {
            at = p;
            break;
        }
        // The root is its own parent, so without this test the climb would never end.
        if (p == p.parent_path()) break;
    }
    Files files(user, at.string());
    files.user_problem_ = std::move(problem);
    return files;
}

namespace {

// Opens a user file only when it is a regular one, without ever waiting: a FIFO left at the
// name would otherwise hold the open until something opened its other end.
int open_regular(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    struct stat st {};
    // The check is made on the open descriptor rather than the path, so it describes the very file
    // that will be used.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace

std::string Files::user_path(std::string_view name) const {
    if (!user_ready_ || !is_safe_relative_path(name)) return {};
    return user_dir_ + "/" + std::string(name);
}

std::optional<std::string> Files::read(std::string_view name) const {
    const std::string path = user_path(name);
    if (path.empty()) return std::nullopt;
    const int fd = open_regular(path, O_RDONLY);
    if (fd < 0) return std::nullopt;
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        ::close(fd);
        return std::nullopt;
    }
    std::string out;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    // fread gives 0 both at the end and on an error; only ferror separates them. An empty file is
    // therefore an empty string, not nullopt.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return std::nullopt;
    return out;
}

bool Files::write(std::string_view name, std::string_view bytes, bool sync) const {
    const std::string path = user_path(name);
    if (path.empty()) return false;
    // Something other than a regular file at the name is left as it is.
    const int fd = open_regular(path, O_WRONLY | O_CREAT);
    if (fd < 0) return false;
    // Emptied only here, after open_regular has accepted the file, which is why the open carries
    // no O_TRUNC.
    bool ok = ::ftruncate(fd, 0) == 0;
    size_t done = 0;
    // One write call may take only part of the bytes, so the loop goes on from `done` until all
    // are handed over.
    while (ok && done < bytes.size()) {
        const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            ok = false;
            break;
        }
        done += size_t(w);
    }
    if (ok && sync && ::fsync(fd) != 0) ok = false;
    // Closing can still report a failed write, so its result counts too.
    if (::close(fd) != 0) ok = false;
    return ok;
}

bool Files::rename(std::string_view from, std::string_view to) const {
    const std::string a = user_path(from), b = user_path(to);
    if (a.empty() || b.empty()) return false;
    if (std::rename(a.c_str(), b.c_str()) != 0) return false;
    // Make the new name itself durable.
    const int dir = ::open(user_dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// lstat looks at the name itself: for a symbolic link, unlink takes away the link and leaves its
// target.
bool Files::remove(std::string_view name) const {
    const std::string path = user_path(name);
    struct stat st {};
    // Only a file the game could have written: never a folder, a FIFO or a device.
    if (path.empty() || ::lstat(path.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
        return false;
    return ::unlink(path.c_str()) == 0;
}

bool Files::exists(std::string_view name) const {
    const std::string path = user_path(name);
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Files::packed_path(std::string_view path) const {
    if (packed_dir_.empty() || !is_safe_relative_path(path)) return {};
    return packed_dir_ + "/" + std::string(path);
}

std::unique_ptr<PackedFile> Files::open_packed(std::string_view path) const {
    const std::string full = packed_path(path);
    if (full.empty()) return nullptr;
    struct stat st {};
    if (::stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    std::FILE* f = std::fopen(full.c_str(), "rb");
    if (!f) return nullptr;
    // The constructor is private to PackedFile and its friend Files, so make_unique can't reach
    // it. The stream now belongs to the object, whose destructor closes it.
    return std::unique_ptr<PackedFile>(new PackedFile(f, int64_t(st.st_size)));
}

std::optional<std::string> Files::read_packed(std::string_view path) const {
    auto f = open_packed(path);
    if (!f) return std::nullopt;
    std::string all = f->read_all();
    // A read that came up short counts as a failure, so callers never get part of a file.
    if (int64_t(all.size()) != f->size()) return std::nullopt;
    return all;
}

bool Files::packed_exists(std::string_view path) const {
    const std::string full = packed_path(path);
    struct stat st {};
    return !full.empty() && ::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace zarvo
