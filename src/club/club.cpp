/*
 * Keeps the player's career in memory and on disk, and offers the operations that change it. The
 * constructor starts from the defaults and lays the career file over them, or its backup when that
 * file can't be used. A save goes the other way: the career is encoded, written to a temporary
 * file through SaveIo, and moved into place with the old file kept as the backup. Swaps, purchases
 * and championship steps save by themselves, and their true means that the change was made, not
 * that it reached the disk. Academy and stadium upgrades and training change only the career in
 * memory.
 */
#include "club/club.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <random>

#include "club/competitions.h"
#include "club/football_data.h"
#include "club/save_file.h"
#include "club/squads.h"

namespace zarvo {

// --- Real files -----------------------------------------------------------------------

PosixSaveIo::~PosixSaveIo() {
    if (fd_ >= 0) ::close(fd_);
}

// Follows links and accepts anything that has a name, a folder or FIFO included; whether it can
// serve as a career is left to open_regular.
bool PosixSaveIo::exists(const std::filesystem::path& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

namespace {

// Opens a path for reading or writing only when it names a regular file. The open itself
// never waits: without O_NONBLOCK, opening a FIFO blocks until its other end is opened too.
// Anything else is refused with ENXIO, which is what the system answers for a FIFO without
// a reader or a device that isn't there.
int open_regular(const std::filesystem::path& path, int flags) {
    // The type is checked on the descriptor just opened, not on the path beforehand, so the file
    // examined is the one used. O_NONBLOCK is cleared again before returning, so later reads and
    // writes wait as usual. The mode 0644 matters only when O_CREAT makes the file.
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // Set after the close, which may change errno itself.
        errno = ENXIO;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace

// On false `out` may hold a part of the file, or its old content when the open failed, so callers
// use it only on true.
bool PosixSaveIo::read(const std::filesystem::path& path, size_t limit, std::string& out) {
    const int fd = open_regular(path, O_RDONLY);
    if (fd < 0) return false;
    out.clear();
    char buffer[16384];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the call before it read anything; that is no failure, so it is
        // tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        // Checked before appending, so `out` never grows beyond the limit; a file of exactly
        // `limit` bytes still passes.
        if (out.size() + static_cast<size_t>(n) > limit) {
            ok = false;  // larger than any career: never read it whole
            break;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return ok;
}

bool PosixSaveIo::open(const std::filesystem::path& path) {
    if (fd_ >= 0) ::close(fd_);
    std::error_code ec;
    // An error here is ignored because the open below then fails and reports it.
    std::filesystem::create_directories(path.parent_path(), ec);
    // Truncated only once it is known to be a regular file: whatever else sits at the
    // path is left as it is and the save is refused.
    fd_ = open_regular(path, O_WRONLY | O_CREAT);
    if (fd_ >= 0 && ::ftruncate(fd_, 0) != 0) {
        // Closing may overwrite errno, and the caller's message needs the reason the truncation
        // failed.
        const int e = errno;
        ::close(fd_);
        fd_ = -1;
        errno = e;
    }
    return fd_ >= 0;
}

bool PosixSaveIo::write(std::string_view bytes) {
    if (fd_ < 0) return false;
    while (!bytes.empty()) {
        // The system may take fewer bytes than offered, so the rest is offered again until none is
        // left. A result of 0 counts as failure, which keeps the loop from spinning.
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Forces the content to the disk. Without it the later rename could survive a power cut while the
// data it points to did not.
bool PosixSaveIo::sync() {
    return fd_ >= 0 && ::fsync(fd_) == 0;
}

bool PosixSaveIo::close() {
    if (fd_ < 0) return false;
    const int r = ::close(fd_);
    // Forgotten whatever the result: after a failed close the number may already belong to another
    // file, so closing it again could hit the wrong one.
    fd_ = -1;
    return r == 0;
}

// Replaces an existing target in one step, so a reader finds either the old file or the new one.
bool PosixSaveIo::rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool PosixSaveIo::sync_folder(const std::filesystem::path& folder) {
    // A rename changes the folder, not the file, so the folder needs its own fsync to make the new
    // names last. An empty path stands for the current folder.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// --- The store ------------------------------------------------------------------------

Club::Club(std::filesystem::path folder, bool load_save, std::unique_ptr<SaveIo> io, Log log)
    : data(Career::defaults()),
      persist(load_save),
      folder_(std::move(folder)),
      io_(io ? std::move(io) : std::make_unique<PosixSaveIo>()),
      log_(log ? std::move(log) : Log([](std::string_view line) { std::cerr << line << "\n"; })) {
    if (persist && !folder_.empty()) load();
    // Two draws fill the 64 bits of the seed. This generator isn't part of the career; it supplies
    // the seeds of new championships.
    std::random_device entropy;
    rng.seed((static_cast<uint64_t>(entropy()) << 32) | entropy());
}

std::filesystem::path Club::career_path() const {
    return folder_ / SAVE;
}
std::filesystem::path Club::backup_path() const {
    return folder_ / (std::string(SAVE) + ".bak");
}
// Lies in the same folder as the career, since a rename can't cross file systems.
std::filesystem::path Club::temp_path() const {
    return folder_ / (std::string(SAVE) + ".tmp");
}

void Club::load() {
    const std::filesystem::path candidates[2] = {career_path(), backup_path()};
    // The largest file that can be valid, so an oversized one is given up without being read
    // whole.
    const size_t limit = SaveFile::HEADER + SaveFile::MAX_PAYLOAD;
    for (int i = 0; i < 2; ++i) {
        std::string bytes;
        const bool present = io_->exists(candidates[i]);
        std::optional<Value> value;
        if (present && io_->read(candidates[i], limit, bytes)) value = SaveFile::decode(bytes);
        // The file must be a career at all, but single bad keys don't refuse it: merged leaves
        // their defaults in place. If neither candidate passes, data stays at the defaults set by
        // the constructor.
        if (value && Career::acceptable(*value)) {
            data = Career::merged(*value);
            source = i == 0 ? Source::CAREER : Source::BACKUP;
            return;
        }
        if (present) {
            log_("ZarvoClub: skipped unreadable career " + candidates[i].string());
            // Only the career file counts here. The flag keeps the next save from moving a broken
            // file over a backup that may still be good.
            if (i == 0) career_file_good_ = false;
        }
    }
}

// Returns false in every case, so that save can report and leave in one statement.
bool Club::fail(const std::string& what, bool system_error) {
    // The same failure on every tap is said once, until a save goes through again.
    std::string line = "ZarvoClub: save failed: " + what;
    // errno is read before log_ runs, which could change it. The reason is part of the compared
    // line, so the same step failing for another reason is logged again.
    if (system_error) line += std::string(" (") + std::strerror(errno) + ")";
    if (line != last_failure_) log_(line);
    last_failure_ = std::move(line);
    return false;
}

// The file the store would write for the career, or nothing when even the career's own
// keys don't fit what the loader accepts. Unknown keys kept from another build's file
// that push the payload past the loader's bounds are dropped, largest first, each named
// once in the log: the store never writes a file that its own loader would refuse.
std::optional<std::string> Club::encoded() {
    std::string bytes = SaveFile::encode(data.to_value());
    // The loader itself is the test, so its limits needn't be repeated here.
    if (SaveFile::decode(bytes)) return bytes;
    std::vector<std::pair<size_t, DictKey>> sizes;
    // Collects copies of the keys, because the loop below erases from data.extra while it goes
    // through them. Each value is encoded alone, just to rank them by size.
    for (const auto& [key, value] : data.extra) sizes.emplace_back(SaveFile::encode(value).size(), key);
    std::stable_sort(sizes.begin(), sizes.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [size, key] : sizes) {
        // Removes the key from the career in memory too, so it is also absent from later saves.
        data.extra.erase(key);
        const std::string name = std::holds_alternative<std::string>(key) ? "\"" + std::get<std::string>(key) + "\""
                                                                          : std::to_string(std::get<int64_t>(key));
        log_("ZarvoClub: dropped the unknown key " + name + " (" + std::to_string(size) +
             " bytes): the career file would exceed what can be loaded");
        bytes = SaveFile::encode(data.to_value());
        if (SaveFile::decode(bytes)) return bytes;
    }
    return std::nullopt;
}

// The order protects the old career: the new file is complete, synced and closed before any
// existing file is renamed. If the program stops between the two renames, no career file exists
// but the backup does, and load falls back to it. Without persistence there is nothing to write,
// which counts as success.
bool Club::save() {
    if (!persist) return true;
    if (folder_.empty()) return false;  // no data folder: the caller has said so once
    // Encoded before a file is opened, so a career that can't be stored leaves the disk untouched.
    const std::optional<std::string> file = encoded();
    if (!file) return fail("the career exceeds what a career file can hold", false);
    const std::string& bytes = *file;
    const std::filesystem::path tmp = temp_path();
    const std::filesystem::path career = career_path();
    if (!io_->open(tmp)) return fail("cannot open " + tmp.string());
    if (!io_->write(bytes) || !io_->sync()) {
        io_->close();
        return fail("cannot write " + tmp.string());
    }
    if (!io_->close()) return fail("cannot close " + tmp.string());
    // A career file that failed to load is replaced, never kept as the backup.
    if (career_file_good_ && io_->exists(career) && !io_->rename(career, backup_path())) {
        return fail("cannot keep the backup " + backup_path().string());
    }
    if (!io_->rename(tmp, career)) return fail("cannot install " + career.string());
    // The file in place is now one this store wrote, so the next save may keep it as the backup.
    career_file_good_ = true;
    if (!io_->sync_folder(folder_)) return fail("cannot sync " + folder_.string());
    // After a success the same failure is news again and will be logged.
    last_failure_.clear();
    return true;
}

// --- Squads and lookups -----------------------------------------------------------------

std::vector<PlayerRecord> Club::roster(int id) {
    return Squads::roster(id);
}

std::string Club::name_of(int id) const {
    // The database comes first, then the player's own club with its chosen name, then the sixteen
    // built-in clubs. An id found in none of them gives an empty name.
    if (const TeamRow* row = Atlas::teams(id)) return std::string(row->name);
    if (id == data.club) return data.name;
    if (id >= 0 && id < 16) return std::string(Squads::NAMES[id]);
    return {};
}

std::string Club::color_of(int id) const {
    if (const TeamKits* kits = Atlas::strips(id)) return std::string(kits->variants[0].shirt);
    if (id == data.club) {
        // The shell writes `color` directly; an index off the palette shows the club's default.
        const int n = static_cast<int>(Squads::COLORS.size());
        return std::string(Squads::COLORS[data.color >= 0 && data.color < n ? data.color : 0]);
    }
    if (id >= 0 && id < 16) return std::string(Squads::COLORS[id]);
    return "ffffff";
}

int Club::category(int id) {
    const TeamRow* row = Atlas::teams(id);
    return row ? row->category : 0;
}

bool Club::swap(int a, int b) {
    std::vector<PlayerRecord>& team = data.team;
    const int n = static_cast<int>(team.size());
    if (a < 0 || b < 0 || a >= n || b >= n) return false;
    // A keeper changes places only with a keeper, which keeps the keepers' places in the squad
    // filled by keepers.
    if ((team[a].pos == "POR") != (team[b].pos == "POR")) return false;
    // The player who would move into a starting place must not be banned; the next line asks the
    // same for the other direction.
    if (a < Squads::STARTERS && team[b].ban > 0) return false;
    if (b < Squads::STARTERS && team[a].ban > 0) return false;
    std::swap(team[a], team[b]);
    save();
    return true;
}

int64_t Club::price(int idx) const {
    if (idx < 0 || idx >= static_cast<int>(data.team.size())) return 0;
    // A player of level 80 costs 220 + 3 x 80 = 460. A place outside the squad costs 0, so buy
    // checks the index itself.
    return 220 + 3 * static_cast<int64_t>(data.team[idx].level);
}

bool Club::buy(int idx) {
    if (idx < 0 || idx >= static_cast<int>(data.team.size())) return false;
    // Refers to the record that is replaced at the end, so its level and id have to be read before
    // that.
    const PlayerRecord& out = data.team[idx];
    const int64_t cost = price(idx);
    if (data.balance < cost || out.level >= 95) return false;
    // Picks a club from 1 to 15 without a random draw: id 7 with 3 games and 1200 coins gives 1210
    // % 15 = 10, so club 11. The balance is the one before paying, so a purchase usually changes
    // the next pick.
    const int64_t source_club = 1 + (out.id + data.games + data.balance) % 15;
    const std::vector<PlayerRecord> squad = Squads::roster(static_cast<int>(source_club));
    if (idx >= static_cast<int>(squad.size())) return false;
    PlayerRecord in = squad[idx];
    // The newcomer is four levels better than the player he replaces, whatever his own squad says:
    // 80 gives 84, 93 stops at 95.
    in.level = std::min(out.level + 4, 95);
    // Numbered by the purchases so far, before this one is added to `paid`, so the next purchase
    // gets the next id.
    in.id = Squads::BOUGHT_BASE + static_cast<int64_t>(data.paid.size());
    data.paid.push_back(in.id);
    data.balance -= cost;
    data.team[idx] = std::move(in);
    save();
    return true;
}

bool Club::upgrade_academy() {
    if (data.balance < ACADEMY_PRICE || data.academy >= MAX_UPGRADE) return false;
    data.balance -= ACADEMY_PRICE;
    data.academy += 1;
    return true;
}

bool Club::upgrade_stadium() {
    if (data.balance < STADIUM_PRICE || data.stadium >= MAX_UPGRADE) return false;
    data.balance -= STADIUM_PRICE;
    data.stadium += 1;
    return true;
}

bool Club::train(int place) {
    if (place < 0 || place >= static_cast<int>(data.team.size())) return false;
    PlayerRecord& p = data.team[place];
    if (data.balance < TRAINING_PRICE || p.level >= MAX_LEVEL) return false;
    data.balance -= TRAINING_PRICE;
    // The academy adds one level for every two of its own, rounded down: academy 3 gives 1 + 1 = 2
    // levels, academy 4 gives 3. The cap may cut the last gain short at full price.
    p.level = std::min(MAX_LEVEL, p.level + 1 + data.academy / 2);
    return true;
}

// --- Championships ----------------------------------------------------------------------

std::string Club::competition_title(int code) {
    return Competitions::title(code);
}

std::span<const int> Club::entrants(int code) {
    return Competitions::entrants(code);
}

bool Club::enter(int code, int team) {
    // A refused entry changes nothing, the store's generator included.
    const std::span<const int> list = Competitions::entrants(code);
    if (std::find(list.begin(), list.end(), team) == list.end()) return false;
    // Replaces a championship in progress once it is assigned below. The drawn seed has 32 bits,
    // so it is never negative as stored, which valid_event requires.
    std::optional<EventRecord> e = Championship::coded(code, team, rng.next_u32());
    if (!e) return false;
    data.event = std::move(*e);
    save();
    return true;
}

bool Club::start_event(int kind, int64_t seed_value) {
    // A negative value asks for a drawn seed; 0 and above are used as given, which makes the draw
    // repeatable.
    const int64_t seed = seed_value >= 0 ? seed_value : static_cast<int64_t>(rng.next_u32());
    data.event = Championship::custom(kind, seed);
    save();
    return true;
}

int Club::group_days() const {
    return data.event ? Championship::group_days(*data.event) : 3;
}

std::vector<int> Club::group_ids() const {
    return data.event ? Championship::group_ids(*data.event) : std::vector<int>{};
}

std::vector<StandingRow> Club::table(int group) const {
    return data.event ? Championship::table(*data.event, group) : std::vector<StandingRow>{};
}

bool Club::knockout() const {
    return data.event && Championship::knockout(*data.event);
}

bool Club::resolve_day(std::optional<ScorePair> score, std::optional<ScorePair> pens) {
    // Without a running championship nothing has changed, so nothing is saved.
    if (!Championship::resolve_day(data, score, pens)) return false;
    save();
    return true;
}

}  // namespace zarvo
