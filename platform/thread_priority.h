#pragma once

namespace bw {

// Lowers the calling thread below the frame loop: when it wakes it does not take the loop's
// core, and it runs when a core is free. Nothing happens where the system offers no such thing.
void RunThisThreadInTheBackground();

}  // namespace bw
