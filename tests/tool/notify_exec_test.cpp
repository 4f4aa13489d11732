// notify's command line, and --exec: the placeholders, the program run
// directly (never through a shell), at most four at once, and what is
// reported of a program that fails or runs on.
#include <gtest/gtest.h>

#include <poll.h>

#include <sstream>

#include "notify_fixture.h"
#include "tool/notify_options.h"
#include "tool/notify_text.h"

namespace gm::tool::testing {
namespace {

using test::local;

// Lets the tests write the arguments as a braced list. They leave out the word "notify" itself,
// which only a whole command line has.
std::optional<NotifyOptions> parse(std::vector<std::string> args) { return parse_notify_options(args); }

// After --exec, every argument up to the first "--" belongs to the program, even one that looks
// like an option of notify. So in the last case --catch-up goes to prog and the flag stays off,
// while --before, after the "--", is read as an option again. Its 1440 is the largest value taken.
TEST(NotifyOptionsLine, TakesEveryOptionAndTheFirstDoubleDashEndsTheProgramsArguments) {
  const auto o = parse({"--before", "15", "--day-start", "07:30", "--catch-up", "--wait-for-file", "--exec",
                        "notify-send", "--urgency=low", "{time} {text}", "--", "F.DAT"});
  ASSERT_TRUE(o);
  EXPECT_EQ(o->before_minutes, 15);
  EXPECT_EQ(o->day_start_minutes, 7 * 60 + 30);
  EXPECT_TRUE(o->catch_up);
  EXPECT_TRUE(o->wait_for_file);
  EXPECT_EQ(o->exec, (std::vector<std::string>{"notify-send", "--urgency=low", "{time} {text}"}));
  EXPECT_EQ(o->file, "F.DAT");
  const auto defaults = parse({});
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->before_minutes, 0);
  EXPECT_EQ(defaults->day_start_minutes, 8 * 60);
  EXPECT_FALSE(defaults->catch_up || defaults->wait_for_file);
  EXPECT_TRUE(defaults->exec.empty() && defaults->file.empty());
  const auto inside = parse({"--exec", "prog", "--catch-up", "--", "--before", "1440"});
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside->exec, (std::vector<std::string>{"prog", "--catch-up"}));
  EXPECT_FALSE(inside->catch_up);
  EXPECT_EQ(inside->before_minutes, 1440);
}

TEST(NotifyOptionsLine, BadArgumentsGiveTheUsageAndExitTwo) {
  // The bounds from outside: 1441 is one over the largest --before, a sign is refused even when it
  // is a plus, and a day start needs two-digit hours, below 24:00, with minutes below 60. --exec
  // needs both a program and the closing "--". At most one file may be named.
  const std::vector<std::vector<std::string>> bad = {
      {"--before"},          {"--before", "-5"},        {"--before", "1441"},     {"--before", "x"},
      {"--before", "+5"},    {"--day-start", "24:00"},  {"--day-start", "8:00"},  {"--day-start", "08:60"},
      {"--exec"},            {"--exec", "prog"},        {"--exec", "--"},         {"A.DAT", "B.DAT"},
      {"--bogus"},           {"-"}};
  for (const auto& args : bad) {
    std::vector<std::string> line{"notify"};
    line.insert(line.end(), args.begin(), args.end());
    test::TempDir dir;
    PosixFileLayer files;
    const Result r = run(files, line);
    EXPECT_EQ(r.code, 2) << ::testing::PrintToString(args);
    EXPECT_NE(r.err.find("usage: gomemlet-tool"), std::string::npos) << ::testing::PrintToString(args);
  }
}

// The second message names GONE.DAT, which was not on the command line, so the name can only have
// come from GOMEMLET.CTL. A missing directory fails differently from a missing file, because the
// directory is what has to be watched.
TEST(NotifyOptionsLine, AFileThatCannotBeReadExitsTwoAndFileDefaultsToTheRememberedOne) {
  test::TempDir dir;
  PosixFileLayer files;
  Result r = run(files, {"notify"});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err, "gomemlet-tool: no FILE given, and no GOMEMLET.CTL here naming the memlet file\n");
  test::TempDir::write_file("GOMEMLET.CTL", "GONE.DAT\n");
  r = run(files, {"notify"});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err, "gomemlet-tool: GONE.DAT: no such file\n");
  r = run(files, {"notify", "nodir/M.DAT"});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err, "gomemlet-tool: nodir/M.DAT: its directory cannot be watched: nodir: No such file or directory\n");
}

// The first four values stand in the order date, time, number, text, the same order in which
// exec_arguments appends them.
Announcement dentist() { return {"2027-01-15", "09:30", "000012", "DENTIST", false}; }

// One known placeholder in any argument after the program's name is enough to keep the four values
// from being appended. Names are matched exactly, so {Text} and {unknown} stay as they are and do
// not count. The first argument is never filled in: {text} there stays, and the values are
// appended.
TEST(NotifyExec, FillsThePlaceholdersOfEachArgumentOrAppendsTheFourValues) {
  struct Case {
    std::vector<std::string> exec, expected;
  };
  const std::vector<Case> cases = {
      {{"notify-send", "GO-MEMLET", "{time} {text}"}, {"notify-send", "GO-MEMLET", "09:30 DENTIST"}},
      {{"logger"}, {"logger", "2027-01-15", "09:30", "000012", "DENTIST"}},
      {{"logger", "-t", "memo"}, {"logger", "-t", "memo", "2027-01-15", "09:30", "000012", "DENTIST"}},
      {{"prog", "{number}:{number}", "plain", "{date}{time}"}, {"prog", "000012:000012", "plain", "2027-01-1509:30"}},
      {{"prog", "{unknown}", "{Text}"}, {"prog", "{unknown}", "{Text}", "2027-01-15", "09:30", "000012", "DENTIST"}},
      {{"{text}", "x"}, {"{text}", "x", "2027-01-15", "09:30", "000012", "DENTIST"}},
  };
  for (const Case& c : cases) EXPECT_EQ(exec_arguments(c.exec, dentist()), c.expected);
  // A memlet's text is put in as it is, never read again for placeholders.
  Announcement tricky = dentist();
  // Holds a placeholder and shell syntax at once: a second round of filling in would turn {date}
  // into the date.
  tricky.text = "{date} $(rm -rf ~); `x`";
  EXPECT_EQ(exec_arguments({"p", "{text}"}, tricky), (std::vector<std::string>{"p", "{date} $(rm -rf ~); `x`"}));
}

// The fixture's runner records each call with its moment and arguments. The untimed memlet is run
// at the default day start of 08:00, and {time} gives --:-- for it.
TEST(NotifyExec, RunsTheProgramForEachAnnouncementAtItsMoment) {
  NotifyRun n(local(2027, 1, 15, 7, 0));
  n.write({memlet("000012", "09:30", "", "^^^^^^", "DENTIST"), memlet("000013", "", "", "^^^^^^", "All day")});
  n.stop_at(local(2027, 1, 15, 10, 0));
  NotifyOptions o;
  o.exec = {"notify-send", "GO-MEMLET", "{time} {text}"};
  EXPECT_EQ(n.run(o), 0);
  ASSERT_EQ(n.runner.runs.size(), 2u);
  EXPECT_EQ(n.runner.runs[0].at, "2027-01-15 08:00:00");
  EXPECT_EQ(n.runner.runs[0].argv, (std::vector<std::string>{"notify-send", "GO-MEMLET", "--:-- All day"}));
  EXPECT_EQ(n.runner.runs[1].at, "2027-01-15 09:30:00");
  EXPECT_EQ(n.runner.runs[1].argv, (std::vector<std::string>{"notify-send", "GO-MEMLET", "09:30 DENTIST"}));
  EXPECT_EQ(n.lines().size(), 2u);  // the lines are written all the same
}

// Waits (really) until every program the runner started has ended.
void wait_for_all(ProgramRunner& runner, chr::sys_seconds now, std::ostream& err) {
  // At most 500 rounds of 20 ms, so a program that hangs fails the test after about 10 s. The poll
  // returns early when a descriptor has something to tell, and the next check deals with it. `now`
  // stays fixed, so the real waiting never makes a program overdue.
  for (int i = 0; i < 500; ++i) {
    runner.check(now, err);
    std::vector<int> fds = runner.fds();
    if (fds.empty()) return;
    std::vector<pollfd> polled;
    for (const int fd : fds) polled.push_back({fd, POLLIN, 0});
    ::poll(polled.data(), polled.size(), 20);
  }
  FAIL() << "programs still running";
}

// A shell would split the text at the semicolon and create "a" and "pwned". Run directly, touch
// gets it as one argument and makes a single file of that whole name.
TEST(NotifyRunner, RunsTheProgramWithoutAShellSoNoTextBecomesACommand) {
  test::TempDir dir;
  const std::unique_ptr<ProgramRunner> runner = system_runner();
  std::ostringstream err;
  const chr::sys_seconds now{};
  runner->run(exec_arguments({"touch", "{text}"}, {"d", "t", "n", "a; touch pwned", false}), "touch", now);
  wait_for_all(*runner, now, err);
  EXPECT_TRUE(test::TempDir::exists("a; touch pwned"));
  EXPECT_FALSE(test::TempDir::exists("pwned"));
  EXPECT_EQ(err.str(), "");
}

// The runner shows one descriptor for each running program, so six starts give four. The other two
// wait their turn, and the list is empty only after they too have ended.
TEST(NotifyRunner, RunsAtMostFourAtOnceAndTheRestOnceOneEnds) {
  test::TempDir dir;
  const std::unique_ptr<ProgramRunner> runner = system_runner();
  std::ostringstream err;
  const chr::sys_seconds now{};
  for (int i = 0; i < 6; ++i) runner->run({"sleep", "0.2"}, "sleep", now);
  runner->check(now, err);
  EXPECT_EQ(runner->fds().size(), 4u);
  wait_for_all(*runner, now, err);
  EXPECT_TRUE(runner->fds().empty());
  EXPECT_EQ(err.str(), "");
}

// Time is what the test passes in: the checks jump over a minute while the sleep really runs for
// 0.3 s. The report is due at 1000 + 60 = 1060 s, so 59 s brings nothing, 60 s the message and 61
// s no second one. After that no report is pending.
TEST(NotifyRunner, ReportsAFailureOrAProgramStillRunningAfterAMinuteOnce) {
  test::TempDir dir;
  const std::unique_ptr<ProgramRunner> runner = system_runner();
  std::ostringstream err;
  const chr::sys_seconds start{chr::seconds{1000}};
  runner->run({"false"}, "false for 000001", start);
  runner->run({"/nonexistent/program"}, "/nonexistent/program for 000002", start);
  runner->run({"sleep", "0.3"}, "sleep for 000003", start);
  runner->check(start, err);
  ASSERT_TRUE(runner->next_report());
  EXPECT_EQ(*runner->next_report(), start + chr::seconds{60});
  runner->check(start + chr::seconds{59}, err);
  EXPECT_EQ(err.str().find("still running"), std::string::npos);
  runner->check(start + chr::seconds{60}, err);
  runner->check(start + chr::seconds{61}, err);
  EXPECT_FALSE(runner->next_report());
  wait_for_all(*runner, start + chr::seconds{62}, err);
  const std::string text = err.str();
  EXPECT_NE(text.find("gomemlet-tool: /nonexistent/program for 000002: cannot be run: No such file or directory\n"),
            std::string::npos) << text;
  EXPECT_NE(text.find("gomemlet-tool: false for 000001: failed with exit status 1\n"), std::string::npos) << text;
  const std::string overdue = "gomemlet-tool: sleep for 000003: still running after 60 s\n";
  ASSERT_NE(text.find(overdue), std::string::npos) << text;
  EXPECT_EQ(text.find(overdue, text.find(overdue) + 1), std::string::npos) << "reported twice";
}

}  // namespace
}  // namespace gm::tool::testing
