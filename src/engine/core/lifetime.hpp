// Lifetime tokens: how work that finishes later (a sound's completion, synthesised speech, an
// HTTP answer, an unpacked zip) learns whether the object that asked for it is still there.
//
// The owner keeps a Lifetime; the work takes a LifetimeToken from it. When the Lifetime is
// destroyed or reset, every token taken before reads as expired. Tokens may be copied to and
// checked on any thread; a callback guarded by a token runs only while its owner lives, and
// callers check it on the frame thread just before running the callback, so an owner that goes
// while the work is in flight simply never hears of it.
#pragma once

#include <memory>
#include <utility>

namespace engine {

class LifetimeToken {
  public:
    LifetimeToken() = default;
    bool alive() const { return !m_flag.expired(); }
    explicit operator bool() const { return alive(); }

    // fn wrapped so that calling it does nothing once the owner is gone.
    template <class Fn>
    auto guard(Fn fn) const {
        return [token = *this, fn = std::move(fn)](auto&&... args) mutable {
            if (token.alive()) fn(std::forward<decltype(args)>(args)...);
        };
    }

  private:
    friend class Lifetime;
    explicit LifetimeToken(std::weak_ptr<void> flag) : m_flag(std::move(flag)) {}
    std::weak_ptr<void> m_flag;
};

class Lifetime {
  public:
    Lifetime() : m_flag(std::make_shared<char>(0)) {}
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    LifetimeToken token() const { return LifetimeToken(m_flag); }
    // Expires every token handed out so far; later tokens are fresh.
    void reset() { m_flag = std::make_shared<char>(0); }

  private:
    std::shared_ptr<void> m_flag;
};

}  // namespace engine
