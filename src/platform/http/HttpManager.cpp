// The only source that sees libcurl. Transfers run on libcurl's multi interface driven by socket
// readiness (epoll), so a frame's Update() costs what the ready sockets cost, not what is in flight.
#include "platform/http/HttpManager.h"

#include "foundation/log/Log.h"
#include "foundation/time/TimeSource.h"

#include <curl/curl.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>

namespace ludo {

// One transfer, from Start until Update reports it or CancelAll drops it. libcurl holds raw
// pointers to this object and its error buffer, so it must keep its address while the easy handle
// lives. There is no destructor that frees the handle or the file; Release must run first.
struct HttpRequest {
    WebRequest www;
    OnHttpResponse onDone;
    OnProgress onProgress;
    // Start time on the TimeSources clock; Update compares it with TimeOut, where zero or less
    // means no limit.
    double AddTime = 0;
    double TimeOut = 0;

    CURL* easy = nullptr;
    std::string body;  // the encoded form; libcurl copies it, kept for the log of a failure only
    std::FILE* file = nullptr;
    std::string partPath;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_off_t dlNow = 0;
    curl_off_t dlTotal = 0;
    // Set once the result is settled; the next pass of Update then takes the request off the list
    // and calls back.
    bool finished = false;

    // Gives 1 for a finished transfer even if it failed, and 0 while the total size is unknown;
    // 250 of 1000 bytes gives 0.25.
    float Progress() const {
        if (www.isDone) return 1;
        if (dlTotal > 0) return static_cast<float>(dlNow) / static_cast<float>(dlTotal);
        return 0;
    }
};

namespace {

// Percent-encodes everything but letters, digits and "-._~": the pair "a b" and "1&2" becomes
// "a%20b=1%262". Pairs keep the form's order.
std::string EncodeForm(const HttpForm& form) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const auto& [key, value] : form) {
        if (!out.empty()) out += '&';
        for (const std::string* part : {&key, &value}) {
            // Unsigned, because a byte above 127 in a signed char would make c >> 4 a negative
            // index into the digits.
            for (unsigned char c : *part) {
                if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '.' || c == '_' || c == '~') {
                    out += static_cast<char>(c);
                } else {
                    out += '%';
                    out += hex[c >> 4];
                    out += hex[c & 15];
                }
            }
            // Compares addresses, not texts, so a value equal to its key still gets no "=" after
            // it.
            if (part == &key) out += '=';
        }
    }
    return out;
}

// Stores a piece of the body in the download's file or in memory. Returning fewer bytes than were
// given, as a short fwrite does on a full disk, makes libcurl fail the transfer.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* req = static_cast<HttpRequest*>(user);
    size_t n = size * count;
    if (req->file) return std::fwrite(data, 1, n, req->file);
    if (req->www.text.empty()) {
        // One allocation for an announced body, rather than copies of ever larger ones mid-frame.
        curl_off_t length = -1;
        curl_easy_getinfo(req->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        // The announced length comes from the server, so it reserves 64 MiB at most; a longer body
        // still grows through append.
        if (length > 0) req->www.text.reserve(static_cast<size_t>(std::min<curl_off_t>(length, 64 << 20)));
    }
    req->www.text.append(data, n);
    return n;
}

// Only notes the numbers; the caller's callback runs later, from Update. A non-zero return would
// abort the transfer.
int Progress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t) {
    auto* req = static_cast<HttpRequest*>(user);
    req->dlTotal = dlTotal;
    req->dlNow = dlNow;
    return 0;
}

// Keeps an exception from a caller's callback from leaving Update, so the remaining requests are
// still served in that frame.
template <class Fn>
void Guarded(const char* what, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error(std::string("[HTTP] ") + what + " threw: " + e.what());
    } catch (...) {
        Log::Error(std::string("[HTTP] ") + what + " threw");
    }
}

}  // namespace

struct HttpManager::Impl {
    CURLM* multi = nullptr;
    int epoll = -1;
    // Held by pointer so that growing or erasing in the vector never moves a request libcurl
    // points to.
    std::vector<std::unique_ptr<HttpRequest>> requests;
    bool timerArmed = false;
    std::chrono::steady_clock::time_point timerAt;

    // libcurl calls this when the events it wants on a socket change. The registration is
    // level-triggered, so data left unread is reported again by the next epoll_wait.
    static int OnSocket(CURL*, curl_socket_t s, int what, void* user, void* socketData) {
        auto* self = static_cast<Impl*>(user);
        if (what == CURL_POLL_REMOVE) {
            epoll_ctl(self->epoll, EPOLL_CTL_DEL, s, nullptr);
            return 0;
        }
        epoll_event ev{};
        ev.data.fd = s;
        if (what & CURL_POLL_IN) ev.events |= EPOLLIN;
        if (what & CURL_POLL_OUT) ev.events |= EPOLLOUT;
        // A socket number libcurl reuses after closing may still be known to epoll: try both ways.
        if (epoll_ctl(self->epoll, socketData ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, s, &ev) != 0)
            epoll_ctl(self->epoll, socketData ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, s, &ev);
        // Any non-null mark would do: libcurl hands it back as socketData next time, which selects
        // MOD instead of ADD.
        if (!socketData) curl_multi_assign(self->multi, s, self);
        return 0;
    }

    // Records when libcurl next wants to be called, and leaves the call to Pump, since libcurl
    // must not be re-entered from its own callback. A timeout of -1 disarms the timer; 0 makes it
    // due at once.
    static int OnTimer(CURLM*, long timeoutMs, void* user) {
        auto* self = static_cast<Impl*>(user);
        self->timerArmed = timeoutMs >= 0;
        if (self->timerArmed) self->timerAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        return 0;
    }

    // Advances the transfers without blocking: ready sockets first, then libcurl's timer, then the
    // finished messages. No caller's callback runs here; finished requests are only marked for
    // Update.
    void Pump() {
        int running = 0;
        epoll_event events[64];
        for (;;) {
            int n = epoll_wait(epoll, events, 64, 0);
            for (int i = 0; i < n; ++i) {
                int flags = 0;
                if (events[i].events & EPOLLIN) flags |= CURL_CSELECT_IN;
                if (events[i].events & EPOLLOUT) flags |= CURL_CSELECT_OUT;
                // epoll reports errors and hang-ups without being asked, so they are passed on for
                // libcurl to end the transfer.
                if (events[i].events & (EPOLLERR | EPOLLHUP)) flags |= CURL_CSELECT_ERR;
                curl_multi_socket_action(multi, events[i].data.fd, flags, &running);
            }
            // A full batch of 64 may have left more sockets ready, so it asks again; fewer, or an
            // error's -1, ends the loop.
            if (n < 64) break;
        }
        if (timerArmed && std::chrono::steady_clock::now() >= timerAt) {
            // Cleared before the call, because libcurl may arm a new timer through OnTimer during
            // it, and clearing afterwards would lose that one.
            timerArmed = false;
            curl_multi_socket_action(multi, CURL_SOCKET_TIMEOUT, 0, &running);
        }
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            HttpRequest* req = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &req);
            // The message dies with the handle that Finish removes, so the result is passed by
            // value and msg is not touched again.
            Finish(*req, msg->data.result);
        }
    }

    // Turns libcurl's result into the response's error text. The status must be read before
    // Release frees the handle. A 404 arrives as CURLE_OK and becomes "HTTP 404" here, with any
    // body received in memory left in text.
    void Finish(HttpRequest& req, CURLcode result) {
        curl_easy_getinfo(req.easy, CURLINFO_RESPONSE_CODE, &req.www.responseCode);
        if (result != CURLE_OK)
            req.www.error = req.errorBuffer[0] ? req.errorBuffer : curl_easy_strerror(result);
        else if (req.www.responseCode >= 400)
            req.www.error = "HTTP " + std::to_string(req.www.responseCode);
        // Release may itself add an error when the downloaded file can't be stored, so success is
        // final only after it.
        Release(req, req.www.error.empty());
        req.www.isDone = true;
        req.finished = true;
    }

    // Ends the transfer; a download is moved in place only when `keep`.
    void Release(HttpRequest& req, bool keep) {
        // The handle must leave the multi before it is cleaned up. Nulling it, like the file
        // below, makes a second Release harmless.
        if (req.easy) {
            curl_multi_remove_handle(multi, req.easy);
            curl_easy_cleanup(req.easy);
            req.easy = nullptr;
        }
        if (req.file) {
            // Closing flushes the last buffered bytes, so a full disk may show only here; such a
            // file must not be moved into place.
            bool written = std::fclose(req.file) == 0;
            req.file = nullptr;
            std::error_code ec;
            if (keep && written) {
                // The part file lies beside its target, so the rename replaces an older file in
                // one step and readers never see half a download.
                std::filesystem::rename(req.partPath, req.www.filePath, ec);
                if (ec && req.www.error.empty()) req.www.error = "cannot store " + req.www.filePath + ": " + ec.message();
            } else if (keep && req.www.error.empty()) {
                req.www.error = "cannot write " + req.partPath;
            }
            if (!keep || !written || ec) {
                std::filesystem::remove(req.partPath, ec);
                // An empty path tells the caller that no file was stored.
                req.www.filePath.clear();
            }
        }
    }
};

HttpManager& HttpManager::Ins() {
    static HttpManager manager;
    return manager;
}

HttpManager::HttpManager() : impl_(std::make_unique<Impl>()) {
    // The static runs the process-wide setup once, and it has to come before the first multi
    // handle.
    static const bool global = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)global;
    impl_->multi = curl_multi_init();
    impl_->epoll = epoll_create1(EPOLL_CLOEXEC);
    curl_multi_setopt(impl_->multi, CURLMOPT_SOCKETFUNCTION, &Impl::OnSocket);
    // Impl lives on the heap, so this pointer stays good for libcurl's callbacks as long as the
    // multi does.
    curl_multi_setopt(impl_->multi, CURLMOPT_SOCKETDATA, impl_.get());
    curl_multi_setopt(impl_->multi, CURLMOPT_TIMERFUNCTION, &Impl::OnTimer);
    curl_multi_setopt(impl_->multi, CURLMOPT_TIMERDATA, impl_.get());
}

// Order matters: easy handles go first, then the multi, and epoll last, because OnSocket may still
// use it during the cleanup.
HttpManager::~HttpManager() {
    CancelAll();
    curl_multi_cleanup(impl_->multi);
    if (impl_->epoll >= 0) close(impl_->epoll);
}

// Sets what all requests share, then hands the request to the multi and the list. The easy handle
// must exist and already carry the options of its own kind, such as a form body. Data moves only
// in later calls of Pump.
void HttpManager::Start(std::unique_ptr<HttpRequest> req, double timeOut) {
    req->AddTime = TimeSources::Clock().Now();
    req->TimeOut = timeOut;
    CURL* easy = req->easy;
    curl_easy_setopt(easy, CURLOPT_URL, req->www.url.c_str());
    // Lets Pump find the request again from a finished handle.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, req.get());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, req->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, req.get());
    // Without this libcurl would not call the progress function at all.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Progress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, req.get());
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 8L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are held to the same schemes, so a server can't send the transfer on to a file:
    // address.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "ludo");
    CURLMcode added = curl_multi_add_handle(impl_->multi, easy);
    if (added != CURLM_OK) {
        // Reported through the queue like any failure, so the caller still hears once, in a frame.
        req->www.error = curl_multi_strerror(added);
        impl_->Release(*req, false);
        req->www.isDone = true;
        req->finished = true;
    }
    impl_->requests.push_back(std::move(req));
}

void HttpManager::Post(const std::string& url, const HttpForm& form, OnHttpResponse onResponse,
                       OnProgress onProgress, double timeOut) {
    auto req = std::make_unique<HttpRequest>();
    req->www.url = url;
    req->onDone = std::move(onResponse);
    req->onProgress = std::move(onProgress);
    req->easy = curl_easy_init();
    req->body = EncodeForm(form);
    // The size must be set before the body, as libcurl uses it to know how much to copy.
    curl_easy_setopt(req->easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req->body.size()));
    curl_easy_setopt(req->easy, CURLOPT_COPYPOSTFIELDS, req->body.c_str());
    Start(std::move(req), timeOut);
}

void HttpManager::SimplePost(const std::string& url, const HttpForm& form, OnHttpResponse onResponse,
                             OnProgress onProgress) {
    Post(url, form, std::move(onResponse), std::move(onProgress), DEFAUT_TIMEOUT);
}

void HttpManager::Get(const std::string& url, OnHttpResponse onResponse, OnProgress onProgress, double timeOut) {
    auto req = std::make_unique<HttpRequest>();
    req->www.url = url;
    req->onDone = std::move(onResponse);
    req->onProgress = std::move(onProgress);
    req->easy = curl_easy_init();
    Start(std::move(req), timeOut);
}

void HttpManager::SimpleGet(const std::string& url, OnHttpResponse onResponse, OnProgress onProgress) {
    Get(url, std::move(onResponse), std::move(onProgress), DEFAUT_TIMEOUT);
}

// Streams the body to path + ".part", leaving text empty; Release moves it to the path on success
// and deletes it otherwise. The folder must already exist, since nothing here creates it.
void HttpManager::Download(const std::string& url, const std::string& path, OnHttpResponse onResponse,
                           OnProgress onProgress, double timeOut) {
    auto req = std::make_unique<HttpRequest>();
    req->www.url = url;
    req->www.filePath = path;
    req->partPath = path + ".part";
    req->onDone = std::move(onResponse);
    req->onProgress = std::move(onProgress);
    req->easy = curl_easy_init();
    req->file = std::fopen(req->partPath.c_str(), "wb");
    if (!req->file) {
        req->www.error = "cannot write " + req->partPath;
        req->www.filePath.clear();
        impl_->Release(*req, false);
        req->www.isDone = true;
        req->finished = true;
        // Skips Start, so AddTime stays 0; that does no harm, because Update looks at finished
        // before the timeout.
        impl_->requests.push_back(std::move(req));
        return;
    }
    Start(std::move(req), timeOut);
}

// Pumps first, so a transfer that completes in this frame counts as done even if its time has also
// run out. Completion callbacks run only from here.
void HttpManager::Update() {
    impl_->Pump();
    const double now = TimeSources::Clock().Now();
    auto& list = impl_->requests;
    size_t index = 0;
    // The size is read anew each round, so a request queued by a callback is visited in this same
    // pass. After an erase the index stays, as the next request has moved into its place.
    while (index < list.size()) {
        HttpRequest& req = *list[index];
        std::unique_ptr<HttpRequest> ended;
        std::optional<std::string> error;
        if (req.finished) {
            ended = std::move(list[index]);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
            if (!ended->www.error.empty()) error = ended->www.error;
        } else if (req.TimeOut > 0 && now - req.AddTime >= req.TimeOut) {
            ended = std::move(list[index]);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
            // The transfer is dropped at once so a stalled peer holds no socket after its caller gave up.
            ended->www.error = TIMEOUT_ERROR;
            impl_->Release(*ended, false);
            error = TIMEOUT_ERROR;
        } else {
            ++index;
            if (req.onProgress) Guarded("progress callback", [&] { req.onProgress(req.Progress()); });
            continue;
        }
        // The request has left the list, so callbacks may queue or cancel requests freely.
        if (ended->onDone) Guarded("completion callback", [&] { ended->onDone(error, ended->www); });
        // The last progress report follows completion: 1 for a finished request, failed or not,
        // but the fraction reached for a timed-out one, whose isDone stays false.
        if (ended->onProgress) Guarded("progress callback", [&] { ended->onProgress(ended->Progress()); });
    }
}

// Drops the listed requests without calling their callbacks and deletes their part files.
void HttpManager::CancelAll() {
    auto list = std::move(impl_->requests);
    impl_->requests.clear();
    for (auto& req : list) impl_->Release(*req, false);
}

// Includes requests that have failed but are not yet reported, and leaves out the one whose
// completion callback is running.
size_t HttpManager::Count() const { return impl_->requests.size(); }

}  // namespace ludo
