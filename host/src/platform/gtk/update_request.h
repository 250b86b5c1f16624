#pragma once
// The update manifest, fetched by the host. The page cannot bound what the web engine reads
// for it (the engine ends a request the page has given up on only when it gets round to it,
// reading on at full speed meanwhile), and an update server is an ordinary static server that
// sends no CORS headers. The host reads at most kMaxManifestBytes, for at most kTimeoutSeconds.
#include <memory>
#include <string>

#include "lib/call_reply.h"

namespace korvane::gtk {

inline constexpr std::size_t kMaxManifestBytes = 1024 * 1024;
inline constexpr unsigned kTimeoutSeconds = 15;

// GETs `url` (no cache is involved; up to three redirects to http or https addresses are
// followed, within the same deadline and size limit) and answers, once:
//   {"status": 200, "body": "…"}   a response; the body only for a 2xx status (a redirect past
//                                  the third, or to another scheme, is answered as its status)
//   {"failure": "timeout"}         no complete answer within kTimeoutSeconds of the start
//   {"failure": "too-large"}       more than kMaxManifestBytes of body (reading stops there)
//   {"failure": "network", "message": "…"}   the request failed (the library's message)
void fetch_update_manifest(const std::string& url, CallReplyPtr reply);

}  // namespace korvane::gtk
