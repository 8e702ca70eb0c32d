#pragma once
// The state packet between the room's Match and a client's mirror Match.
#include "online/calls.h"
#include "simulation/match.h"

namespace zarvo::online {

// The packet of the room's match after the tick's step: all 36 positions.
StatePacket snapshot(const Match& m);
// The same into `out`, whose lists and texts keep their storage (the server's stream).
void snapshot(const Match& m, StatePacket& out);

// Writes a packet into a duel's mirror. A packet that doesn't fit (fewer than 21
// positions, a player block short of 22 players or holding a value that is not a number,
// a falls row, owner, receiver, last toucher, active player or booked player naming
// nobody, a side or half that doesn't exist, a mirror without 22 players) changes
// nothing and returns false.
bool apply_state(const StatePacket& p, Match& mirror);

}  // namespace zarvo::online
