#pragma once

namespace korvane {

// The processors this process may run on (its affinity), at least 1. The web page cannot know
// them: the engine reports a rounded count of its own.
int usable_processors();

}  // namespace korvane
