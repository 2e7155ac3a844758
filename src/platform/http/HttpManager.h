#pragma once
// The process-wide HTTP request queue. Requests start at once; the frame loop calls Update() once a
// frame, which moves the transfers on without blocking and delivers each completion exactly once.
//
//     HttpManager::Ins().SimplePost(base + "/api", {{"A", "Client.Alive"}, {"P", "{}"}},
//         [](const std::optional<std::string>& error, const WebRequest& www) {
//             if (error) return Log::Error("alive failed: " + *error);
//             Use(www.text);
//         });
//     ...
//     HttpManager::Ins().Update();   // in the frame loop
//
// A failure is a value: `error` holds the transport's text ("TimeOut" when the time limit ran out,
// "HTTP 404" for an error status, libcurl's text otherwise) and `www` still carries what arrived.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ludo {

// What one request has brought so far; the answer handed to its completion.
struct WebRequest {
    std::string url;
    bool isDone = false;
    std::string error;       // empty while running and on success
    long responseCode = 0;   // 0 until a status line arrived
    std::string text;        // the body (empty for a download to a file)
    std::string filePath;    // where a download was stored, once it succeeded
    float progress = 0;      // 0..1; 1 once done
};

using HttpForm = std::vector<std::pair<std::string, std::string>>;
using OnHttpResponse = std::function<void(const std::optional<std::string>& error, const WebRequest& www)>;
using OnProgress = std::function<void(float progress)>;

class HttpManager {
public:
    static constexpr const char* TIMEOUT_ERROR = "TimeOut";
    static constexpr double DEFAUT_TIMEOUT = 20.0;

    // The one queue of the process, made on first use.
    static HttpManager& Ins();

    HttpManager();
    ~HttpManager();
    HttpManager(const HttpManager&) = delete;
    HttpManager& operator=(const HttpManager&) = delete;

    // A timeOut of 0 or less means no limit. The limit runs on the real-time clock from queueing.
    void Post(const std::string& url, const HttpForm& form, OnHttpResponse onResponse, OnProgress onProgress,
              double timeOut);
    void SimplePost(const std::string& url, const HttpForm& form, OnHttpResponse onResponse,
                    OnProgress onProgress = nullptr);
    void Get(const std::string& url, OnHttpResponse onResponse, OnProgress onProgress, double timeOut);
    void SimpleGet(const std::string& url, OnHttpResponse onResponse, OnProgress onProgress = nullptr);
    // A GET whose body goes to `path`: written beside it first and moved in place only when complete,
    // so a failed download never leaves a partial file under that name.
    void Download(const std::string& url, const std::string& path, OnHttpResponse onResponse,
                  OnProgress onProgress, double timeOut);

    // Moves every transfer on, then walks the queue in order: a finished request is reported, one whose
    // limit ran out is reported as "TimeOut" and its transfer dropped; then its progress callback runs.
    // Completion is tested before the limit, so a request that finishes in its last frame counts as done.
    void Update();

    // Drops every running request without calling anyone: for shutdown, when their owners are gone.
    void CancelAll();
    size_t Count() const;

    struct Impl;

private:
    void Start(std::unique_ptr<struct HttpRequest> req, double timeOut);
    std::unique_ptr<Impl> impl_;
};

}  // namespace ludo
