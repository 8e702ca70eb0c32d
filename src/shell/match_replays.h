#pragma once
// The recorder, quick goal replay and half-time show that the application root hands to
// the match flow: the scene's Interval over the root's match, scene and audio node.
#include <memory>

#include "shell/match_ports.h"

namespace zarvo {

class Main;

// A new Interval for the match being set up; while it lives the root's `interval` points
// at it (the HUD reads the show's fields there). `client_test` prints the countdown digits.
std::unique_ptr<MatchReplays> make_match_replays(Main& root, bool client_test);

}  // namespace zarvo
