/*
 * Runs one generator from command line to written files. run_asset_tool hashes the inputs into a
 * key, asks load_cached for a folder of that key, and calls `make` only on a miss, handing the
 * result to store_cached. Hit or miss, the same loop then writes the outputs, so both paths end
 * alike. Entries and outputs are built under a temporary name holding the process id and then
 * renamed into place, which keeps parallel builds out of each other's half-written files.
 */
#include "asset_tool.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace zarvo::art {

namespace fs = std::filesystem;

namespace {

// Folds one string into the running hash `h` and returns the new state, so nested or repeated
// calls hash a sequence in which order matters.
uint64_t fnv1a(uint64_t h, const std::string& s) {
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    h ^= 0xff;  // separator, so ("ab","c") and ("a","bc") differ
    h *= 1099511628211ULL;
    return h;
}

// An empty result means caching is off. ZARVO_ASSET_CACHE set but empty does not switch it off:
// the search goes on to XDG_CACHE_HOME and then HOME.
std::string cache_root() {
    if (const char* e = std::getenv("ZARVO_ASSET_CACHE")) {
        const std::string v = e;
        if (v == "off" || v == "0") return "";
        if (!v.empty()) return v;
    }
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x) return std::string(x) + "/zarvo";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.cache/zarvo";
    return "";
}

// The list of outputs stored beside a cache entry: one name a line.
const char* const MANIFEST = "manifest.txt";

// A missing manifest, a listed file that can't be read or a list without names all count as a
// miss. Files read before a failure stay in `out`, so the caller has to clear it.
bool load_cached(const fs::path& entry, std::vector<OutputFile>& out) {
    std::string list;
    if (!read_file((entry / MANIFEST).string(), list)) return false;
    size_t start = 0;
    while (start < list.size()) {
        // A last line without a newline still counts as a name.
        size_t end = list.find('\n', start);
        if (end == std::string::npos) end = list.size();
        const std::string name = list.substr(start, end - start);
        start = end + 1;
        if (name.empty()) continue;
        OutputFile f{name, {}};
        if (!read_file((entry / name).string(), f.bytes)) return false;
        out.push_back(std::move(f));
    }
    return !out.empty();
}

// Returns nothing because a failed store costs only a later regeneration; the caller still holds
// the files.
void store_cached(const fs::path& entry, const std::vector<OutputFile>& files) {
    std::error_code ec;
    // A sibling of the entry, so the final rename stays within one folder. The remove_all clears
    // what an earlier process with the same id may have left.
    const fs::path tmp = entry.string() + ".tmp" + std::to_string(::getpid());
    fs::remove_all(tmp, ec);
    std::string list;
    for (const OutputFile& f : files) {
        // Names may carry folders, as in "assets/grass.png", which need creating inside the entry
        // too.
        fs::create_directories((tmp / f.name).parent_path(), ec);
        if (!write_file_atomic((tmp / f.name).string(), f.bytes)) {
            fs::remove_all(tmp, ec);
            return;
        }
        list += f.name + "\n";
    }
    write_file_atomic((tmp / MANIFEST).string(), list);
    fs::rename(tmp, entry, ec);  // another build may have stored it first: keep theirs
    if (ec) fs::remove_all(tmp, ec);
}

}  // namespace

bool read_file(const std::string& path, std::string& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return !f.bad();
}

// Readers of `path` see the old content or the new, since the bytes go to a sibling file first.
// The parent folder must already exist.
bool write_file_atomic(const std::string& path, const std::string& bytes) {
    const std::string tmp = path + ".part" + std::to_string(::getpid());
    {
        // The inner scope closes the stream before the rename below.
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) return false;
        f.write(bytes.data(), std::streamsize(bytes.size()));
        if (!f) return false;
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

// Exit codes: 2 for a bad command line, 1 for an unreadable input, an empty result from `make` or
// a failed write, 0 otherwise.
int run_asset_tool(int argc, char** argv, const std::string& tool, int version,
                   const std::function<std::vector<OutputFile>(const ToolArgs&)>& make) {
    ToolArgs args;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option given last without its value fails the `i + 1 < argc` test and ends up as an
        // unknown argument.
        if (a == "--out" && i + 1 < argc) {
            args.out_dir = argv[++i];
        } else if (a == "--font" && i + 1 < argc) {
            args.font = argv[++i];
        } else if (a == "--key" && i + 1 < argc) {
            args.keys.push_back(argv[++i]);
        } else if (a == "--no-cache") {
            args.cache = false;
        } else {
            std::fprintf(stderr, "%s: unknown argument %s\n", tool.c_str(), a.c_str());
            return 2;
        }
    }
    if (args.out_dir.empty()) {
        std::fprintf(stderr, "usage: %s --out DIR [--font FILE] [--key FILE]... [--no-cache]\n", tool.c_str());
        return 2;
    }
    const auto t0 = std::chrono::steady_clock::now();  // for the report line only
    auto seconds = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };

    // Raising `version` changes every key of the tool, so entries of the older format are no
    // longer found.
    uint64_t key = fnv1a(14695981039346656037ULL, tool + "/" + std::to_string(version));
    std::vector<std::string> inputs = args.keys;
    if (!args.font.empty()) inputs.push_back(args.font);
    for (const std::string& k : inputs) {
        std::string bytes;
        if (!read_file(k, bytes)) {
            std::fprintf(stderr, "%s: cannot read input %s\n", tool.c_str(), k.c_str());
            return 1;
        }
        // Only the file name is hashed, not its folder, so the same sources in another checkout
        // give the same key. Reordering the --key options gives a different one.
        key = fnv1a(fnv1a(key, fs::path(k).filename().string()), bytes);
    }
    // 16 hex digits for 64 bits, plus the terminator.
    char hexkey[17];
    std::snprintf(hexkey, sizeof hexkey, "%016llx", static_cast<unsigned long long>(key));

    const std::string root = args.cache ? cache_root() : "";
    const fs::path entry = root.empty() ? fs::path() : fs::path(root) / (tool + "-" + hexkey);

    std::vector<OutputFile> files;
    bool from_cache = false;
    if (!root.empty()) from_cache = load_cached(entry, files);
    if (!from_cache) {
        // Drops whatever a failed load_cached had already read.
        files.clear();
        files = make(args);
        if (files.empty()) {
            std::fprintf(stderr, "%s: generation failed\n", tool.c_str());
            return 1;
        }
        if (!root.empty()) {
            std::error_code ec;
            fs::create_directories(root, ec);
            store_cached(entry, files);
        }
    }
    size_t total = 0;
    for (const OutputFile& f : files) {
        const fs::path p = fs::path(args.out_dir) / f.name;
        std::error_code ec;
        fs::create_directories(p.parent_path(), ec);
        if (!write_file_atomic(p.string(), f.bytes)) {
            std::fprintf(stderr, "%s: cannot write %s\n", tool.c_str(), p.string().c_str());
            return 1;
        }
        total += f.bytes.size();
    }
    std::printf("%s: %zu files, %zu bytes, %s in %.2f s\n", tool.c_str(), files.size(), total,
                from_cache ? "from the cache" : "generated", seconds());
    return 0;
}

}  // namespace zarvo::art
