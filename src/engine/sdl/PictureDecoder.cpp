/*
 * Passes decode jobs to worker threads and collects the results under one mutex. A key enters
 * pending_ in Request and leaves it in TakeDone, so the set covers the queue, the jobs in work and
 * the finished list. Workers sleep on wake_, waiting callers on done_.
 */
#include "engine/sdl/PictureDecoder.h"

#include <SDL.h>

#include <algorithm>

namespace ludo {

PictureDecoder::PictureDecoder(DecodeFn decode, int threads) : decode_(std::move(decode)), threads_(std::max(1, threads)) {}

PictureDecoder::~PictureDecoder() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
    for (Decoded& d : finished_)
        if (d.surface) SDL_FreeSurface(d.surface);
}

void PictureDecoder::Request(const std::string& file, bool grey) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!pending_.insert({file, grey}).second) return;
        queue_.emplace_back(file, grey);
        // A new request adds a worker until threads_ are running, whether or not an earlier one is
        // idle.
        if (static_cast<int>(workers_.size()) < threads_)
            workers_.emplace_back([this] { Work(); });
    }
    wake_.notify_one();
}

bool PictureDecoder::Pending(const std::string& file, bool grey) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_.count({file, grey}) > 0;
}

bool PictureDecoder::AnyPending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return !pending_.empty();
}

void PictureDecoder::Wait(const std::string& file, bool grey) {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] {
        if (!pending_.count({file, grey})) return true;
        return std::any_of(finished_.begin(), finished_.end(), [&](const Decoded& d) { return d.file == file && d.grey == grey; });
    });
}

void PictureDecoder::WaitAll() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Finished results stay in pending_ until taken, so equal sizes mean that nothing is queued or
    // in work.
    done_.wait(lock, [&] { return finished_.size() == pending_.size(); });
}

std::vector<PictureDecoder::Decoded> PictureDecoder::TakeDone() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Decoded> out = std::move(finished_);
    finished_.clear();
    for (const Decoded& d : out) pending_.erase({d.file, d.grey});
    return out;
}

void PictureDecoder::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
        if (stop_) return;
        Key job = std::move(queue_.front());
        queue_.pop_front();
        // Decoding runs unlocked, so requests and other workers can go on meanwhile.
        lock.unlock();
        Decoded d = decode_(job.first, job.second);
        d.file = job.first;
        d.grey = job.second;
        lock.lock();
        // The destructor may have begun during the decode; the surface is freed here since nobody
        // will take it.
        if (stop_) {
            if (d.surface) SDL_FreeSurface(d.surface);
            return;
        }
        finished_.push_back(std::move(d));
        done_.notify_all();
    }
}

}  // namespace ludo
