#pragma once
// The invented marks the artwork shares: the broadcast sponsor Teluvia (fibre internet)
// and the game's own club mark. Colours and the drawing of the two logos.
#include "paint.h"
#include "typeface.h"

namespace zarvo::art {

// Teluvia: a deep indigo with an electric cyan, a violet for gradients.
inline const Rgba TELUVIA_INDIGO = hex("1a1150");
inline const Rgba TELUVIA_VIOLET = hex("5b22c9");
inline const Rgba TELUVIA_CYAN = hex("22e4ff");
// The game's interface colours.
inline const Rgba ZARVO_INK = hex("081322");
inline const Rgba ZARVO_NAVY = hex("0b1932");
inline const Rgba ZARVO_LIME = hex("c4fa45");
inline const Rgba ZARVO_WHITE = hex("f6fbff");

// The Teluvia mark (three fibre strands fanning out of one point, each ending in a
// light) fitted in a square of side `size` with its top left at (x, y).
void teluvia_mark(Mask& m, float x, float y, float size);
// Mark plus the lower-case wordmark "teluvia"; `height` is the mark's side; returns the
// whole logo's width. Drawn into a mask so the caller picks colour and effects.
float teluvia_logo(Mask& m, const Typeface& bold, float x, float y, float height);
float teluvia_logo_width(const Typeface& bold, float height);

// The game's mark: a shield with a slanted Z and a star, for the icon-sized places.
void zarvo_shield(Mask& outline, Mask& letter, float cx, float cy, float height, const Typeface& bold);

}  // namespace zarvo::art
