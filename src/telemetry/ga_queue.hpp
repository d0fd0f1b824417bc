// The measurement client's two tables of unsent hits, payload number -> QueuedHit:
// pending (sent, no answer yet) and offline (failed, timed out, or held until the user agent
// is known). A hit moves pending -> gone on delivery, or pending -> offline on failure or after
// 10 s without an answer; an offline hit is resent after a later delivery, oldest first, one
// resend of a hit at a time, and dropped at its fourth failed resend. The offline table holds at most 500
// hits (the oldest goes when it would hold more) and the queue step drops hits older than 4 hours, which the
// collect endpoint would no longer accept.
//
// Pure bookkeeping on times the caller gives (milliseconds of the frame clock); the client
// owns the table and does the sending and the logging. Lost when the app ends.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "telemetry/ga_params.hpp"

namespace telemetry {

struct QueuedHit {
    double time = 0;           // when the hit was queued or first sent
    GaParams params;           // the hit's own parameters, as sent (ua, cd and qt are added to them)
    std::optional<int> retry;  // failed resends while offline; none before the first
    // A resend awaits its answer: the queue step passes it over, or every delivery that
    // completes meanwhile would send the same hit again.
    bool underWay = false;
};

class GaQueue {
  public:
    static constexpr size_t kOfflineLimit = 500;
    static constexpr double kPendingTimeoutMs = 10'000;
    static constexpr double kMaxAgeMs = 4.0 * 3600 * 1000;

    enum class Failure {
        Unknown,       // in neither table: a late answer for a hit already settled
        MovedOffline,  // a fresh send failed; it waits offline for a later delivery
        RetryLater,    // an offline resend failed again; its retry count went up
        Discarded,     // an offline resend failed once too often
    };
    struct Outcome {
        Failure failure = Failure::Unknown;
        std::vector<uint64_t> evicted;  // offline hits dropped to keep the table bounded
    };

    void addPending(uint64_t id, QueuedHit hit) { m_pending[id] = std::move(hit); }
    // Returns the hits dropped to keep the table bounded (the oldest; it may be this one).
    std::vector<uint64_t> addOffline(uint64_t id, QueuedHit hit);

    Outcome fail(uint64_t id);
    // The hit arrived: both tables forget it.
    void delivered(uint64_t id);

    // Moves every pending hit older than the time-out offline, as a copy without retries.
    // Returns the hits moved and, in evicted, any dropped for the bound.
    std::vector<uint64_t> timeOut(double nowMs, std::vector<uint64_t>& evicted);
    // Drops offline hits older than four hours; returns how many went.
    size_t dropStale(double nowMs);
    // The oldest offline hit (the lower number among equals); null if none.
    std::pair<uint64_t, QueuedHit*> oldestOffline();
    // The offline hit to resend next: the oldest whose resend is not under way; null if none.
    std::pair<uint64_t, QueuedHit*> nextToResend();

    bool isPending(uint64_t id) const { return m_pending.contains(id); }
    bool isOffline(uint64_t id) const { return m_offline.contains(id); }
    const QueuedHit* offline(uint64_t id) const;
    QueuedHit* offline(uint64_t id);
    size_t pendingCount() const { return m_pending.size(); }
    size_t offlineCount() const { return m_offline.size(); }

  private:
    std::vector<uint64_t> bound();

    std::map<uint64_t, QueuedHit> m_pending;
    std::map<uint64_t, QueuedHit> m_offline;
};

}  // namespace telemetry
