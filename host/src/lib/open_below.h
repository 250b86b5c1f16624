#pragma once
// Opening a file below a folder's descriptor without following any symbolic link on the way,
// so that a name checked is the file read even while the folder's contents are being swapped.
#include <string>
#include <vector>

namespace korvane {

enum class BelowResolver {
    best,  // openat2 where the kernel has it, else the walk
    walk,  // one O_NOFOLLOW open per component
};

// Opens the path made of `parts` (plain names: no "", "." or "..") below `folder_fd` with
// `flags` (O_CLOEXEC and O_NOFOLLOW are added). Any symbolic link among the parts, the last
// included, makes it fail. The descriptor, or -1 with errno set.
int open_below(int folder_fd, const std::vector<std::string>& parts, int flags,
               BelowResolver resolver = BelowResolver::best);

}  // namespace korvane
