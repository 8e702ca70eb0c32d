#pragma once
// The duel screen ("online"): the server address and room code fields under their
// captions, the join and cancel buttons and the status line the duel client writes; and
// the dispatcher's ids of that screen ("connect", "disconnect").
#include <string>

#include "shell/root.h"

namespace zarvo {

class UI;

class OnlineScreen {
  public:
    static constexpr const char* DISCONNECTED = "Desconectado";

    // Registers the screen with the interface and its ids with the root's dispatcher.
    explicit OnlineScreen(Main& root);

    void draw(UI& ui) const;
    // "connect" joins the room typed in the two fields (both trimmed); "disconnect"
    // closes the connection.
    Main::Taken act(const std::string& id);

  private:
    Main& root_;
};

// `text` without the white space at either end.
std::string trimmed(const std::string& text);

}  // namespace zarvo
