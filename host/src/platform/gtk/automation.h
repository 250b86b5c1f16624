#pragma once
// Automation mode, used only by the end-to-end tests: KORVANE_AUTOMATION=1 lets WebKitWebDriver
// drive the window's page, and switches on the test hooks below. Without it none of them acts.
#include <optional>
#include <string>
#include <webkit2/webkit2.h>

namespace korvane::gtk {

bool automation_mode();

// KORVANE_PRINT_TO: print to this PDF file without a dialog (automation mode only).
std::optional<std::string> print_to_file();

// KORVANE_DIALOG_LOG: append a JSON line per message dialog shown and answered.
std::optional<std::string> dialog_log_file();

// KORVANE_FOLDER_PICK: the folder picker answers this path without showing itself; an empty
// value answers "closed without a choice".
std::optional<std::string> scripted_folder_pick();

// Allows automation on `context` and answers WebDriver sessions with `web_view`, the one view.
void enable_automation(WebKitWebContext* context, WebKitWebView* web_view);

}  // namespace korvane::gtk
