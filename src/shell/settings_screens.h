#pragma once
// The settings screen ("settings": graphics quality and the ten options), the credits
// ("credits"), the controls help ("help") and the start-up screen of the shader warm-up;
// and the dispatcher's ids of the settings screen.
#include <array>
#include <string>
#include <string_view>

#include "shell/root.h"

namespace zarvo {

class UI;

class SettingsScreens {
  public:
    // The font licence shown by the credits, one canvas line each.
    static const std::array<std::string_view, 21> FONT_LICENCE;

    // Registers the screens with the interface and the ids with the root's dispatcher.
    explicit SettingsScreens(Main& root);

    // Stages 7 and 8 of the dispatcher for the settings screen.
    Main::Taken act(const std::string& id);

    // Whether a manual graphics level is in force (saved, and no protected start).
    bool manual_level() const;
    // The value shown on the row of option k.
    std::string option_value(int k) const;

    void settings(UI& ui) const;
    void credits(UI& ui) const;
    void help(UI& ui) const;
    void startup(UI& ui) const;

  private:
    Main& root_;
};

}  // namespace zarvo
