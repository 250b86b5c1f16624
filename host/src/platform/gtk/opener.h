#pragma once
// The system opener: shows a web, mail or telephone address with the user's default handler.
#include <memory>
#include <string>

#include "lib/call_reply.h"

namespace korvane::gtk {

// Refuses addresses outside the allowed pattern, whatever the page checked before.
void open_url(const std::string& url, CallReplyPtr reply);

}  // namespace korvane::gtk
