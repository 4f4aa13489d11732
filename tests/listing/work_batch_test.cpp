#include "listing/work_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "keyed_file/file_layer.h"
#include "records/work_record.h"
#include "support/fakes.h"

namespace gm::test {
namespace {

std::string fixed_part(const std::string& time, const std::string& number) {
  return "860101" + time + number + "WED" + std::string(6, '\0') + "001";
}

// The held records go to the work file in key order (time, then number),
// whatever their arrival. The order shows in where a failed write stops:
// with the write of the k-th record failing, exactly the k before it are
// written.
TEST(WorkBatch, WritesADaysRecordsInKeyOrder) {
  // In arrival (number) order: untimed ones, times, and a damaged time
  // below the blanks.
  const std::vector<std::pair<std::string, std::string>> arrivals = {
      {"08:30", "000001"}, {"     ", "000002"}, {"\x01\x01:00", "000003"},
      {"07:00", "000004"}, {"     ", "000005"}, {"08:30", "000006"}};
  const std::vector<std::string> key_order = {"000003", "000002", "000005", "000004", "000001", "000006"};
  auto key_of = [&](const std::string& number) {
    for (const auto& [time, n] : arrivals)
      if (n == number) return fixed_part(time, n).substr(0, work_key_length);
    return std::string();
  };
  for (std::size_t k = 0; k < key_order.size(); ++k) {
    TempDir dir;
    PosixFileLayer files;
    KeyedFile work(files, Durability::scratch);
    ASSERT_TRUE(work.open_output("W.WRK", work_key_length).ok());
    // A record already under the k-th key makes its write fail.
    ASSERT_TRUE(work.write(key_of(key_order[k]) + "WED" + std::string(6, '\0') + "003OLD").ok());

    WorkBatch batch;
    for (const auto& [time, number] : arrivals) batch.add(0, fixed_part(time, number), "X");
    EXPECT_FALSE(batch.write_all(work).ok()) << k;
    EXPECT_TRUE(batch.empty());
    work.close();

    std::vector<std::string> expected;
    for (std::size_t i = 0; i <= k; ++i) expected.push_back(key_of(key_order[i]));
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> keys;
    ASSERT_TRUE(work.open_input("W.WRK", work_key_length).ok());
    ASSERT_TRUE(work.start_not_less(std::string(work_key_length, '\0')).ok());
    std::string record;
    while (work.read_next(record).ok()) keys.push_back(record.substr(0, work_key_length));
    work.close();
    EXPECT_EQ(keys, expected) << "the write of record " << k << " failed";
  }
}

}  // namespace
}  // namespace gm::test
