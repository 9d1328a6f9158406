/*
 * Keeps a table of actions for each moment and one stop flag in lock-free atomics, so that
 * handlers can read them while ordinary code changes them. A TakenStops publishes its flag,
 * take_stop sets it, and the cause stays readable until the object goes.
 */
#include "base/signal_actions.hh"

#include <array>
#include <cassert>

namespace korvane {

namespace {

// Plain pointers that a handler reads without a lock.
static_assert(std::atomic<SignalAction>::is_always_lock_free && std::atomic<int>::is_always_lock_free);
using Slots = std::array<std::atomic<SignalAction>, 4>;
std::array<Slots, 4> actions{};
std::atomic<std::atomic<bool>*> stop_flag{nullptr};
std::atomic<int> stop_cause{0};

Slots& slots_of(SignalMoment moment)
{
    return actions[static_cast<size_t>(moment)];
}

}  // namespace

void add_signal_action(SignalMoment moment, SignalAction action)
{
    Slots& slots = slots_of(moment);
    // The whole table is searched first, because removal leaves gaps and the same action may sit
    // beyond an empty slot.
    for (const auto& slot : slots)
        if (slot.load() == action)
            return;
    for (auto& slot : slots) {
        // Set afresh for each slot: a failed exchange overwrites it with what the slot holds.
        SignalAction empty = nullptr;
        if (slot.compare_exchange_strong(empty, action))
            return;
    }
    assert(false && "more signal actions than slots");
}

void remove_signal_action(SignalMoment moment, SignalAction action)
{
    for (auto& slot : slots_of(moment)) {
        SignalAction expected = action;
        slot.compare_exchange_strong(expected, nullptr);
    }
}

void run_signal_actions(SignalMoment moment) noexcept
{
    for (const auto& slot : slots_of(moment))
        if (const SignalAction action = slot.load())
            action();
}

TakenStops::TakenStops(std::atomic<bool>& flag)
{
    // Cleared before the flag is published, so a signal taken just after is not wiped out.
    stop_cause.store(0);
    stop_flag.store(&flag);
}

TakenStops::~TakenStops()
{
    stop_flag.store(nullptr);
    stop_cause.store(0);
}

int TakenStops::signal() const noexcept
{
    return stop_cause.load();
}

bool take_stop(int signal) noexcept
{
    std::atomic<bool>* const flag = stop_flag.load();
    if (flag == nullptr)
        return false;
    int none = 0;
    // Succeeds only from 0, so SIGINT followed by SIGTERM stays SIGINT. Stored before the flag is
    // set, so whoever sees the flag finds the cause.
    stop_cause.compare_exchange_strong(none, signal);
    flag->store(true);
    return true;
}

int stopped_by_signal() noexcept
{
    return stop_cause.load();
}

}  // namespace korvane
