#pragma once
// Prints, after Google Benchmark's table, each measured case as a ratio to its baseline from the
// same run: "speed" ratios (baseline time / case time, higher is better) for throughput goals,
// "time" ratios (case time / baseline time, lower is better) for start-up goals.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace gcbench {

struct RatioLine {
    std::string caseName; // benchmark names ("BM_X/0"), matched by prefix
    std::string baselineName;
    std::string what;
    bool speed = true; // baseline / case when true, case / baseline otherwise
    double goal = 1.0; // none (0): the ratio is printed for scale
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<RatioLine> lines) : lines_(std::move(lines)) { }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "mean") {
                times_[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nratios measured in this run:\n");
        for (const auto& line : lines_) {
            const double value = Find(line.caseName);
            const double base = Find(line.baselineName);
            if (value <= 0 || base <= 0) {
                continue;
            }
            const double ratio = line.speed ? base / value : value / base;
            if (line.goal <= 0) {
                std::printf("  %-58s %6.2fx  (for scale)\n", line.what.c_str(), ratio);
                continue;
            }
            std::printf("  %-58s %6.2fx  (goal %s %.1fx)\n", line.what.c_str(), ratio, line.speed ? ">=" : "<=",
                line.goal);
        }
    }

private:
    double Find(const std::string& name) const
    {
        for (const auto& [key, time] : times_) {
            if (key.rfind(name, 0) == 0) {
                return time;
            }
        }
        return 0;
    }

    std::vector<RatioLine> lines_;
    std::map<std::string, double> times_;
};

} // namespace gcbench
