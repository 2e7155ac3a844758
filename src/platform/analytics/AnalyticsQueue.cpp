/*
 * Keeps events on disk and uploads them with at most one batch outstanding. Add puts events in
 * pending_, Update moves the oldest into batch_ under a new id, and Send hands them to the sender.
 * While batchId_ is set, awaiting_ tells a batch waiting for its answer from one waiting for a
 * retry. Changes to the two lists are followed by Save, so a restart can resume the same batch.
 */
#include "platform/analytics/AnalyticsQueue.h"

#include "foundation/log/Log.h"
#include "foundation/time/TimeSource.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ludo {

namespace fs = std::filesystem;

AnalyticsQueue::AnalyticsQueue(Settings settings) : settings_(std::move(settings)) {
    if (!settings_.send)
        settings_.send = [](const std::string& a, const JObjectPtr& p, ArdoCenter::ApiCallback cb) {
            ArdoCenter::Ins().RequestAPI(a, p, std::move(cb));
        };
    Load();
}

void AnalyticsQueue::Load() {
    std::ifstream in(settings_.file, std::ios::binary);
    if (!in) return;
    std::stringstream text;
    text << in.rdbuf();
    JObjectPtr stored = JObject::OptParse(text.str(), nullptr);
    if (!stored) {
        // Kept aside rather than overwritten, so a damaged queue can still be looked at.
        std::error_code ec;
        fs::rename(settings_.file, settings_.file + ".bad", ec);
        Log::Error("[Analytics] unreadable queue moved to " + settings_.file + ".bad");
        return;
    }
    // A restored batch starts with awaiting_ false and retryIn_ at 0, so the first Update sends it
    // again under its old id.
    JTokenPtr id = (*stored)["batch"];
    if (id->IsString()) batchId_ = id->AsString();
    // The first letter of the key picks the list: "sending" fills batch_, "pending" fills
    // pending_. Entries that are not objects are skipped.
    for (const char* key : {"sending", "pending"}) {
        JArrayPtr list = (*stored)[key]->OptArray();
        for (const JTokenPtr& e : *list)
            if (e->IsObject()) (key[0] == 's' ? batch_ : pending_).push_back(e->AsObject());
    }
    // An id without events would make Update send an empty batch.
    if (batchId_ && batch_.empty()) batchId_.reset();
}

void AnalyticsQueue::Save() {
    auto o = JObject::New();
    if (batchId_) o->Add("batch", *batchId_);
    auto sending = JArray::New();
    for (const auto& e : batch_) sending->Add(e);
    auto pending = JArray::New();
    for (const auto& e : pending_) pending->Add(e);
    o->Add("sending", sending);
    o->Add("pending", pending);
    std::error_code ec;
    fs::create_directories(fs::path(settings_.file).parent_path(), ec);
    const std::string temp = settings_.file + ".tmp";
    {
        // Written beside the real file and renamed afterwards, so a failed write leaves the
        // previous queue in place. The inner block closes the stream before the rename.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << o->ToString();
        if (!out.flush()) {
            Log::Error("[Analytics] cannot write " + temp);
            return;
        }
    }
    fs::rename(temp, settings_.file, ec);
    if (ec) Log::Error("[Analytics] cannot store the queue: " + ec.message());
}

void AnalyticsQueue::Add(const std::string& name, const JObjectPtr& params) {
    auto e = JObject::New();
    e->Add("name", name);
    // Stamped when queued, so a late upload still carries the time of the event.
    e->Add("time", TimeSources::Unix().NowSeconds());
    if (params) e->Add("params", params);
    pending_.push_back(e);
    Save();
}

void AnalyticsQueue::Update(double deltaSeconds) {
    sinceFlush_ += deltaSeconds;
    if (batchId_) {
        if (awaiting_) return;
        retryIn_ -= deltaSeconds;
        if (retryIn_ <= 0) Send();
        return;
    }
    // With the defaults, 250 waiting events leave as 100, 100 and 50; the last 50 wait until 10
    // seconds have passed since the previous send.
    if (pending_.empty() || (pending_.size() < settings_.batchSize && sinceFlush_ < settings_.flushSeconds)) return;
    size_t n = std::min(pending_.size(), settings_.batchSize);
    batch_.assign(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n));
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n));
    auto& r = TimeSources::Random();
    char id[33];
    // Two 64-bit numbers as 16 hex digits each, plus the terminator, fill the 33 characters.
    std::snprintf(id, sizeof id, "%016llx%016llx", static_cast<unsigned long long>(r.NextU64()),
                  static_cast<unsigned long long>(r.NextU64()));
    batchId_ = id;
    Save();  // the batch is on disk under its id before it leaves
    Send();
}

void AnalyticsQueue::Send() {
    sinceFlush_ = 0;
    awaiting_ = true;
    auto p = JObject::New();
    p->Add("batch", *batchId_);
    p->Add("udid", UDID);
    p->Add("appId", AppID);
    auto events = JArray::New();
    for (const auto& e : batch_) events->Add(e);
    p->Add("events", events);
    std::weak_ptr<int> life = life_;
    settings_.send("Stat.Events", p, [this, life](const std::optional<std::string>& netErr,
                                                  const std::optional<std::string>& err, JTokenPtr) {
        // life_ dies with the queue, so an answer that comes later stops here before touching any
        // member.
        if (life.expired()) return;
        awaiting_ = false;
        if (netErr) {
            Log::Error("[Analytics] upload failed, kept for later: " + *netErr);
            // batchId_ and batch_ stay set, which is what makes Update retry the same batch under
            // the same id.
            retryIn_ = settings_.retrySeconds;
            return;
        }
        // A refused batch would be refused again: it is dropped, and said so.
        if (err) Log::Error("[Analytics] upload refused, " + std::to_string(batch_.size()) + " events dropped: " + *err);
        batch_.clear();
        batchId_.reset();
        Save();
    });
}

}  // namespace ludo
