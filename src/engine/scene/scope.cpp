#include "engine/scene/scope.hpp"

#include "engine/engine.hpp"

namespace engine {

Scope::Scope(ScopeParts parts)
    : m_clock(parts.clock),
      m_engineTimers(parts.timers),
      m_engineTransitions(parts.transitions),
      m_engineAlive(std::move(parts.engineAlive)) {}

Scope::Scope(Engine& engine) : Scope(engine.scopeParts()) {}

Scope::~Scope() {
    clear();
}

TimerId Scope::performWithDelay(double delayMs, Timers::Fn fn, int iterations) {
    if (!m_engineAlive.alive()) return {};
    prune();
    TimerId id = m_engineTimers.performWithDelay(m_clock.nowMs(), delayMs, std::move(fn), iterations);
    m_timers.push_back(id);
    return id;
}

TweenId Scope::transitionTo(DisplayObject& target, TransitionDef def) {
    if (!m_engineAlive.alive()) return {};
    prune();
    TweenId id = m_engineTransitions.to(target, std::move(def), m_clock.nowMs());
    m_tweens.push_back(id);
    return id;
}

TweenId Scope::transitionFrom(DisplayObject& target, TransitionDef def) {
    if (!m_engineAlive.alive()) return {};
    prune();
    TweenId id = m_engineTransitions.from(target, std::move(def), m_clock.nowMs());
    m_tweens.push_back(id);
    return id;
}

void Scope::hold(Subscription subscription) {
    prune();
    m_subscriptions.push_back(std::move(subscription));
}

void Scope::prune() {
    // A long-lived scope makes many short timers and listens to objects that go: forget the
    // finished ones now and then, so the lists stay the size of what is pending (amortised
    // constant time per call).
    if (heldCount() < m_pruneAt) return;
    if (m_engineAlive.alive()) {
        std::erase_if(m_timers, [&](TimerId id) { return !m_engineTimers.isPending(id); });
        std::erase_if(m_tweens, [&](TweenId id) { return !m_engineTransitions.isActive(id); });
    }
    std::erase_if(m_subscriptions, [](const Subscription& s) { return !s.active(); });
    m_pruneAt = std::max<size_t>(64, 2 * heldCount());
}

void Scope::clear() {
    m_lifetime.reset();
    auto timers = std::move(m_timers);
    auto tweens = std::move(m_tweens);
    auto subscriptions = std::move(m_subscriptions);
    m_timers.clear();
    m_tweens.clear();
    m_subscriptions.clear();
    if (!m_engineAlive.alive()) return;  // the engine went first and took all of it along
    for (TimerId id : timers) m_engineTimers.cancel(id);
    for (TweenId id : tweens) m_engineTransitions.cancel(id);
    subscriptions.clear();
}

}  // namespace engine
