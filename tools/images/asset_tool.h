#pragma once
// The frame of every image generator: command line, an input-hash cache outside the
// repository and atomic writes of the outputs.
//
//   <tool> --out DIR [--font FILE] [--key FILE]... [--no-cache]
//
// The cache key hashes the tool's name, its format version and the bytes of every --key
// and --font file (the generator's sources, the tables it reads). A hit copies the cached
// outputs into DIR; a miss generates them and stores a copy. The cache folder is
// $ZARVO_ASSET_CACHE, else $XDG_CACHE_HOME/zarvo, else $HOME/.cache/zarvo; setting
// ZARVO_ASSET_CACHE to "off" (or --no-cache) always generates.
#include <functional>
#include <string>
#include <vector>

namespace zarvo::art {

struct OutputFile {
    std::string name;  // relative to the output folder, e.g. "assets/grass.png"
    std::string bytes;
};

struct ToolArgs {
    std::string out_dir;
    std::string font;  // a font file, when the tool needs one
    std::vector<std::string> keys;
    bool cache = true;
};

// Parses the command line, then serves the outputs from the cache or from `make`.
// Returns the process exit code.
int run_asset_tool(int argc, char** argv, const std::string& tool, int version,
                   const std::function<std::vector<OutputFile>(const ToolArgs&)>& make);

// Writes a file through a temporary name and a rename; false on failure.
bool write_file_atomic(const std::string& path, const std::string& bytes);
bool read_file(const std::string& path, std::string& out);

}  // namespace zarvo::art
