#pragma once
// A checked heap for tests: while a GuardedHeap is alive, every C++ object
// (operator new and delete of the shared C++ runtime, so of every module of
// the process) lives on pages of its own, and freeing an object takes its
// pages away. A later read or write of a freed object faults at once
// instead of reading stale memory; the fault's address is reported on stderr
// and the program ends with exit code 3. Objects made while the guard is on may be freed
// after it is off. Pages are never reused, so keep the guarded span short.
namespace testsupport {

class GuardedHeap {
public:
    GuardedHeap();
    ~GuardedHeap();
    GuardedHeap(const GuardedHeap&) = delete;
    GuardedHeap& operator=(const GuardedHeap&) = delete;

    // False when the runtime's allocator could not be replaced (the guard then
    // checks nothing).
    bool Active() const { return active_; }
    // Objects freed while guarded, and how many of them were guarded.
    static long FreedCount();

private:
    bool active_ = false;
};

} // namespace testsupport
