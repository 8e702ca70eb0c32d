#pragma once
// Audio: the one object that makes sound on the client. Effect tones generated at
// start-up, the crowd bed that swells after shots and goals, ducks under the narrator
// and lifts at the end of a goal cry, the crowd roar after goals, and the narrator of
// recorded commentary with its captions. The application root adds it once as a child
// (never on the room server), switches match audio on and off as screens change and
// sets the three sound settings; the match flow hands it each tick's match.
//
// Commentary is requested, never played: callers ask for a bank key or a name key at
// a rank from 1 to 6 and the narrator alone decides whether, when and which line is
// spoken. Every wait, cooldown and caption runs on the speech clock (`speak_clock`),
// which advances only while match audio is live.
//
// The methods live in three files: sound.cpp (tones, crowd, states, the frame),
// narrator.cpp (the queue and clip delivery) and event_commentary.cpp (match events).
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/random.h"
#include "club/career.h"
#include "commentary/lines.h"
#include "commentary/roster_names.h"
#include "commentary/voice_cache.h"
#include "engine/audio/audio_device.h"
#include "engine/core/files.h"
#include "engine/core/node.h"
#include "engine/core/task_pool.h"

namespace zarvo {

struct Match;
class Broadcast;
// The two match sheets, in match order.
using Squads2 = std::array<std::vector<PlayerRecord>, 2>;

// A pending commentary request.
struct Cue {
    std::string key;       // a bank key, or "touch@<person id>" / "scorer@<person id>"
    int rank = 1;          // 1 to 6
    double after = 0.0;    // speech-clock time before which it is not spoken
    double expire = 0.0;   // speech-clock time after which it is dropped unspoken
    int64_t pid = -1;      // chosen by select_voice: the person of a name key, −1 for a bank key
    int index = -1;        // chosen line (0 or 1 for a name clip)
    std::string text;      // its caption
    std::string clip;      // the clip id: "<key>:<index>" or "@<person id>:<index>"
};

// The last airing of a key.
struct PlayedEntry {
    double at = -100.0;  // speech-clock time it started
    int index = -1;      // line index used
};

// What the node is made with.
struct AudioSetup {
    AudioSetup(Files packed) : files(std::move(packed)) {}  // NOLINT: plain braces make one
    Files files;                    // the packaged files: audio/ lies under them
    AudioDevice* device = nullptr;  // null: the node opens the system's output on entering the tree
    TaskPool* pool = nullptr;       // null: a pool of its own for the background loads
    bool log_voice = false;         // the command line holds --broadcast-log
    std::optional<uint64_t> seed;   // fixed in tests; random otherwise
    const RosterNames* names = nullptr;  // null: the game's PLAYERS
};

class Audio : public Node {
  public:
    // Crowd levels (dB).
    static constexpr double CROWD_DB = -21.0;
    static constexpr double ROAR_DB = -11.0;
    static constexpr double RISE = 4.35;  // s of crowd swell after a goal
    static constexpr double FADE = 0.85;  // s of the closing crowd fade
    static constexpr std::array<std::array<const char*, 2>, 6> SPOTS{{
        {"tl_play_a", "a_tl_end_a"},
        {"a_tl_play_b", "tl_end_b"},
        {"tl_play_c", "a_tl_end_c"},
        {"a_tl_play_d", "tl_end_d"},
        {"tl_play_e", "a_tl_end_e"},
        {"a_tl_play_f", "tl_end_f"},
    }};
    static constexpr std::array<const char*, 8> SONGS{"hold",   "climb",  "double", "wave",
                                                      "triple", "answer", "strike", "finish"};
    // The bank, exposed under the node as the interface reads it.
    static inline const std::vector<BankEntry>& BANK = zarvo::BANK;

    explicit Audio(AudioSetup setup);
    ~Audio() override;

    // ---- Settings (written by the root) ----
    bool enabled = true;            // all game sound
    bool narrate = true;            // commentary
    bool background_voice = false;  // commentary clips load on worker tasks

    // ---- State ----
    bool live = false;       // match audio runs: crowd bed, speech clock, commentary
    bool suspended = false;  // paused by pause_match
    double swell = 0.0;      // s of crowd swell left
    double cheer_until = 0.0;
    double ending_at = -1.0;  // start of the closing fade, −1 none

    // ---- Narrator ----
    std::optional<Cue> next;
    int current = -1;
    std::unordered_map<std::string, PlayedEntry> played;
    double speak_clock = 0.0;
    double starting_at = 0.0;
    double silent_for = 0.0;
    std::string caption;
    double until = 0.0;
    bool sponsored = false;
    bool handoff = false;
    std::string first_read;
    std::string last_read;
    std::string live_carrier;
    std::unique_ptr<Broadcast> booth;
    Rng rng;
    bool log_voice = false;

    // ---- Event commentary ----
    int64_t seq = 0;
    int booking_step = 0;
    double loose_after = -1.0;
    std::deque<std::string> recent_songs;
    std::string recent_coda;

    // ---- Players ----
    std::map<int, std::unique_ptr<AudioPlayer>> tones;
    std::unique_ptr<AudioPlayer> crowd;
    std::unique_ptr<AudioPlayer> supporters;
    std::unique_ptr<AudioPlayer> narrator;
    std::unique_ptr<VoiceCache> voices;

    // ---- Tones, crowd and states ----
    // Starts a tone by its id (a sounding one restarts) when `enabled`.
    void play(int tone);
    void stop_effects();
    // Match audio on (the match screen) or off (any other screen but pause and line-up).
    void ambient(bool on);
    // The pause and line-up screens: everything holds its place until the next ambient().
    void pause_match();
    // A crowd swell of 4.35 s and one roar, when live and not already roaring.
    void crowd_rise();
    // Background clip loads started since start-up.
    int misses() const { return voices ? voices->misses : 0; }
    AudioDevice* device() const { return device_; }

    // ---- Narrator (narrator.cpp) ----
    // Asks for a key at a rank; refused without a trace by the queue's rules.
    void request(const std::string& key, int rank = 1);
    // Puts a cue on air now (with background loading and the clip not loaded yet, parks
    // it as the pending cue).
    void deliver(const std::string& key, int rank, std::optional<Cue> cue = std::nullopt);
    // Chooses the line of a cue: fills pid, index, text and clip.
    void select_voice(Cue& cue);
    // With background loading: true when the cue's clip is cached, else asks for it.
    bool ready_voice(Cue& cue);
    // Name clip `variation` of a person, read from audio/names.bin; null when unusable.
    ClipRef name_clip(int64_t id, int variation = 0);
    // Begins the narration of a match.
    // `names`: the two team display names, home first; `squads`: the two match sheets in
    // match order, held by reference (substitutions show at once; the caller keeps them
    // alive for the match); `sponsor_round` ≥ 0 picks sponsor-read pair round mod 6.
    void start_game(bool rainy, const std::vector<std::string>& names = {}, const Squads2* squads = nullptr,
                    int sponsor_round = -1);
    void start_game(bool rainy, const std::array<std::string, 2>& names, const Squads2& squads, int sponsor_round);
    // Resumes the narration of a duel after a reconnect: events up to the mirror's
    // current counter count as heard, and no opening line is queued.
    void resume_game(const Match& m, const std::vector<std::string>& names = {}, const Squads2* squads = nullptr,
                     int sponsor_round = -1);
    void offer_first(const Match& m);
    // The end of the match: the final whistle, the closing sponsor read, the crowd fade.
    void outro();

    // ---- Event commentary (event_commentary.cpp) ----
    // Once per tick of live play: new match events become tones and commentary.
    void action(const Match& m);
    void goal_call(const Match& m);
    void call_booking(const Match& m);
    void intermission();
    // Speaks a bank key at once at rank 3 (the half-time show's comments).
    void report(const std::string& key);
    // Cancels the goal chatter.
    void skip_goal();

    // The roster-name table in use.
    const RosterNames& names() const { return *names_; }
    // Whether a key is a bank key or a name key of a person with a row.
    bool known_key(const std::string& key) const;
    // The person id of a name key ("touch@123" → 123), −1 for any other text.
    static int64_t name_person(const std::string& key);

    // Node hooks.
    void on_enter() override;
    void on_exit() override;
    // The frame: polls the clip cache, advances the speech clock, the crowd and the queue.
    void process(double dt) override;

  private:
    void update_crowd(double dt);
    void update_narrator(double dt);
    ClipRef load_bank_clip(const std::string& key, int index);
    ClipRef take_clip(const Cue& cue);
    void clear_narration();
    void begin_match(const std::vector<std::string>& names, const Squads2* squads, int sponsor_round);

    AudioSetup setup_;
    const RosterNames* names_;
    std::unique_ptr<AudioDevice> own_device_;
    AudioDevice* device_ = nullptr;
    std::unique_ptr<TaskPool> own_pool_;
    std::unique_ptr<PackedFile> name_file_;
    bool started_ = false;
};

}  // namespace zarvo
