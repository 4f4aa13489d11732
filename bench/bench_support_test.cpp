// The benchmarks' reporter, fed runs by hand: each target is the median of
// the figures of its rounds, a target whose benchmark did not run says so
// and fails the run unless a filter chose what ran.
#include "bench_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace gm::bench {
namespace {

using Run = benchmark::BenchmarkReporter::Run;

// A run of two iterations taking `seconds` each; NaN for a failed run.
Run run_of(const std::string& function, const std::string& args, double seconds) {
  Run r;
  r.run_name.function_name = function;
  r.run_name.args = args;
  r.iterations = 2;
  r.real_accumulated_time = std::isnan(seconds) ? 0 : 2 * seconds;
  r.error_occurred = std::isnan(seconds);
  return r;
}

class Reporter : public ::testing::Test {
 protected:
  Reporter() {
    reporter.SetOutputStream(&console);
    reporter.SetErrorStream(&console);
  }
  ~Reporter() override { benchmark::SetBenchmarkFilter(""); }

  // Each round reports a's run, then b's, as a bench registered them.
  void rounds(const std::vector<double>& a, const std::vector<double>& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
      reporter.ReportRuns({run_of("BM_A", "", a[i])});
      reporter.ReportRuns({run_of("BM_B", "7", b[i])});
    }
  }
  // The lines printed after the console's report of the runs, without the
  // colour codes of that report.
  std::vector<std::string> target_lines() {
    std::vector<std::string> out;
    std::istringstream in(console.str());
    for (std::string line; std::getline(in, line);) {
      while (line.rfind("\x1b[", 0) == 0) line.erase(0, line.find('m') + 1);
      if (line.find(" = ") != std::string::npos || line.find("not run") != std::string::npos) out.push_back(line);
    }
    return out;
  }

  std::ostringstream console;
  TargetReporter reporter;
};

TEST_F(Reporter, ATargetIsTheMedianOfTheRatiosOfEachRoundWithTheSmallestBeside) {
  // The medians of the times are 4 and 1; the ratios of the rounds are 3, 5 and 2.
  rounds({3, 5, 4}, {1, 1, 2});
  EXPECT_EQ(reporter.times["BM_A"], (Series{3, 5, 4}));
  reporter.at_most("a / b", reporter.ratio("BM_A", "BM_B/7"), 3.5);
  reporter.at_least("b / a", reporter.ratio("BM_B/7", "BM_A"), 0.25);
  reporter.no_target("a / b again", reporter.ratio("BM_A", "BM_B/7"));
  EXPECT_EQ(target_lines(), (std::vector<std::string>{"a / b = 3.00 (at most 3.5): ok   [min 2.00 of 3 rounds]",
                                                      "b / a = 0.33 (at least 0.25): ok   [min 0.20 of 3 rounds]",
                                                      "(no target) a / b again = 3.00   [min 2.00 of 3 rounds]"}));
  EXPECT_EQ(reporter.exit_code(), 0);
}

TEST_F(Reporter, AnEvenNumberOfRoundsTakesTheMiddleTwo) {
  rounds({2, 4, 6, 8}, {1, 1, 1, 1});
  reporter.at_most("a / b", reporter.ratio("BM_A", "BM_B/7"), 5);
  EXPECT_EQ(target_lines(), (std::vector<std::string>{"a / b = 5.00 (at most 5): ok   [min 2.00 of 4 rounds]"}));
}

TEST_F(Reporter, AMissedTargetFailsTheRun) {
  rounds({3, 5, 4}, {1, 1, 2});
  reporter.at_least("b / a", reporter.ratio("BM_B/7", "BM_A"), 0.5);
  EXPECT_EQ(target_lines(), (std::vector<std::string>{"b / a = 0.33 (at least 0.5): MISSED   [min 0.20 of 3 rounds]"}));
  EXPECT_EQ(reporter.exit_code(), TargetReporter::missed);
}

TEST_F(Reporter, ARoundInWhichABenchmarkFailedIsLeftOut) {
  rounds({3, NAN, 4}, {1, 1, 2});
  reporter.at_most("a / b", reporter.ratio("BM_A", "BM_B/7"), 3);
  EXPECT_EQ(target_lines(), (std::vector<std::string>{"a / b = 2.50 (at most 3): ok   [min 2.00 of 2 rounds]"}));
}

TEST_F(Reporter, ATargetWhoseBenchmarkDidNotRunSaysSoAndFailsTheRun) {
  rounds({3, 5, 4}, {1, 1, 2});
  reporter.at_most("a / b", reporter.ratio("BM_Renamed", "BM_B/7"), 3.5);
  reporter.no_target("c / b", reporter.ratio("BM_C", "BM_B/7"));
  EXPECT_EQ(target_lines(), (std::vector<std::string>{"a / b (at most 3.5): not run", "(no target) c / b: not run"}));
  EXPECT_EQ(reporter.exit_code(), TargetReporter::not_run);
}

TEST_F(Reporter, WithAFilterATargetNotRunLetsTheRunPass) {
  benchmark::SetBenchmarkFilter("BM_B");
  reporter.ReportRuns({run_of("BM_B", "7", 1)});
  reporter.at_most("a / b", reporter.ratio("BM_A", "BM_B/7"), 3.5);
  EXPECT_EQ(target_lines(), (std::vector<std::string>{"a / b (at most 3.5): not run"}));
  EXPECT_EQ(reporter.exit_code(), 0);
}

TEST(PerRound, TakesEachRoundsFiguresInTheOrderGivenAndOnlyRoundsAllHave) {
  const Series disk{10, 20, NAN, 40}, tmpfs{4, 5, 6}, sync{1, 5, 1};
  EXPECT_EQ(per_round({disk, tmpfs, sync}, [](const Series& t) { return t[0] / (t[1] + t[2]); }), (Series{2, 2}));
  const Series not_run;
  EXPECT_TRUE(per_round({disk, not_run}, [](const Series& t) { return t[0]; }).empty());
}

}  // namespace
}  // namespace gm::bench
