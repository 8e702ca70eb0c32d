// The narrator of Audio: one pending cue, the request rules, line choice, the frame's
// queue handling and clip delivery.
#include <cmath>
#include <cstdio>

#include "commentary/broadcast.h"
#include "commentary/sound.h"
#include "simulation/match.h"

namespace zarvo {

namespace {
bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
bool starts(const std::string& s, const char* part) { return s.rfind(part, 0) == 0; }
constexpr const char* NAME_FILE = "audio/names.bin";
}  // namespace

// Returns the number after the @ only for keys that read exactly touch@ or scorer@ before it:
// "touch@12" gives 12, while "touch12_" and "touch@1x" give -1. A valid id is never negative, so
// -1 is unambiguous.
int64_t Audio::name_person(const std::string& key) {
    const size_t at = key.find('@');
    if (at == std::string::npos || (key.compare(0, at, "touch") != 0 && key.compare(0, at, "scorer") != 0)) return -1;
    const std::string digits = key.substr(at + 1);
    // Twelve digits fit easily in int64_t, so the sum below cannot overflow.
    if (digits.empty() || digits.size() > 12) return -1;
    int64_t id = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        id = id * 10 + (c - '0');
    }
    return id;
}

bool Audio::known_key(const std::string& key) const {
    if (key.find('@') != std::string::npos) {
        const int64_t pid = name_person(key);
        return pid >= 0 && names_->find(pid) != nullptr;
    }
    return bank_lines(key) != nullptr;
}

void Audio::request(const std::string& key, int rank) {
    // 1. Audio off.
    if (!live || !enabled || !narrate) return;
    // 2. Neither a bank key nor a name key of a person in the table.
    if (!known_key(key)) return;
    // 3. A pending cue of higher rank stays.
    if (next && next->rank > rank) return;
    const bool playing = narrator->playing();
    // Seconds left of the current line. A 3.0 s clip at pitch 1.0 that began 2.5 s ago leaves 0.5,
    // short enough for rule 4 to let a rank 4 cue queue up.
    const double remaining = narrator->length() / narrator->pitch() - (speak_clock - starting_at);
    // 4. Rank 4 waits out an ordinary line with more than 0.61 s to run.
    if (rank == 4 && !sponsored && playing && remaining > 0.61) return;
    // 5. Ranks 1 and 2 need silence and an empty queue.
    if (rank <= 2 && (playing || silent_for < 0.28 || next)) return;
    // 6. Pending goal lines hold back everything of rank 3 or lower but themselves.
    if (rank <= 3 && booth && (!booth->coda.empty() || !booth->scorer.empty()) && key != booth->coda &&
        key != booth->scorer && speak_clock < booth->until) {
        return;
    }
    // 7. A pending scorer line, or (rank 1) a pending reaction, holds back ranks 1 and 2.
    if (rank <= 2 && booth &&
        (!booth->scorer.empty() ||
         (rank == 1 && !booth->reaction.empty() && speak_clock < booth->until && key != booth->reaction))) {
        return;
    }
    // 8. Ranks 1 and 2 rest a key for 6.0 s.
    if (rank <= 2) {
        auto it = played.find(key);
        if (it != played.end() && speak_clock - it->second.at < 6.0) return;
    }
    // 9. With background loading the same cue is kept, and its load with it.
    if (background_voice && next && next->key == key && next->rank == rank) return;

    Cue cue;
    cue.key = key;
    cue.rank = rank;
    // At clock 10.0 a rank 5 cue may start from 10.035 and lapses after 12.6; an ordinary rank 3
    // cue has from 10.11 to 10.91. Name calls start early too, but keep the short life.
    cue.after = speak_clock + ((rank >= 4 || contains(key, "@")) ? 0.035 : 0.11);
    cue.expire = speak_clock + (rank >= 4 ? 2.6 : 0.91);
    next = std::move(cue);
    // Called on the stored cue and not on the local one, so the chosen line and clip id stay with
    // what is pending.
    if (background_voice) ready_voice(*next);
}

// Fixes person, line, caption and clip id together, so the caption matches the clip requested.
void Audio::select_voice(Cue& cue) {
    cue.pid = name_person(cue.key);
    std::vector<std::string> options;
    if (cue.pid >= 0) {
        const RosterNameRow* row = names_->find(cue.pid);
        if (row) {
            options.emplace_back(row->clips[0].caption);
            // The second clip only for a name call on the ball, from a full seven-element row.
            if (starts(cue.key, "touch@") && row->size() == 7) options.emplace_back(row->clips[1].caption);
        }
    } else if (const auto* lines = bank_lines(cue.key)) {
        for (const std::string& l : *lines) options.push_back(l);
    }
    if (options.empty()) {
        cue.index = 0;
        cue.text.clear();
        // The id is filled in even without a caption, because an empty clip id means "not chosen
        // yet" to ready_voice.
        cue.clip = cue.pid >= 0 ? "@" + std::to_string(cue.pid) + ":0" : cue.key + ":0";
        return;
    }
    const int count = int(options.size());
    int i = int(rng.randi_range(0, count - 1));
    auto it = played.find(cue.key);
    // Avoids repeating the last line of this key: with three lines, drawing 2 after 2 gives 0.
    if (count > 1 && it != played.end() && i == it->second.index) i = (i + 1) % count;
    cue.index = i;
    cue.text = options[size_t(i)];
    // Ids look like "shot:2" or "@12:1". The touch and scorer keys of one person share "@12:0", as
    // both use that person's first clip.
    cue.clip = cue.pid >= 0 ? "@" + std::to_string(cue.pid) + ":" + std::to_string(i) : cue.key + ":" + std::to_string(i);
}

// True only when the clip store already holds an entry for the cue. A false result means the load
// was asked for on this call and the caller should try again later.
bool Audio::ready_voice(Cue& cue) {
    if (cue.clip.empty()) select_voice(cue);
    if (voices->has(cue.clip)) return true;
    if (cue.pid >= 0) {
        const RosterNameRow* row = names_->find(cue.pid);
        const int v = cue.index == 1 ? 1 : 0;
        if (!row || v >= row->clip_count) {
            voices->request(cue.clip, NAME_FILE, 0, 1);  // an unusable entry: cached empty
        } else {
            voices->request(cue.clip, NAME_FILE, row->clips[size_t(v)].offset, row->clips[size_t(v)].length);
        }
    } else {
        voices->request(cue.clip, "audio/" + cue.key + std::to_string(cue.index) + ".ogg");
    }
    return false;
}

// Reads one name from the packed file, which is opened on first use and kept open. Any doubt about
// the entry gives null, which deliver treats as silence.
ClipRef Audio::name_clip(int64_t id, int variation) {
    const RosterNameRow* row = names_->find(id);
    if (!row) return nullptr;
    if (!name_file_) {
        name_file_ = setup_.files.open_packed(NAME_FILE);
        if (!name_file_) return nullptr;  // tried again by the next name clip
    }
    if (variation < 0 || variation >= row->clip_count) return nullptr;
    const RosterNameClip& c = row->clips[size_t(variation)];
    const int64_t size = name_file_->size();
    // Comparing length with size minus offset avoids a sum that could overflow. In a 1000-byte
    // file, offset 950 with length 100 fails because only 50 bytes remain.
    if (c.length < 100 || c.offset < 0 || c.offset > size || c.length > size - c.offset) return nullptr;
    if (!name_file_->seek(c.offset)) return nullptr;
    const std::string bytes = name_file_->read(size_t(c.length));
    if (int64_t(bytes.size()) != c.length) return nullptr;
    return decode_mp3(bytes, NAME_FILE);
}

ClipRef Audio::load_bank_clip(const std::string& key, int index) {
    const auto* lines = bank_lines(key);
    if (!lines || index < 0 || index >= int(lines->size())) return nullptr;  // paths come from bank keys only
    const std::string path = "audio/" + key + std::to_string(index) + ".ogg";
    std::optional<std::string> bytes = setup_.files.read_packed(path);
    if (!bytes) return nullptr;
    return decode_ogg(*bytes, path);
}

// With background loading the clip must come from the store, so deliver calls ready_voice first;
// otherwise the file is read and decoded here.
ClipRef Audio::take_clip(const Cue& cue) {
    if (background_voice) return voices->clip(cue.clip);
    if (cue.pid >= 0) return name_clip(cue.pid, cue.index);
    return load_bank_clip(cue.key, cue.index);
}

void Audio::deliver(const std::string& key, int rank, std::optional<Cue> given) {
    Cue cue;
    if (given) {
        cue = std::move(*given);
    } else {
        cue.key = key;
        cue.rank = rank;
        cue.after = speak_clock;
        cue.expire = speak_clock + 2.6;
    }
    if (background_voice) {
        if (!ready_voice(cue)) {
            // An unfinished load puts the cue back in the queue, unless one of higher rank waits
            // there. update_narrator then retries it until it expires.
            if (!next || next->rank <= cue.rank) next = std::move(cue);
            return;
        }
    } else if (cue.clip.empty()) {
        select_voice(cue);
    }
    ClipRef clip = take_clip(cue);
    if (!clip) return;  // consumed without sound or caption
    // Recorded only once a clip exists, so a failed load neither rests the key nor counts as its
    // last line.
    played[key] = PlayedEntry{speak_clock, cue.index};
    sponsored = contains(key, "tl_");
    handoff = contains(key, "tl_play_");
    current = rank;
    starting_at = speak_clock;
    // Taken before the clip is moved away on the next line.
    const double length = clip->length();
    narrator->set_clip(std::move(clip));  // the narrator holds its own reference
    narrator->set_pitch(1.0);
    if (starts(key, "song_")) {
        narrator->set_volume_db(-2.8);
        cheer_until = speak_clock + length + 0.28;
        swell = length + 0.28;
    } else {
        // Also undoes any fade that update_narrator left on the volume.
        narrator->set_volume_db(rank >= 4 ? -1.4 : -3.1);
    }
    narrator->play();
    caption = cue.text;
    silent_for = 0.0;
    if (booth) booth->on_air(key, speak_clock);
    // Set by outro. Once the closing line really starts, the end moves to the moment that line
    // finishes.
    if (ending_at >= 0.0) ending_at = starting_at + length;
    if (log_voice) {
        std::printf("VOZ %.2f %s %s (%.2f)\n", speak_clock, key.c_str(), caption.c_str(), length);
        std::fflush(stdout);  // read line by line by the automated client test
    }
    until = speak_clock + length / narrator->pitch() + 0.12;
}

void Audio::update_narrator(double dt) {
    if (!narrate || !enabled) {
        narrator->stop();
        next.reset();
        until = 0.0;
        return;
    }
    if (!next) return;
    // Checked before loading and playback, so a cue that waited too long is dropped whatever held
    // it up.
    if (next->expire < speak_clock) {
        next.reset();
        return;
    }
    if (background_voice && !ready_voice(*next)) return;
    if (narrator->playing()) {
        const double remaining = narrator->length() / narrator->pitch() - (speak_clock - starting_at);
        const int rank = next->rank;
        if (rank >= 6) {
            // About 0.03 s from -3.1 dB down to -24 dB, so a goal cry cuts in almost at once.
            narrator->set_volume_db(narrator->volume_db() - dt * 730.0);
            if (narrator->volume_db() > -24.0) return;
            narrator->stop();
        } else if ((rank >= 5 && rank > current && remaining > 0.85 && (current != 4 || remaining > 1.15)) ||
                   (sponsored && rank >= 4 && remaining > 0.42)) {
            // Slower, about 0.09 s. Lines near their end are left to finish, and a rank 4 line is
            // given more room than the others.
            narrator->set_volume_db(narrator->volume_db() - dt * 211.0);
            if (narrator->volume_db() < -22.0) narrator->stop();
        }
        if (narrator->playing()) return;
    }
    if (speak_clock < next->after) return;
    Cue cue = std::move(*next);
    // Emptied before deliver, which may need to put the same cue back.
    next.reset();
    if (starts(cue.key, "touch@") && cue.key != live_carrier) return;  // he no longer has the ball
    // Copied because the cue is moved into the same call, and a reference to its key would then
    // name a moved-from string.
    const std::string key = cue.key;
    const int rank = cue.rank;
    deliver(key, rank, std::move(cue));
}

void Audio::start_game(bool rainy, const std::array<std::string, 2>& names, const Squads2& squads, int sponsor_round) {
    start_game(rainy, std::vector<std::string>(names.begin(), names.end()), &squads, sponsor_round);
}

void Audio::start_game(bool rainy, const std::vector<std::string>& names, const Squads2* squads, int sponsor_round) {
    begin_match(names, squads, sponsor_round);
    // Has to follow begin_match, which clears the queue.
    request(rainy ? "rain" : "start", 3);
}

void Audio::resume_game(const Match& m, const std::vector<std::string>& names, const Squads2* squads,
                        int sponsor_round) {
    begin_match(names, squads, sponsor_round);
    seq = m.sound_seq;  // what the mirror announced before the drop counts as heard: no opening line
}

void Audio::begin_match(const std::vector<std::string>& names, const Squads2* squads, int sponsor_round) {
    live_carrier.clear();
    handoff = false;
    if (sponsor_round >= 0) {
        // Rounds wrap around six rows, so round 8 uses row 2. A negative round leaves both reads
        // empty, which switches off offer_first and the closing line.
        const auto& row = SPOTS[size_t(sponsor_round % 6)];
        first_read = row[0];
        last_read = row[1];
    } else {
        first_read.clear();
        last_read.clear();
    }
    sponsored = false;
    ending_at = -1.0;
    seq = 0;
    booking_step = 0;
    speak_clock = 0.0;
    booth = std::make_unique<Broadcast>(names, squads, names_);
    recent_songs.clear();
    recent_coda.clear();
    loose_after = -1.0;
    starting_at = 0.0;
    silent_for = 0.0;
    until = 0.0;
    caption.clear();
    current = -1;
    cheer_until = 0.0;
    swell = 0.6;
    // Must be cleared along with the clock: old times would lie ahead of the new clock, and the
    // 6.0 s rest in request would hold those keys back.
    played.clear();
    next.reset();
    if (narrator) narrator->stop();
}

// Looks for a quiet moment in the first half to speak first_read, at most once a match. Any failed
// test leaves the read in place for a later call.
void Audio::offer_first(const Match& m) {
    if (!live || !narrate || !enabled || !booth || first_read.empty()) return;
    if (m.half != 0 || m.finished || m.shootout || m.interval_left > 0.0) return;
    const int minute = m.minute();
    // Minutes 7 to 41, with at least 4 s of the half's clock remaining.
    if (minute < 7 || minute >= 42 || m.duration - m.seconds < 4.0) return;
    if (m.freeze > 0.0 || m.penalty || m.play_on > 0.0 || m.windup || !m.restart_type.empty() || m.booking) return;
    if (narrator->playing() || next) return;
    const double need = (m.n == 5 && minute >= 22) ? 0.22 : 0.39;
    if (silent_for < need) return;
    if ((!booth->coda.empty() || !booth->scorer.empty() || !booth->reaction.empty()) && booth->until > speak_clock) {
        return;
    }
    if (!booth->safe_link(m, speak_clock, first_read)) return;
    const std::string key = first_read;
    // Cleared before delivery, so the read is spent even if its clip cannot be loaded.
    first_read.clear();
    deliver(key, 2);
}

void Audio::outro() {
    play(2080);
    if (last_read.empty() || !enabled || !narrate) return;
    ambient(true);
    // Without a booth, the goal-line holds in request and the booth steps in action no longer
    // apply.
    booth.reset();
    swell = 0.65;
    Cue cue;
    cue.key = last_read;
    cue.rank = 3;
    cue.after = speak_clock + 0.48;
    cue.expire = speak_clock + 4.0;
    // Replaces any pending cue regardless of rank, since it does not pass through request.
    next = std::move(cue);
    last_read.clear();
    ending_at = speak_clock + 0.48;
}

}  // namespace zarvo
