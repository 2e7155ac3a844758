#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct SDL_Surface;

namespace ludo {

// Decodes picture files on worker threads, so a large picture costs the frame loop only its upload.
// The frame loop asks for files and takes the decoded surfaces back; decoding touches nothing else.
//
//   PictureDecoder decoder(decodeFn);         // decodeFn: file, grey -> surface or an error text
//   decoder.Request("Atlases/Board.png", false);
//   ... later frames:
//   for (auto& d : decoder.TakeDone()) Upload(d);   // the caller owns d.surface
class PictureDecoder {
public:
    struct Decoded {
        std::string file;
        bool grey = false;               // a desaturated copy was asked for
        SDL_Surface* surface = nullptr;  // null when it failed
        std::string error;
    };
    using DecodeFn = std::function<Decoded(const std::string& file, bool grey)>;

    // Runs decode on up to `threads` workers, started when first needed.
    PictureDecoder(DecodeFn decode, int threads);
    ~PictureDecoder();  // waits for the pictures being decoded, frees what nobody took
    PictureDecoder(const PictureDecoder&) = delete;
    PictureDecoder& operator=(const PictureDecoder&) = delete;

    // Queues a file unless it is queued, being decoded or done and not yet taken.
    void Request(const std::string& file, bool grey);
    // Asked for and not yet taken.
    bool Pending(const std::string& file, bool grey) const;
    bool AnyPending() const;
    // Blocks until this one (every one) asked for is done; TakeDone then hands it over.
    void Wait(const std::string& file, bool grey);
    void WaitAll();
    std::vector<Decoded> TakeDone();

private:
    using Key = std::pair<std::string, bool>;
    void Work();
    DecodeFn decode_;
    int threads_;
    std::vector<std::thread> workers_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<Key> queue_;
    std::set<Key> pending_;  // queued, in work or done and untaken
    std::vector<Decoded> finished_;
    bool stop_ = false;
};

}  // namespace ludo
