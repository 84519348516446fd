#pragma once

#include "platform/widgets.h"

// Pictures for the markers and handles of the colour picker and the settings sliders. Markers
// must read on any colour, so they are white with a dark outline inside and out.
namespace bw::art {

// A ring (transparent middle), 48 texels across.
SpritePtr MarkerRingSprite();
// A rounded frame for sliced drawing: 32 texels, 12-texel slices, 8 of them ring.
SpritePtr MarkerFrameSprite();
// A filled disc, white (tint it), with a dark rim, 48 texels across.
SpritePtr DiscSprite();

}  // namespace bw::art
