#pragma once
// The club store: the career of the player, its file in the per-user data folder, and the
// operations on the squad and the championship that save themselves.
//
// Files, all in the data folder given by the caller: SAVE is the career, SAVE + ".tmp" the
// save being written (never read), SAVE + ".bak" the previous career. A save writes the
// temporary file, flushes it to the device, moves the career to the backup and the
// temporary file to the career, then syncs the folder: a crash at any step leaves the old
// or the new career readable. Only regular files are read or written, and opening one never
// waits: a FIFO, a device or a folder in place of the career or its backup is a damaged
// career, and one in place of the temporary file refuses the save and is left alone.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "club/career.h"
#include "club/championship.h"
#include "club/competitions.h"
#include "base/random.h"
#include "club/venues.h"

namespace zarvo {

// The file steps of loading and saving, one call each so that tests can fail any of them.
class SaveIo {
  public:
    virtual ~SaveIo() = default;
    virtual bool exists(const std::filesystem::path& path) = 0;
    // The whole file, when it exists, is a regular file, opens and holds at most `limit` bytes.
    virtual bool read(const std::filesystem::path& path, size_t limit, std::string& out) = 0;
    // Creates or truncates a regular file for writing (and its folder when missing); false,
    // touching nothing, when something else is at the path.
    virtual bool open(const std::filesystem::path& path) = 0;
    virtual bool write(std::string_view bytes) = 0;
    // Flushes what was written down to the device.
    virtual bool sync() = 0;
    virtual bool close() = 0;
    // Replaces `to` atomically.
    virtual bool rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // Makes the renames in a folder durable.
    virtual bool sync_folder(const std::filesystem::path& folder) = 0;
};

// The real files, through POSIX calls.
class PosixSaveIo : public SaveIo {
  public:
    ~PosixSaveIo() override;
    bool exists(const std::filesystem::path& path) override;
    bool read(const std::filesystem::path& path, size_t limit, std::string& out) override;
    bool open(const std::filesystem::path& path) override;
    bool write(std::string_view bytes) override;
    bool sync() override;
    bool close() override;
    bool rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    bool sync_folder(const std::filesystem::path& folder) override;

  private:
    int fd_ = -1;
};

class Club {
  public:
    static constexpr const char* SAVE = "zarvo_v1.dat";
    using Log = std::function<void(std::string_view)>;

    // Where the career came from at construction.
    enum class Source { DEFAULTS, CAREER, BACKUP };

    // `folder` is the per-user data folder. With `load_save` false (the "--test" run) the
    // store works in memory only: nothing is read or written. An empty `folder` means there
    // is none: nothing is read or written either, and every save answers false (the caller
    // says why). `io` replaces the real files and `log` the error lines on standard error.
    explicit Club(std::filesystem::path folder, bool load_save = true, std::unique_ptr<SaveIo> io = nullptr,
                  Log log = nullptr);

    Career data;
    bool persist = true;
    Rng rng;  // draws the seed of every new championship
    Source source = Source::DEFAULTS;

    // Writes the career; true once it is safely on the device (and always without
    // persistence). A failure leaves the files as they were, logs why (a failure repeated
    // by the saves after it, once) and answers false.
    bool save();

    std::filesystem::path career_path() const;
    std::filesystem::path backup_path() const;
    std::filesystem::path temp_path() const;

    // Squads and lookups.
    static std::vector<PlayerRecord> roster(int id);
    // Database name, else the chosen name for the player's club, else the fictional name.
    std::string name_of(int id) const;
    // Six hex digits: the home shirt of a database team, the chosen colour of the player's
    // club, the fictional club's colour; "ffffff" for an id the game has no colour for.
    std::string color_of(int id) const;
    // Database category 1..16, else 0.
    static int category(int id);
    // Exchanges two places of the player's squad; false (and nothing changes) when refused.
    bool swap(int a, int b);
    // Buys a better player into a place of the squad; false when refused.
    bool buy(int idx);
    // The transfer price of the player at a place: 220 + 3 * level.
    int64_t price(int idx) const;

    // Upgrades and training paid in coins. They answer false and change nothing when the
    // balance is short or the level is at its top. Like the other menu actions they leave the
    // save to the caller, which saves after every action whether it was taken or not.
    static constexpr int64_t ACADEMY_PRICE = 650;
    static constexpr int64_t STADIUM_PRICE = 800;
    static constexpr int64_t TRAINING_PRICE = 120;
    static constexpr int MAX_UPGRADE = 5;
    static constexpr int MAX_LEVEL = 99;
    bool upgrade_academy();
    bool upgrade_stadium();
    // Raises the level of the player at a place by 1 + academy / 2, at most to 99.
    bool train(int place);

    // Championships. `enter` and `start_event` replace the current one and save; they and
    // `resolve_day` answer false when they change nothing.
    int competitor() const { return Championship::competitor(data); }
    static std::string competition_title(int code);
    static std::span<const int> entrants(int code);
    // Starts a coded competition with one of its entrants.
    bool enter(int code, int team);
    // Starts a custom championship; a negative seed draws one from the store's generator.
    bool start_event(int kind, int64_t seed_value = -1);
    static std::vector<Day> schedule(std::span<const int> ids, bool twice) {
        return Competitions::schedule(ids, twice);
    }
    static std::vector<Day> group_rounds(std::span<const int> ids, bool twice) {
        return Competitions::group_rounds(ids, twice);
    }
    static Day bracket(std::span<const int> ids) { return Competitions::bracket(ids); }
    int group_days() const;
    std::vector<int> group_ids() const;
    std::vector<StandingRow> table(int group = 0) const;
    bool knockout() const;
    std::optional<FixtureRow> fixture() const { return Championship::fixture(data); }
    // Resolves the current day with the competitor's score and shoot-out score when given.
    bool resolve_day(std::optional<ScorePair> score = std::nullopt,
                     std::optional<ScorePair> pens = std::nullopt);

    // The venue names by venue number, the very list of the venue table.
    static constexpr const std::array<std::string_view, Venues::COUNT>& VENUES = Venues::NAMES;

  private:
    void load();
    // Logs a failed save (with the system's error unless `system_error` is false); false.
    bool fail(const std::string& what, bool system_error = true);
    std::optional<std::string> encoded();

    std::filesystem::path folder_;
    std::unique_ptr<SaveIo> io_;
    Log log_;
    // False while the career file on disk is one that failed to load: it must never be
    // moved over the backup.
    bool career_file_good_ = true;
    std::string last_failure_;  // the failure line said last, until a save succeeds
};

}  // namespace zarvo
