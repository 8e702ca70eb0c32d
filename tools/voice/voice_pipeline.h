#pragma once
// The one voice of the game's recordings: espeak-ng's Spanish voice with fixed settings,
// encoded as OGG Vorbis (commentary lines) or MP3 (player names). Programs run with an
// argument list, never through a shell, and the text goes to espeak-ng in a file, so no
// line of text can change a command. Every clip is cached outside the build tree under
// a hash of its text, the voice settings, the encoder settings and the programs'
// versions, so an unchanged build speaks nothing again.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zarvo::tools {

enum class ClipFormat { OGG, MP3 };

struct VoiceSettings {
    std::string voice = "es";
    int speed = 165;      // words per minute
    int pitch = 46;       // 0..99
    int amplitude = 130;  // 0..200
    int word_gap = 1;     // 10 ms units between words
};

// 64-bit FNV-1a, as hex: the cache's file names.
std::string hash_hex(const std::string& bytes);
// Runs a program with its arguments and waits; true when it exits with status 0.
// `out_path`, when given, receives its standard output.
bool run_program(const std::vector<std::string>& argv, const std::string& out_path = "");
std::optional<std::string> read_file(const std::string& path);
// Writes through a temporary name and a rename, so no half-written file is ever seen.
bool write_file(const std::string& path, const std::string& bytes);
// Writes only when the content differs: an unchanged output keeps its time stamp.
bool write_if_changed(const std::string& path, const std::string& bytes);
// The cache folder: $ZARVO_CACHE, else $XDG_CACHE_HOME/zarvo, else ~/.cache/zarvo.
std::string default_cache_dir();

// 16-bit mono PCM as a WAV file's bytes.
std::string wav_bytes(const std::vector<int16_t>& samples, int rate);

class VoicePipeline {
  public:
    // `cache_dir` holds the clips across builds; `work_dir` the temporary files.
    VoicePipeline(std::string cache_dir, std::string work_dir, VoiceSettings settings = {});

    // The encoded clip of `text`, from the cache or spoken now; nothing when a program
    // fails. `fresh` is set when it had to be spoken. Safe to call from several threads.
    std::optional<std::string> speak(const std::string& text, ClipFormat format, bool* fresh = nullptr) const;
    // Encodes PCM (the synthesised crowd) the same way, cached by its samples.
    std::optional<std::string> encode(const std::vector<int16_t>& samples, int rate, ClipFormat format,
                                      bool* fresh = nullptr) const;
    // What the cache key holds beside the text: settings, encoder options, versions.
    const std::string& signature() const { return signature_; }

  private:
    std::optional<std::string> encode_wav(const std::string& wav_path, ClipFormat format, const std::string& key,
                                          bool* fresh) const;
    std::string cache_dir_;
    std::string work_dir_;
    VoiceSettings settings_;
    std::string signature_;
};

// Fixed stream serial of every OGG clip: the same input gives the same bytes.
constexpr int OGG_SERIAL = 20250;

}  // namespace zarvo::tools
