// Time for the whole engine: milliseconds since start (frame time) and wall-clock seconds.
// The real clock follows the system; the manual clock only moves when told to, so tests and
// headless runs never sleep.
#pragma once

#include <cstdint>

namespace engine {

class Clock {
  public:
    virtual ~Clock() = default;
    // Milliseconds since the engine started.
    virtual double nowMs() const = 0;
    // Seconds since the Unix epoch, as os.time() would give them.
    virtual int64_t wallSeconds() const = 0;
};

class RealClock final : public Clock {
  public:
    RealClock();
    double nowMs() const override;
    int64_t wallSeconds() const override;

  private:
    int64_t m_startNs;
};

class ManualClock final : public Clock {
  public:
    explicit ManualClock(int64_t wallStart = 1767225600) : m_wallStart(wallStart) {}
    double nowMs() const override { return m_ms; }
    int64_t wallSeconds() const override { return m_wallStart + static_cast<int64_t>(m_ms / 1000.0); }
    void advance(double ms) { m_ms += ms; }
    void setWallStart(int64_t seconds) { m_wallStart = seconds; }

  private:
    double m_ms = 0;
    int64_t m_wallStart;
};

}  // namespace engine
