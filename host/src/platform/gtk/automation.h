#pragma once
// Automation mode, used only by the end-to-end tests. Every test-only environment variable is
// read here, once, and nowhere else:
//   KORVANE_AUTOMATION=1      WebKitWebDriver may drive the window's page; the others need it
//   KORVANE_PRINT_TO=file     printing writes that PDF with no dialog
//   KORVANE_DIALOG_LOG=file   a JSON line per message dialog shown and answered
//   KORVANE_PAGE_LOG=file     a line per file the page's scheme is asked for (its path)
//   KORVANE_FOLDER_PICK=dir   the folder picker answers dir without showing itself (empty:
//                             closed without a choice)
#include <memory>

#include "platform/gtk/platform_services.h"

namespace korvane::gtk {

// The desktop's services, or in automation mode those with the tests' variants.
std::unique_ptr<PlatformServices> platform_services_for_this_run();

}  // namespace korvane::gtk
