/*
 * Keeps unsent hits in two maps by payload number and moves them as sends fail, time out or
 * arrive. Whatever enters the offline map is followed by bound(), which cuts the map back to its
 * limit. The numbers of hits lost that way go back to the caller, since nothing is logged here.
 */
#include "telemetry/ga_queue.hpp"

namespace telemetry {

std::vector<uint64_t> GaQueue::addOffline(uint64_t id, QueuedHit hit) {
    m_offline[id] = std::move(hit);
    return bound();
}

// Evicts by time, not by number, so a hit just added with the earliest time is itself the one to
// go.
std::vector<uint64_t> GaQueue::bound() {
    std::vector<uint64_t> evicted;
    while (m_offline.size() > kOfflineLimit) {
        const uint64_t oldest = oldestOffline().first;
        m_offline.erase(oldest);
        evicted.push_back(oldest);
    }
    return evicted;
}

GaQueue::Outcome GaQueue::fail(uint64_t id) {
    Outcome out;
    if (auto it = m_offline.find(id); it != m_offline.end()) {
        it->second.underWay = false;
        // Counts the failures before this one: the first turns none into 1, the third makes it 3,
        // and the fourth finds 3 > 2 and drops the hit.
        int& retry = it->second.retry.emplace(it->second.retry.value_or(0));
        // The fresh send and three resends have failed: this was the fifth try.
        if (retry > 2) {
            m_offline.erase(it);
            out.failure = Failure::Discarded;
        } else {
            ++retry;
            out.failure = Failure::RetryLater;
        }
        return out;
    }
    if (auto it = m_pending.find(id); it != m_pending.end()) {
        // Only time and params carry over: retries start afresh, while the age still counts from
        // the original time.
        QueuedHit copy{.time = it->second.time, .params = std::move(it->second.params)};
        m_pending.erase(it);
        // The bound may evict this very hit, so evicted can hold id although the outcome is
        // MovedOffline.
        out.evicted = addOffline(id, std::move(copy));
        out.failure = Failure::MovedOffline;
    }
    return out;
}

void GaQueue::delivered(uint64_t id) {
    m_pending.erase(id);
    m_offline.erase(id);
}

std::vector<uint64_t> GaQueue::timeOut(double nowMs, std::vector<uint64_t>& evicted) {
    std::vector<uint64_t> moved;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        // At exactly 10,000 ms the hit still waits.
        if ((nowMs - it->second.time) / 1000 > kPendingTimeoutMs / 1000) {
            moved.push_back(it->first);
            m_offline[it->first] = QueuedHit{.time = it->second.time, .params = std::move(it->second.params)};
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    // Bounded once, after the loop, so a number can stand in both moved and evicted; evicted is
    // appended to, not cleared.
    auto dropped = bound();
    evicted.insert(evicted.end(), dropped.begin(), dropped.end());
    return moved;
}

size_t GaQueue::dropStale(double nowMs) {
    return std::erase_if(m_offline,
                         [nowMs](const auto& entry) { return nowMs - entry.second.time > kMaxAgeMs; });
}

std::pair<uint64_t, QueuedHit*> GaQueue::oldestOffline() {
    std::pair<uint64_t, QueuedHit*> best{0, nullptr};
    // The map walks numbers upwards, so the first of equal times wins.
    for (auto& [id, hit] : m_offline)
        if (!best.second || hit.time < best.second->time) best = {id, &hit};
    return best;
}

// The pointer leads into the map: it survives changes to other hits, but not the erasure of this
// one.
std::pair<uint64_t, QueuedHit*> GaQueue::nextToResend() {
    std::pair<uint64_t, QueuedHit*> best{0, nullptr};
    for (auto& [id, hit] : m_offline)
        if (!hit.underWay && (!best.second || hit.time < best.second->time)) best = {id, &hit};
    return best;
}

const QueuedHit* GaQueue::offline(uint64_t id) const {
    auto it = m_offline.find(id);
    return it == m_offline.end() ? nullptr : &it->second;
}

QueuedHit* GaQueue::offline(uint64_t id) {
    auto it = m_offline.find(id);
    return it == m_offline.end() ? nullptr : &it->second;
}

}  // namespace telemetry
