#pragma once
// The roster-name table: for every database player, the surname printed on the back of
// the shirt and one or two recorded clips of the commentators saying the name. The clips
// are MP3 data in audio/names.bin at the byte offsets and lengths the rows give. The
// table is generated at build time together with that file.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace zarvo {

struct RosterNameClip {
    std::string_view caption;  // shown while the clip is spoken
    int64_t offset = 0;        // bytes into audio/names.bin
    int64_t length = 0;        // bytes of MP3 data
};

// One row by position: 0 the shirt surname, then caption, offset and length of each clip;
// 4 elements with one clip, 7 with two.
struct RosterNameRow {
    std::string_view surname;
    std::array<RosterNameClip, 2> clips{};
    int clip_count = 1;  // 1 or 2
    int size() const { return 1 + 3 * clip_count; }
};

struct RosterNameEntry {
    int64_t person;  // the person id
    RosterNameRow row;
};

// A lookup over rows sorted by person id.
class RosterNames {
  public:
    constexpr RosterNames() = default;
    explicit constexpr RosterNames(std::span<const RosterNameEntry> rows) : rows_(rows) {}
    // The row of a person id, or null.
    const RosterNameRow* find(int64_t person) const;
    std::span<const RosterNameEntry> rows() const { return rows_; }

  private:
    std::span<const RosterNameEntry> rows_;
};

// The generated table of the game's database players.
extern const RosterNames PLAYERS;

}  // namespace zarvo
