/*
 * Judges the arguments in one pass from left to right, and the first one that settles the outcome
 * ends it. Help, version and refusals therefore return from inside the loop, while a run is known
 * only once all arguments have passed.
 */
#include "lib/command_line.h"

#include "lib/app_identity.h"

namespace korvane {
namespace {

CommandLine answer(CommandLine::Action action) {
    CommandLine line;
    line.action = action;
    return line;
}

CommandLine refused(std::string error) {
    CommandLine line;
    line.action = CommandLine::Action::refuse;
    line.error = std::move(error);
    return line;
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& args) {
    CommandLine line;
    bool options_ended = false;
    for (const std::string& arg : args) {
        // The size test lets "-" and the empty string through as names, and "-" then becomes the
        // folder while the empty one is refused below.
        const bool is_option = !options_ended && arg.size() > 1 && arg[0] == '-';
        if (is_option) {
            if (arg == "--") {
                // Only the first "--" is dropped; in "-- --" the second is the folder.
                options_ended = true;
            } else if (arg == "--help" || arg == "-h") {
                // The first of --help and --version wins; nothing after it is judged.
                return answer(CommandLine::Action::help);
            } else if (arg == "--version") {
                // Built from a fresh CommandLine, so a folder already seen is dropped: "book
                // --version" carries no folder.
                return answer(CommandLine::Action::version);
            } else {
                return refused("korvane: unknown option '" + arg + "' (see korvane --help)");
            }
            continue;
        }
        // Tested before the empty name, so "a" followed by "" is refused for the second folder. An
        // error found here also beats a later --help.
        if (line.folder) return refused("korvane: only one folder can be opened (see korvane --help)");
        if (arg.empty()) return refused("korvane: the folder name is empty (see korvane --help)");
        line.folder = arg;
    }
    // With no folder given, the action is still run and the folder stays none.
    return line;
}

std::string usage_text() {
    return "Usage: korvane [FOLDER]\n"
           "Shows the Markdown files of FOLDER as one book. Without FOLDER, the last folder is\n"
           "opened again. A Markdown file opens its folder at that file. When Korvane is already\n"
           "running, the folder opens in its window.\n"
           "\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the version and exit\n"
           "\n"
           "使い方: korvane [フォルダ]\n"
           "フォルダの Markdown ファイルを一冊の本として表示します。フォルダを省略すると前回の\n"
           "フォルダを開きます。Markdown ファイルを指定すると、そのフォルダをそのファイルの位置で\n"
           "開きます。Korvane が起動中のときは、そのウィンドウでフォルダを開きます。\n"
           "\n"
           "  -h, --help     このヘルプを表示して終了します\n"
           "      --version  バージョンを表示して終了します\n";
}

std::string version_text() { return std::string(kProductName) + " " + kVersion + "\n"; }

}  // namespace korvane
