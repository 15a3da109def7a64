// Cases timed side by side: every round runs each case in turn, so that a change of machine load
// during the run hits all of them alike, and each case reports the median of its rounds. Used by
// the benchmark programs before Google Benchmark's own runs, to print ratios between cases.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace BenchRounds {

class Rounds {
public:
    void Add(std::string name, std::function<void()> work) {
        mCases.push_back({std::move(name), std::move(work), 1, {}});
    }

    // Repeats each case so that one sample takes about sampleSeconds, then runs the rounds.
    void Run(int rounds, double sampleSeconds = 0.004) {
        for (Case& c : mCases) {
            c.work();  // warm caches and first-use buffers
            const double once = Time(c.work, 1);
            c.repeats = std::max(1, static_cast<int>(sampleSeconds / std::max(once, 1e-9)));
        }
        for (int round = 0; round < rounds; ++round) {
            for (Case& c : mCases) {
                c.samples.push_back(Time(c.work, c.repeats) / c.repeats);
            }
        }
    }

    // Seconds per run of the named case: the median of its rounds.
    double Seconds(const std::string& name) const {
        for (const Case& c : mCases) {
            if (c.name == name) {
                std::vector<double> sorted = c.samples;
                std::sort(sorted.begin(), sorted.end());
                return sorted.empty() ? 0 : sorted[sorted.size() / 2];
            }
        }
        return 0;
    }

    double Ratio(const std::string& name, const std::string& base) const {
        const double b = Seconds(base);
        return b > 0 ? Seconds(name) / b : 0;
    }

    // One line per case: its time and its time over each given base ("-" when the base is
    // empty).
    void Print(const std::vector<std::pair<std::string, std::vector<std::string>>>& rows,
               const std::vector<std::string>& baseTitles) const {
        std::printf("%-34s %10s", "case (median of rounds)", "us");
        for (const std::string& title : baseTitles) {
            std::printf(" %12s", title.c_str());
        }
        std::printf("\n");
        for (const auto& [name, bases] : rows) {
            std::printf("%-34s %10.1f", name.c_str(), Seconds(name) * 1e6);
            for (const std::string& base : bases) {
                if (base.empty()) {
                    std::printf(" %12s", "-");
                } else {
                    std::printf(" %11.2fx", Ratio(name, base));
                }
            }
            std::printf("\n");
        }
    }

private:
    struct Case {
        std::string name;
        std::function<void()> work;
        int repeats;
        std::vector<double> samples;
    };

    static double Time(const std::function<void()>& work, int repeats) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < repeats; ++i) {
            work();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    std::vector<Case> mCases;
};

}  // namespace BenchRounds
