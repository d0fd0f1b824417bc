// Completions waiting for the frame loop. Any thread may post; only the frame loop drains,
// so a callback never runs inside the call that started its work.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace engine {

class TaskQueue {
  public:
    using Task = std::function<void()>;

    void post(Task task) {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }

    // Runs what was queued before the call; tasks posted while draining wait for the next frame.
    void drain() {
        std::deque<Task> batch;
        {
            std::lock_guard lock(m_mutex);
            batch.swap(m_tasks);
        }
        for (auto& task : batch) task();
    }

    bool empty() const {
        std::lock_guard lock(m_mutex);
        return m_tasks.empty();
    }

  private:
    mutable std::mutex m_mutex;
    std::deque<Task> m_tasks;
};

}  // namespace engine
