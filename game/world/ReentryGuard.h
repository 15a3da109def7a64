// Sets a flag for the length of a call and clears it on every way out: the guard of the cafe
// items' state changes, where a call made while the same operation runs returns at once.
#pragma once

class ReentryGuard {
public:
    explicit ReentryGuard(bool& flag) : mFlag(flag) { mFlag = true; }
    ~ReentryGuard() { mFlag = false; }
    ReentryGuard(const ReentryGuard&) = delete;
    ReentryGuard& operator=(const ReentryGuard&) = delete;

private:
    bool& mFlag;
};
