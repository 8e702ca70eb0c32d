#pragma once
// The match menus: the friendly set-up ("quick"), the picker of teams, venues and
// championship entries ("picker"), the catalogues of team categories ("regions") and of
// competitions ("competitions"), the squad sheet ("sheet") and the loading screen of a
// paced build ("loading"); and the dispatcher's ids of those screens. The screens keep no
// state of their own: every draw reads the root's choices and the career.
#include <memory>
#include <string>
#include <vector>

#include "shell/root.h"

namespace zarvo {

class UI;
class ClubScreens;
class SettingsScreens;

class Menus {
  public:
    // Registers the screens with the interface and the ids with the root's dispatcher.
    explicit Menus(Main& root);
    ~Menus();

    // The ids the picker lists: the venue indexes, the competition's entrants or the
    // team ids of the category shown.
    std::vector<int> pick_ids() const;
    // Opens the picker for "home", "away", "venue" or "event".
    void open_picker(const std::string& target);
    // Stages 7 and 8 of the dispatcher for these screens.
    Main::Taken act(const std::string& id);

    void quick(UI& ui) const;
    void pick_list(UI& ui) const;
    void catalog(UI& ui, bool tournaments) const;
    void roster_sheet(UI& ui) const;
    void loading_view(UI& ui) const;

  private:
    void pick(int n);
    Main& root_;
    // The career screens and the settings screens, registered after the match menus.
    std::unique_ptr<ClubScreens> club_;
    std::unique_ptr<SettingsScreens> settings_;
};

// A whole number after `prefix`, or nothing when the rest is not one.
std::optional<int> id_number(const std::string& id, std::string_view prefix);

}  // namespace zarvo
