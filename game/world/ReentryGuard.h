// The guard of the cafe items' state changes: a flag set for the length of a call and cleared on
// every way out, so that a nested call of the same operation can see it and return at once.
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
