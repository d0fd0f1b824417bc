// A Scope owns what a screen or a module has pending: its timers, its animations, the
// listeners it subscribed (touch listeners on its objects among them), and a Lifetime whose tokens guard its
// late completions (sounds, speech, HTTP answers). clear() or destruction cancels all of it at once: no timer
// fires, no animation completes, no listener is called and no guarded completion runs afterwards. Each Scene
// has one, cleared when the scene is destroyed; a module makes its own.
//
// The scope refers to the engine only while the engine lives: one that outlives the engine
// (a module torn down after it) has nothing left to cancel, and schedules nothing (empty ids).
#pragma once

#include <vector>

#include "engine/anim/timers.hpp"
#include "engine/anim/transitions.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/lifetime.hpp"
#include "engine/core/listener_list.hpp"

namespace engine {

class Engine;

// What a scope schedules with: the frame clock, the engine's timers and animations, and a token
// that expires when the engine goes.
struct ScopeParts {
    const Clock& clock;
    Timers& timers;
    Transitions& transitions;
    LifetimeToken engineAlive;
};

class Scope {
  public:
    explicit Scope(ScopeParts parts);
    // The same parts of the engine.
    explicit Scope(Engine& engine);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    // A timer on the frame clock, cancelled when the scope clears.
    TimerId performWithDelay(double delayMs, Timers::Fn fn, int iterations = 1);
    // An animation that ends without its completion when the scope clears or its target goes.
    TweenId transitionTo(DisplayObject& target, TransitionDef def);
    TweenId transitionFrom(DisplayObject& target, TransitionDef def);
    // Keeps a listener subscribed until the scope clears.
    void hold(Subscription subscription);
    // A touch listener on object, called while both the object and the scope live: how a module
    // listens to the objects it makes without a lifetime check of its own.
    void listen(DisplayObject& object, TouchListener fn) { hold(object.touchListeners().add(std::move(fn))); }
    // For work that finishes later: a completion guarded by this token is dropped once the
    // scope clears (see LifetimeToken::guard).
    LifetimeToken token() const { return m_lifetime.token(); }
    template <class Fn>
    auto guard(Fn fn) const {
        return m_lifetime.token().guard(std::move(fn));
    }

    // What the scope still holds (timers, animations, tickets), finished ones not yet forgotten.
    size_t heldCount() const { return m_timers.size() + m_tweens.size() + m_subscriptions.size(); }

    // Cancels everything above; the scope may be used again afterwards.
    void clear();

  private:
    void prune();

    const Clock& m_clock;
    Timers& m_engineTimers;
    Transitions& m_engineTransitions;
    LifetimeToken m_engineAlive;
    std::vector<TimerId> m_timers;
    std::vector<TweenId> m_tweens;
    std::vector<Subscription> m_subscriptions;
    Lifetime m_lifetime;
    size_t m_pruneAt = 64;
};

}  // namespace engine
