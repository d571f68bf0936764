// What the program's worker threads ask of the system.
#pragma once

namespace tarvelo {

// Gives the calling thread a lower priority than the window's (once per thread): the window stays
// responsive while every core decodes pictures or makes thumbnails.
void LowerWorkerPriority();

}  // namespace tarvelo
