#pragma once
// Files of the game. Two places only:
// - the per-user data folder (the career, its backup, the crash-guard marker): read,
//   write, flush to the disk, rename, delete, exists; names are plain relative paths
//   inside the folder, never absolute and never climbing out with ".."; only regular
//   files are read, written or deleted, and opening one never waits (a FIFO at a name
//   is refused, not opened);
// - the packaged files shipped with the game (assets/, audio/, data/ and the logo at
//   the top): read-only, whole or through a reader that seeks.
// Nothing here throws: failures come back as false or an empty result.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zarvo {

// Whether a name is a safe relative path: not empty, not absolute, no "." or ".."
// part, no empty part, no backslash or NUL.
bool is_safe_relative_path(std::string_view name);

// A packaged file open for reading.
class PackedFile {
  public:
    ~PackedFile();
    PackedFile(const PackedFile&) = delete;
    PackedFile& operator=(const PackedFile&) = delete;

    int64_t size() const { return size_; }
    int64_t position() const;
    // Moves to `offset` bytes from the start; false (and no move) outside [0, size].
    bool seek(int64_t offset);
    // Reads up to `count` bytes at the position; fewer at the end of the file.
    std::string read(size_t count);
    std::string read_all();

  private:
    friend class Files;
    PackedFile(std::FILE* f, int64_t size) : file_(f), size_(size) {}
    std::FILE* file_;
    int64_t size_;
};

class Files {
  public:
    // `user_dir`: the per-user data folder, made when missing; `packed_dir`: the folder
    // holding assets/, audio/ and data/.
    Files(std::string user_dir, std::string packed_dir);
    // The platform's folders: SDL's preference path for the user data, and for the
    // packaged files the program's folder or the nearest folder above it that holds
    // assets/, audio/ or data/.
    static Files for_platform(const std::string& organisation = "Zarvo", const std::string& app = "ZarvoFC");

    const std::string& user_dir() const { return user_dir_; }
    const std::string& packed_dir() const { return packed_dir_; }
    // False when the user data folder does not exist and could not be made. With no folder
    // at all (an empty user_dir()), nothing is read from or written anywhere.
    bool user_dir_ready() const { return user_ready_; }
    // Why for_platform found no user data folder; empty when it found one.
    const std::string& user_problem() const { return user_problem_; }

    std::optional<std::string> read(std::string_view name) const;
    // Writes the whole file; with `sync`, flushes it to the disk before closing (what a
    // save needs before it renames). False on any failure, after which the file may hold
    // part of the bytes: write under a temporary name, then rename.
    bool write(std::string_view name, std::string_view bytes, bool sync = true) const;
    // Renames within the folder, replacing the target in one step where the system can.
    bool rename(std::string_view from, std::string_view to) const;
    bool remove(std::string_view name) const;
    bool exists(std::string_view name) const;
    // Full path of a name in the user folder; empty for an unsafe name.
    std::string user_path(std::string_view name) const;

    std::unique_ptr<PackedFile> open_packed(std::string_view path) const;
    std::optional<std::string> read_packed(std::string_view path) const;
    bool packed_exists(std::string_view path) const;
    std::string packed_path(std::string_view path) const;

  private:
    std::string user_dir_;
    std::string packed_dir_;
    bool user_ready_ = false;
    std::string user_problem_;
};

}  // namespace zarvo
