#pragma once
// The career screens: the academy of three drills ("practice"), the player's club with its
// squad, formation, mentality, kit colour and paid upgrades ("club"), the championship hub
// with standings, fixtures and the day's actions ("events") and the dialog that closes a
// championship ("confirm"); and the dispatcher's ids of those screens. No state of their
// own: every draw reads the career and the root's choices.
#include <string>

#include "shell/root.h"

namespace zarvo {

class UI;

class ClubScreens {
  public:
    static constexpr const char* REFUSED = "Saldo insuficiente o nivel máximo";

    // Registers the screens with the interface and the ids with the root's dispatcher.
    explicit ClubScreens(Main& root);

    // Stages 7 and 8 of the dispatcher for these screens.
    Main::Taken act(const std::string& id);

    void training(UI& ui) const;
    void team(UI& ui) const;
    void events(UI& ui) const;
    void confirm(UI& ui) const;

    // The day the hub shows: the current day, but at most the last one scheduled; -1 when
    // nothing is scheduled.
    static int shown_day(const EventRecord& e);
    // The phase word of the day shown.
    static std::string phase(const EventRecord& e);

  private:
    // The selection rule; true when the store exchanged two places (and saved).
    bool select(int place);
    void auto_lineup();
    void hub_idle(UI& ui) const;
    void standings(UI& ui, const EventRecord& e) const;
    void recent(UI& ui, const EventRecord& e) const;
    void games(UI& ui, const EventRecord& e) const;
    Main& root_;
};

}  // namespace zarvo
