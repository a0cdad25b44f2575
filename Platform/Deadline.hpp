#pragma once

#include <algorithm>
#include <chrono>

namespace corvane {

// When a server that has not answered yet (an X display, a session bus) is given up on:
// a point of the steady clock, so that setting the wall clock neither stretches nor cuts it.
class Deadline {
public:
    using Clock = std::chrono::steady_clock;

    explicit Deadline(Clock::time_point at) : at_(at) {}
    // `budget` from now; a budget is seconds or minutes, never years.
    static Deadline in(std::chrono::milliseconds budget) { return Deadline(Clock::now() + budget); }

    Clock::time_point at() const { return at_; }
    bool passed() const { return Clock::now() >= at_; }
    // What is left, nothing once it has passed.
    std::chrono::microseconds left() const
    {
        return std::max(std::chrono::ceil<std::chrono::microseconds>(at_ - Clock::now()), std::chrono::microseconds{0});
    }
    // What is left as poll(2) takes it, rounded up so that a wait never ends before the deadline.
    int pollTimeout() const { return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left()).count()); }
    // The earlier of this one and `budget` from now.
    Deadline within(std::chrono::milliseconds budget) const { return Deadline(std::min(at_, Clock::now() + budget)); }

private:
    Clock::time_point at_;
};

} // namespace corvane
