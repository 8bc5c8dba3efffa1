#include "platform/net/web_address.h"
#include "platform/net/web_loader.h"

namespace platform {

void WebRequest::finish(bool ok, long status, std::string error) {
    done_ = true;
    ok_ = ok;
    status_ = status;
    error_ = std::move(error);
}

// Both loaders (libcurl, the browser's fetch) end a failed request this way.
void WebLoader::fail(WebRequest& r, long status, std::string error) {
    log_.warning("web: " + for_log(r.url_) + ": " + error);
    r.finish(false, status, std::move(error));
}

void WebRequest::cancel() {
    if (done_) return;
    cancelled_ = true;
    body_.clear();
    finish(false, 0, "cancelled");
}

PictureResult WebRequest::picture(int max_dim) const {
    if (!done_) return PictureResult{std::nullopt, "request not finished"};
    if (!ok_) return PictureResult{std::nullopt, error_};
    return decode_picture(body_, max_dim);
}

}  // namespace platform
