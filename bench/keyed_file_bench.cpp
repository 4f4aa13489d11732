// The keyed file against SQLite on the same work: 100,000 records of 30 to
// 429 bytes with 6-byte keys. Each SQLite figure is measured in the same run
// and the ratio is printed beside ours. The peer the targets are set against
// is SQLite with locking_mode=EXCLUSIVE, as a single-user program would open
// it (the keyed file, too, locks once at open); SQLite's default mode, which
// takes and drops the file lock on every statement, is shown beside it.
// The peers run side by side, round after round ($GOMEMLET_BENCH_ROUNDS,
// default 5); KEYED_FILE_BENCH_SYNCED sets how many records the durable
// writes write (default 2000).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "keyed_file/keyed_file.h"

namespace {

// Keys run from 1 to this number, so they fit the six digits that data() formats. The sequential
// read benchmarks also check their record count against it.
constexpr int kRecords = 100000;

// Read anew on each call, so the keyed file and its SQLite peers write the same number of records.
// Text that atoi cannot parse counts as 0.
int synced_records() {
  const char* v = std::getenv("KEYED_FILE_BENCH_SYNCED");
  return v ? std::atoi(v) : 2000;
}

// The first six bytes of a record are its key; there is no separate key field to keep in step.
struct Data {
  std::vector<std::string> records;  // in random key order
  std::vector<std::string> keys;     // random order for lookups
  std::size_t bytes = 0;
};

// Built once, on the first call, from a fixed seed, so every peer and every round works on the
// same bytes. Callers hold references into it, which stay valid because the object is static and
// const.
const Data& data() {
  static const Data d = [] {
    Data d;
    std::mt19937 rng(42);
    std::vector<int> numbers(kRecords);
    // Each number from 1 to kRecords occurs exactly once, so no two records share a key, and the
    // shuffle changes only the order of writing.
    for (int i = 0; i < kRecords; ++i) numbers[i] = i + 1;
    std::shuffle(numbers.begin(), numbers.end(), rng);
    for (int n : numbers) {
      char key[16];
      std::snprintf(key, sizeof key, "%06d", n);
      std::string r = key;
      // The length includes the key: a remainder of 0 gives 30 bytes (6 of key, 24 of filler), and
      // 399 gives 429. The filler is printable ASCII, from space to tilde.
      std::size_t len = 30 + rng() % 400;
      while (r.size() < len) r += static_cast<char>(' ' + rng() % 95);
      d.bytes += r.size();
      d.records.push_back(r);
    }
    // Drawn with replacement, so some keys repeat and others never come up, but each one exists in
    // the file and a lookup that fails is an error.
    for (int i = 0; i < kRecords; ++i) d.keys.push_back(d.records[rng() % kRecords].substr(0, 6));
    return d;
  }();
  return d;
}

// The directory is made under the current one on first use. The files in it are shared between
// rounds, so it is removed only at the end of main.
std::string dir() {
  static const std::string d = [] {
    auto p = std::filesystem::current_path() / "keyed_file_bench.tmp";
    std::filesystem::create_directories(p);
    return p.string();
  }();
  return d;
}

// The seconds are the sum over all iterations of the run, so they must go with the items of all
// iterations too.
void note(benchmark::State& state, double seconds, std::size_t items) {
  state.counters["items_per_s"] = static_cast<double>(items) / seconds;
}

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Each benchmark times its own work (manual time): the time of one
// iteration, also added to the total of all.
void timed(benchmark::State& state, double t0, double& total) {
  // The clock is read before any bookkeeping, which keeps that out of the figure. SetIterationTime
  // takes effect because register_round registers with UseManualTime.
  const double t = now() - t0;
  state.SetIterationTime(t);
  total += t;
}

// ---- the keyed file ----

void KF_Write(benchmark::State& state, gm::Durability d, int n, const std::string& name) {
  // Fetched before the loop, so that building the data is never timed. The first n records are
  // written, so n may be at most kRecords.
  const Data& dd = data();
  gm::PosixFileLayer files;
  double total = 0;
  std::size_t items = 0;
  for (auto _ : state) {
    std::string path = dir() + "/" + name + ".kf";
    // Each iteration starts without the file of the one before, and the removal stays outside the
    // timed span.
    std::filesystem::remove(path);
    gm::KeyedFile f(files, d);
    double t0 = now();
    if (!f.open_output(path, 6).ok()) state.SkipWithError("open_output");
    for (int i = 0; i < n; ++i)
      if (!f.write(dd.records[static_cast<std::size_t>(i)]).ok()) state.SkipWithError("write");
    // Closing is inside the timed span, as it is in SQ_Write, so the cost of finishing a file
    // counts on both sides.
    f.close();
    timed(state, t0, total);
    items += static_cast<std::size_t>(n);
  }
  note(state, total, items);
}


// The files read by the read benchmarks: all records written in
// random key order, or in key order (as numbers handed out in turn, or a
// compacted file, lie).
std::string make_file(bool in_key_order) {
  std::string path = dir() + (in_key_order ? "/sorted.kf" : "/full.kf");
  // Only the first caller builds the file; later benchmarks and rounds reuse it. Callers ask for
  // it before their timed loops.
  if (!std::filesystem::exists(path)) {
    std::vector<std::string> recs = data().records;
    // Zero-padded, unique keys lead the records, so sorting whole records as text gives key order:
    // "000099..." comes before "000100...".
    if (in_key_order) std::sort(recs.begin(), recs.end());
    gm::PosixFileLayer files;
    gm::KeyedFile f(files, gm::Durability::scratch);
    f.open_output(path, 6);
    for (const auto& r : recs) f.write(r);
    f.close();
  }
  return path;
}
std::string full_file() { return make_file(false); }

void KF_ReadNextAll(benchmark::State& state, bool sorted) {
  gm::PosixFileLayer files;
  gm::KeyedFile f(files, gm::Durability::scratch);
  f.open_input(make_file(sorted), 6);
  std::string r;
  double total = 0;
  std::size_t items = 0;
  for (auto _ : state) {
    double t0 = now();
    // Every iteration has to go back to the first record, since the loop below runs until a read
    // does not succeed.
    f.start_not_less("");
    std::size_t n = 0;
    while (f.read_next(r).ok()) ++n;
    timed(state, t0, total);
    items += n;
    // That loop ends alike at the end of the file and on a failed read; only the count tells a
    // complete pass from one cut short.
    if (n != kRecords) state.SkipWithError("count");
  }
  note(state, total, items);
}

void KF_ReadRandom(benchmark::State& state) {
  gm::PosixFileLayer files;
  gm::KeyedFile f(files, gm::Durability::scratch);
  f.open_input(full_file(), 6);
  std::string r;
  double total = 0;
  std::size_t items = 0;
  for (auto _ : state) {
    double t0 = now();
    // One iteration is the whole list of 100,000 lookups, not a single read, and SQ_ReadRandom
    // counts the same way.
    for (const auto& k : data().keys)
      if (!f.read(k, r).ok()) state.SkipWithError("read");
    timed(state, t0, total);
    items += data().keys.size();
  }
  note(state, total, items);
}

// Opening is measured in keyed_file_open_bench.cpp.

// ---- SQLite ----

enum class Locking { per_statement, exclusive };

sqlite3* open_db(const std::string& path, bool synced, Locking locking) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  // Set before the journal mode: when exclusive locking is already in force as WAL is first
  // entered, SQLite keeps the WAL index in its own memory instead of a shared -shm file.
  if (locking == Locking::exclusive)
    sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE;", nullptr, nullptr, nullptr);
  if (synced) {
    // With synchronous=FULL the log is synced at every commit, which makes each insert of SQ_Write
    // durable on its own.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr,
                 nullptr);
  } else {
    sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;", nullptr, nullptr,
                 nullptr);
  }
  return db;
}

void create_table(sqlite3* db) {
  // WITHOUT ROWID stores the value in the primary key's own tree, so a lookup searches one tree
  // instead of an index and then a table. The value is the whole record, key included, as in the
  // keyed file.
  sqlite3_exec(db, "CREATE TABLE r (k BLOB PRIMARY KEY, v BLOB) WITHOUT ROWID;", nullptr, nullptr,
               nullptr);
}

void SQ_Write(benchmark::State& state, bool synced, int n, Locking locking,
              const std::string& name) {
  const Data& dd = data();
  double total = 0;
  std::size_t items = 0;
  for (auto _ : state) {
    std::string path = dir() + "/" + name + ".db";
    // The side files go too, so that no log or journal of an earlier database is found beside the
    // new one.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
      std::filesystem::remove(path + suffix);
    double t0 = now();
    sqlite3* db = open_db(path, synced, locking);
    create_table(db);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO r VALUES (?, ?)", -1, &ins, nullptr);
    // There is no BEGIN around the loop, so each insert is a transaction of its own, matching one
    // write of the keyed file.
    for (int i = 0; i < n; ++i) {
      const std::string& r = dd.records[static_cast<std::size_t>(i)];
      // SQLITE_STATIC makes SQLite use the bytes in place; they belong to data() and so outlive
      // the statement.
      sqlite3_bind_blob(ins, 1, r.data(), 6, SQLITE_STATIC);
      sqlite3_bind_blob(ins, 2, r.data(), static_cast<int>(r.size()), SQLITE_STATIC);
      if (sqlite3_step(ins) != SQLITE_DONE) state.SkipWithError("insert");
      sqlite3_reset(ins);
    }
    // The statement must be finalized first, as sqlite3_close refuses to close a connection that
    // still has one.
    sqlite3_finalize(ins);
    sqlite3_close(db);
    timed(state, t0, total);
    items += static_cast<std::size_t>(n);
  }
  note(state, total, items);
}


// The SQLite counterpart of make_file. Locking mode is a property of the connection, not of the
// file, so the readers of both modes can share this database.
std::string full_db() {
  std::string path = dir() + "/full.db";
  if (!std::filesystem::exists(path)) {
    sqlite3* db = open_db(path, false, Locking::per_statement);
    create_table(db);
    // One transaction around all inserts keeps this untimed preparation short, unlike the inserts
    // measured in SQ_Write.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO r VALUES (?, ?)", -1, &ins, nullptr);
    for (const auto& r : data().records) {
      sqlite3_bind_blob(ins, 1, r.data(), 6, SQLITE_STATIC);
      sqlite3_bind_blob(ins, 2, r.data(), static_cast<int>(r.size()), SQLITE_STATIC);
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  return path;
}

void SQ_ReadNextAll(benchmark::State& state, Locking locking) {
  sqlite3* db = open_db(full_db(), false, locking);
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(db, "SELECT v FROM r WHERE k >= ? ORDER BY k", -1, &q, nullptr);
  std::string r;
  double total = 0;
  std::size_t items = 0;
  for (auto _ : state) {
    double t0 = now();
    sqlite3_bind_blob(q, 1, "", 0, SQLITE_STATIC);
    std::size_t n = 0;
    while (sqlite3_step(q) == SQLITE_ROW) {
      // The copy is part of the work compared, since the keyed file also delivers each record into
      // a string. It must be made now: SQLite's pointer is good only until the next step or reset.
      r.assign(static_cast<const char*>(sqlite3_column_blob(q, 0)),
               static_cast<std::size_t>(sqlite3_column_bytes(q, 0)));
      ++n;
    }
    sqlite3_reset(q);
    timed(state, t0, total);
    items += n;
    if (n != kRecords) state.SkipWithError("count");
  }
  sqlite3_finalize(q);
  sqlite3_close(db);
  note(state, total, items);
}

void SQ_ReadRandom(benchmark::State& state, Locking locking) {
  sqlite3* db = open_db(full_db(), false, locking);
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(db, "SELECT v FROM r WHERE k = ?", -1, &q, nullptr);
  std::string r;
  double total = 0;
  std::size_t items = 0;
  for (auto _ : state) {
    double t0 = now();
    for (const auto& k : data().keys) {
      sqlite3_bind_blob(q, 1, k.data(), 6, SQLITE_STATIC);
      if (sqlite3_step(q) != SQLITE_ROW) state.SkipWithError("read");
      r.assign(static_cast<const char*>(sqlite3_column_blob(q, 0)),
               static_cast<std::size_t>(sqlite3_column_bytes(q, 0)));
      // The reset ends the statement's read transaction. With default locking the file lock is
      // dropped here and taken again for the next key; with exclusive locking it is kept.
      sqlite3_reset(q);
    }
    timed(state, t0, total);
    items += data().keys.size();
  }
  sqlite3_finalize(q);
  sqlite3_close(db);
  note(state, total, items);
}

// Each round runs every peer on each kind of work, one after the other, so
// that a ratio compares figures taken close together on a busy machine.
void register_round() {
  // Returns the registered benchmark so that a caller can still fix its iterations. TargetReporter
  // files times under these names, so they must match the strings that main passes to ratio.
  auto add = [](const std::string& name, auto fn) {
    return benchmark::RegisterBenchmark(name.c_str(), fn)->Unit(benchmark::kMillisecond)->UseManualTime();
  };
  const Locking ex = Locking::exclusive, per = Locking::per_statement;
  add("kf_write_synced", [](benchmark::State& s) {
    KF_Write(s, gm::Durability::synced, synced_records(), "kf_write_synced");
  })->Iterations(1);
  add("sq_write_synced_excl", [=](benchmark::State& s) {
    SQ_Write(s, true, synced_records(), ex, "sq_write_synced_excl");
  })->Iterations(1);
  add("sq_write_synced", [=](benchmark::State& s) {
    SQ_Write(s, true, synced_records(), per, "sq_write_synced");
  })->Iterations(1);
  // Three iterations against one for the SQLite peers still compare fairly, because the reporter
  // divides the time by the iterations.
  add("kf_write_scratch", [](benchmark::State& s) {
    KF_Write(s, gm::Durability::scratch, kRecords, "kf_write_scratch");
  })->Iterations(3);
  add("sq_write_scratch_excl", [=](benchmark::State& s) {
    SQ_Write(s, false, kRecords, ex, "sq_write_scratch_excl");
  })->Iterations(1);
  add("sq_write_scratch", [=](benchmark::State& s) {
    SQ_Write(s, false, kRecords, per, "sq_write_scratch");
  })->Iterations(1);
  // The reads set no iteration count, so the library chooses how often to repeat them.
  add("kf_read_next", [](benchmark::State& s) { KF_ReadNextAll(s, false); });
  add("kf_read_next_sorted", [](benchmark::State& s) { KF_ReadNextAll(s, true); });
  add("sq_read_next_excl", [=](benchmark::State& s) { SQ_ReadNextAll(s, ex); });
  add("sq_read_next", [=](benchmark::State& s) { SQ_ReadNextAll(s, per); });
  add("kf_read_random", [](benchmark::State& s) { KF_ReadRandom(s); });
  add("sq_read_random_excl", [=](benchmark::State& s) { SQ_ReadRandom(s, ex); });
  add("sq_read_random", [=](benchmark::State& s) { SQ_ReadRandom(s, per); });
}

}  // namespace

int main(int argc, char** argv) {
  // Registration has to come before run_benchmarks, which runs only what is registered by then.
  gm::bench::register_rounds(5, register_round);
  gm::bench::TargetReporter reporter;
  gm::bench::run_benchmarks(argc, argv, reporter);
  // Per round, SQLite's time over ours for the same items; the target is
  // held against SQLite with exclusive locking, its default locking shown
  // after it.
  auto ratio = [&](const std::string& what, const std::string& ours, const std::string& theirs, double at_least) {
    // Both sides handle the same items, so the time ratio is also the throughput ratio, and above
    // 1 the keyed file is faster: 240 ms for SQLite over 80 ms for ours gives 3.00, which just
    // meets a target of 3.
    reporter.at_least(what, reporter.ratio(theirs + "_excl", ours), at_least);
    reporter.no_target(what + ", against SQLite's default locking", reporter.ratio(theirs, ours));
  };
  std::printf("\nKeyed file vs SQLite (locking_mode=EXCLUSIVE), throughput ratio, median of rounds:\n");
  ratio("write, durable per write", "kf_write_synced", "sq_write_synced", 1.2);
  ratio("write, no sync", "kf_write_scratch", "sq_write_scratch", 20);
  ratio("read all in key order", "kf_read_next", "sq_read_next", 3);
  // SQLite has no run of its own for a file written in key order; both keyed files are held
  // against the same sq_read_next figures.
  ratio("read all in key order, file written in key order", "kf_read_next_sorted", "sq_read_next", 3);
  ratio("read by random key", "kf_read_random", "sq_read_random", 20);
  std::filesystem::remove_all(dir());
  return reporter.exit_code();
}
