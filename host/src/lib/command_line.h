#pragma once
// The program's command line: `korvane [FOLDER]`, `--help`, `--version`. Read before anything
// else starts, so that the answers that end the program need no display.
#include <optional>
#include <string>
#include <vector>

namespace korvane {

struct CommandLine {
    enum class Action {
        run,      // start (or hand `folder` to the program already running)
        help,     // print usage_text() on stdout, exit 0
        version,  // print version_text() on stdout, exit 0
        refuse,   // print `error` (one line) on stderr, exit 2
    };
    Action action = Action::run;
    std::optional<std::string> folder;  // the FOLDER argument as given (run only)
    std::string error;                  // refuse only
};

// `args` are the arguments after the program's name. "--" ends the options, so a folder whose
// name begins with "-" can be given after it; a lone "-" is a name too.
CommandLine parse_command_line(const std::vector<std::string>& args);

// The short usage, in English and in Japanese.
std::string usage_text();
// "Korvane 1.0.0" and a line end.
std::string version_text();

}  // namespace korvane
