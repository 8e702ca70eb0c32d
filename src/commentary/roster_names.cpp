/*
 * Finds a row by binary search, which relies on the table being sorted by ascending person id.
 */
#include "commentary/roster_names.h"

#include <algorithm>

namespace zarvo {

const RosterNameRow* RosterNames::find(int64_t person) const {
    auto it = std::lower_bound(rows_.begin(), rows_.end(), person,
                               [](const RosterNameEntry& e, int64_t id) { return e.person < id; });
    return it != rows_.end() && it->person == person ? &it->row : nullptr;
}

}  // namespace zarvo
