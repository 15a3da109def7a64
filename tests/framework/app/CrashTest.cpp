#include "framework/app/CrashCatcher.h"
#include "framework/app/TestApp.h"
#include "platform/Thread.h"
#include "tests/support/TempFolder.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

// Functions with external names, so that the report can name them.
namespace CrashSubjects {

// Not instrumented: the sanitizer would stop the store itself before the processor faults.
__attribute__((noinline, no_sanitize("undefined"))) void WriteThroughNull() {
    volatile int* target = nullptr;
    asm volatile("" : "+r"(target));
    *target = 1;
}

__attribute__((noinline)) int DivideByZero(int dividend) {
#if defined(__x86_64__)
    int divisor = 0;
    int quotient = 0;
    // Done in assembly: a C++ division by zero is stopped by the sanitizer before the processor
    // traps.
    asm volatile("cltd\n\tidivl %2" : "=a"(quotient) : "a"(dividend), "r"(divisor) : "rdx");
    return quotient;
#else
    raise(SIGFPE);
    return dividend;
#endif
}

volatile int gRecursionLimit = -1;

// Recurses until the stack runs out (the limit is never reached).
__attribute__((noinline)) int RecurseForever(int depth) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (depth == gRecursionLimit) {
        return frame[0];
    }
    return RecurseForever(depth + 1) + frame[0];
}

}  // namespace CrashSubjects

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer reports every allocation to hooks the program installs.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*,
                                                                            std::size_t),
                                                         void (*freeHook)(const volatile void*));
#endif

namespace Zest {
namespace {

// Counts the allocations this thread makes while it lives (only where the sanitizer reports them).
class AllocationCounter {
public:
    static bool Available() {
#if defined(__SANITIZE_ADDRESS__)
        return true;
#else
        return false;
#endif
    }
    AllocationCounter() {
#if defined(__SANITIZE_ADDRESS__)
        static const bool installed =
            __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
        (void)installed;
#endif
        tCount = 0;
        tCounting = true;
    }
    ~AllocationCounter() {
        tCounting = false;
    }
    int Count() const {
        return tCount;
    }

private:
    static void OnMalloc(const volatile void*, std::size_t) {
        if (tCounting) {
            ++tCount;
        }
    }
    static void OnFree(const volatile void*) {}
    static thread_local bool tCounting;
    static thread_local int tCount;
};
thread_local bool AllocationCounter::tCounting = false;
thread_local int AllocationCounter::tCount = 0;

// Compares text with a pattern in which '#' stands for one upper-case hexadecimal digit; a '#' at
// the end of the pattern stands for one or more.
bool MatchesAt(const std::string& text, size_t at, const std::string& pattern) {
    size_t t = at;
    for (size_t p = 0; p < pattern.size(); ++p, ++t) {
        const bool hex = t < text.size() && std::isxdigit(static_cast<unsigned char>(text[t])) &&
                         !std::islower(static_cast<unsigned char>(text[t]));
        if (pattern[p] == '#') {
            if (!hex) {
                return false;
            }
            if (p + 1 == pattern.size()) {
                while (t + 1 < text.size() &&
                       std::isxdigit(static_cast<unsigned char>(text[t + 1]))) {
                    ++t;
                }
            }
        } else if (t >= text.size() || text[t] != pattern[p]) {
            return false;
        }
    }
    return true;
}

bool Matches(const std::string& text, const std::string& pattern) {
    return MatchesAt(text, 0, pattern);
}

bool Contains(const std::string& text, const std::string& pattern) {
    for (size_t at = 0; at < text.size(); ++at) {
        if (MatchesAt(text, at, pattern)) {
            return true;
        }
    }
    return false;
}

class FakeHost : public CrashReportHost {
public:
    explicit FakeHost(bool faultWhileDescribing = false) : mFault(faultWhileDescribing) {}
    void PrepareForCrash() override {}
    std::size_t WriteCrashDescription(char* buffer, std::size_t size) override {
        if (mFault) {
            CrashSubjects::WriteThroughNull();
        }
        return static_cast<std::size_t>(
            std::snprintf(buffer, size, "Product: Test Cafe\r\nVersion: 1.2.3.4\r\n"));
    }
    void CopyToClipboard(const std::string&) override {}

private:
    bool mFault;
};

class CrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The child forks from here and writes where the parent looks.
        GTEST_FLAG_SET(death_test_style, "fast");
        SetCrashReportFolder(mFolder.Path() + "/reports");
    }

    std::string Report() const { return mFolder.Read("reports/crash.txt"); }

    std::string FirstLine() const {
        const std::string report = Report();
        return report.substr(0, report.find("\r\n"));
    }

    TestSupport::TempFolder mFolder;
};

TEST_F(CrashTest, SegmentationFaultWritesTheReport) {
    EXPECT_DEATH(
        {
            static FakeHost host;
            SetCrashReportHost(&host);
            CrashSubjects::WriteThroughNull();
        },
        "");
    const std::string report = Report();
    EXPECT_TRUE(Matches(FirstLine(),
                        "Exception: Access Violation (signal SIGSEGV) at address "
                        "################ in thread #"))
        << FirstLine();
    EXPECT_TRUE(Contains(report,
                         "\r\nModule: framework_tests\r\nLogical Address: "
                         "####:################\r\n"))
        << report;
    // The stack names the faulting function, demangled.
    EXPECT_NE(report.find("CrashSubjects::WriteThroughNull()+"), std::string::npos) << report;
    EXPECT_NE(report.find("RIP:"), std::string::npos);
    EXPECT_NE(report.find("Linux Ver: "), std::string::npos);
    EXPECT_NE(report.find("\r\n\r\nProduct: Test Cafe\r\nVersion: 1.2.3.4\r\n"), std::string::npos);
    EXPECT_NE(report.find("not put on the clipboard"), std::string::npos);
}

TEST_F(CrashTest, DivisionByZeroIsNamed) {
    EXPECT_DEATH(CrashSubjects::DivideByZero(7), "");
    EXPECT_TRUE(Matches(FirstLine(),
                        "Exception: Integer Divide by Zero (signal SIGFPE) at address "
                        "################ in thread #"))
        << FirstLine();
}

TEST_F(CrashTest, UncaughtExceptionOnAnotherThread) {
    EXPECT_DEATH(
        {
            std::thread worker([] { throw std::runtime_error("boom"); });
            worker.join();
        },
        "");
    EXPECT_TRUE(Matches(FirstLine(),
                        "Unknown exception: (C++ exception std::runtime_error: boom) at "
                        "address ################ in thread #"))
        << FirstLine();
}

TEST_F(CrashTest, StackOverflowOnAWorkerThread) {
    // Worker threads carry their own signal stack, so the overflow can still be reported.
    EXPECT_DEATH(
        {
            Plat::Thread worker;
            worker.Start([] { CrashSubjects::RecurseForever(0); });
            worker.Join();
        },
        "");
    EXPECT_TRUE(Matches(FirstLine(),
                        "Exception: Stack Overflow (signal SIGSEGV) at address "
                        "################ in thread #"))
        << FirstLine();
}

TEST_F(CrashTest, SecondCrashReplacesTheReport) {
    EXPECT_DEATH(CrashSubjects::WriteThroughNull(), "");
    EXPECT_DEATH(CrashSubjects::DivideByZero(1), "");
    const std::string report = Report();
    EXPECT_EQ(report.find("Access Violation"), std::string::npos);
    EXPECT_EQ(report.rfind("Exception: Integer Divide by Zero", 0), 0u);
}

TEST_F(CrashTest, FaultWhileReportingEndsTheProcess) {
    // The host faults while the report is being built: the process must end, not hang.
    EXPECT_DEATH(
        {
            static FakeHost host(true);
            SetCrashReportHost(&host);
            CrashSubjects::DivideByZero(3);
        },
        "");
    EXPECT_FALSE(std::filesystem::exists(mFolder.Path() + "/reports/crash.txt"));
}

TEST(CrashReport, TheReportIsBuiltWithoutAllocating) {
    if (!AllocationCounter::Available()) {
        GTEST_SKIP() << "allocations are counted only under the address sanitizer";
    }
    testing::TestApp app;
    app.mProductName = "Pralin";
    app.mProductVersion = "1.2";
    // A fault in the allocator must not keep the report from being written: neither the stack's
    // names nor the application's lines may need it.
    Plat::CrashInfo info;
    info.signal = SIGSEGV;
    info.frameCount = backtrace(info.frames, Plat::kMaxCrashFrames);
    static char report[16 * 1024];
    std::size_t length = 0;
    int allocations = 0;
    {
        AllocationCounter counter;
        length = BuildCrashReport(info, report, sizeof report);
        allocations = counter.Count();
    }
    EXPECT_EQ(allocations, 0);
    {
        // The counter sees allocations: the description as a string needs one.
        AllocationCounter counter;
        EXPECT_FALSE(app.DescribeForCrashReport().empty());
        EXPECT_GT(counter.Count(), 0);
    }
    const std::string text(report, length);
    // The stack still carries demangled names (of the test framework's exported functions).
    EXPECT_NE(text.find(" testing::Test::Run()+"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n\r\nProduct: Pralin\r\nVersion: 1.2\r\n"), std::string::npos);
}

TEST(CrashReport, NamesFollowSignalsAndCodes) {
    struct Case {
        int signal;
        int code;
        const char* name;
    };
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, "Access Violation"},
        {SIGFPE, FPE_INTDIV, "Integer Divide by Zero"},
        {SIGFPE, FPE_FLTDIV, "Divide by Zero"},
        {SIGILL, ILL_ILLOPC, "Illegal Instruction"},
        {SIGBUS, BUS_ADRALN, "Data Type Misalignment"},
        {SIGABRT, 0, nullptr},
    };
    for (const Case& c : cases) {
        Plat::CrashInfo info;
        info.signal = c.signal;
        info.signalCode = c.code;
        const char* name = CrashName(info);
        EXPECT_STREQ(name, c.name) << c.signal;
    }
    Plat::CrashInfo overflow;
    overflow.signal = SIGSEGV;
    overflow.registers.valid = true;
    overflow.registers.rsp = 0x7fff0000;
    overflow.faultAddress = 0x7fff0000 - 8;
    EXPECT_STREQ(CrashName(overflow), "Stack Overflow");

    char report[4096];
    Plat::CrashInfo aborted;
    aborted.signal = SIGABRT;
    BuildCrashReport(aborted, report, sizeof report);
    EXPECT_EQ(std::string(report).rfind("Unknown exception: (signal SIGABRT) at address", 0), 0u);
    // An address outside every module.
    EXPECT_NE(std::string(report).find("Module: \r\nLogical Address: 0000:0000000000000000\r\n"),
              std::string::npos);
}

}  // namespace
}  // namespace Zest
