// The History page's model: newest first, narrowed by name or printer, the columns' texts, "Print
// again" offered only on kept jobs, 100,000 jobs, and reading the record again after a change.
#include "views/history_rows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "fake_file_locks.h"
#include "fake_front_end.h"
#include "test_folder.h"

namespace quillaven {
namespace {

using std::chrono::milliseconds;
using testing::TestFolder;
using testing::WriteBytes;

RecordTime At(std::int64_t ms) { return RecordTime(milliseconds(ms)); }

RecordEntry Entry(const std::string& id, const std::string& name, const std::string& printer,
                  std::int64_t lastAt) {
  RecordEntry entry;
  entry.id = id;
  entry.name = name;
  entry.printer = printer;
  entry.listedAt = At(lastAt);
  entry.lastAt = At(lastAt);
  return entry;
}

std::vector<std::string> Ids(const HistoryRows& rows) {
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < rows.Count(); ++i) ids.push_back(rows.At(i).id);
  return ids;
}

class CountingView : public HistoryView {
 public:
  void HistoryRowsChanged() override { ++told; }
  int told = 0;
};

class HistoryRowsTest : public ::testing::Test {
 protected:
  testing::FakeFileLocks locks_;
  KeptJobs kept_{locks_};
  HistoryRows rows_{nullptr, kept_};
};

TEST_F(HistoryRowsTest, NewestFirstAndOfTheSameTimeTheLaterListed) {
  rows_.Load({Entry("a", "A", "p", 3000), Entry("b", "B", "p", 1000), Entry("c", "C", "p", 5000),
              Entry("d", "D", "p", 3000)});
  EXPECT_EQ(Ids(rows_), (std::vector<std::string>{"c", "d", "a", "b"}));
}

TEST_F(HistoryRowsTest, TheFilterNarrowsByNameOrPrinterInAnyCase) {
  rows_.Load({Entry("1", "Order 4711   ", "Labels", 1), Entry("2", "Receipt   ", "Front desk", 2),
              Entry("3", "Invoice   ", "Labels-2", 3), Entry("4", "label sheet   ", "office", 4)});
  CountingView view;
  rows_.SetView(&view);
  struct Case {
    const char* filter;
    std::vector<std::string> ids;
  } cases[] = {
      {"", {"4", "3", "2", "1"}},
      {"LABEL", {"4", "3", "1"}},
      {"4711", {"1"}},
      {"front d", {"2"}},
      {"zzz", {}},
      {"s-2", {"3"}},
      {"receipt   ", {"2"}},
  };
  for (const Case& c : cases) {
    rows_.SetFilter(c.filter);
    EXPECT_EQ(Ids(rows_), c.ids) << c.filter;
  }
  EXPECT_EQ(view.told, 7) << "each keystroke redraws";
  rows_.SetFilter("front");
  rows_.Load({Entry("5", "Front label", "x", 9), Entry("6", "Back", "x", 8)});
  EXPECT_EQ(Ids(rows_), (std::vector<std::string>{"5"})) << "the filter stays over a reload";
}

TEST_F(HistoryRowsTest, EachColumnsText) {
  RecordEntry printed = Entry("p", "Label   ", "cap", 0);
  printed.copiesAsked = 3;
  printed.copiesPrinted = 3;
  printed.outcome = JobOutcome::Printed;
  printed.origin = JobOrigin::kWatch;
  RecordEntry failed = Entry("f", "Receipt   ", "gone", 0);
  failed.copiesAsked = 2;
  failed.outcome = JobOutcome::Failed;
  failed.reason = "Printing failed: see the run log. The job's files are kept.";
  failed.cause = "Error: OpenPrinter()";
  RecordEntry aborted = Entry("a", "Tag   ", "cap", 0);
  aborted.outcome = JobOutcome::Failed;
  aborted.reason = "The printer aborted 1 of 1 copy.";
  failed.origin = JobOrigin::kHandOff;
  const auto time = std::chrono::floor<milliseconds>(std::chrono::system_clock::now());
  printed.lastAt = time;
  failed.lastAt = time - milliseconds(1);
  aborted.lastAt = time - milliseconds(2);
  rows_.Load({failed, printed, aborted});
  const std::vector<std::vector<std::string>> expected{
      {HistoryRows::TimeText(time), "Label   ", "cap", "3 of 3", "Printed", "Watch"},
      {HistoryRows::TimeText(time - milliseconds(1)), "Receipt   ", "gone", "0 of 2",
       "Failed: Error: OpenPrinter()", "Hand-off"},
      {HistoryRows::TimeText(time - milliseconds(2)), "Tag   ", "cap", "0 of 0",
       "Failed: The printer aborted 1 of 1 copy.", "Start-up scan"},
  };
  for (std::size_t row = 0; row < 3; ++row)
    for (int column = 0; column < kHistoryColumnCount; ++column)
      EXPECT_EQ(rows_.Text(row, static_cast<HistoryColumn>(column)), expected[row][column])
          << row << " " << column;
  // The time: the local date and time to the second.
  const std::string shown = HistoryRows::TimeText(time);
  ASSERT_EQ(shown.size(), 19u) << shown;
  EXPECT_EQ(shown[4], '-');
  EXPECT_EQ(shown[10], ' ');
  EXPECT_EQ(shown[13], ':');
  const std::vector<std::string> captions{"Time", "Name", "Printer", "Copies", "Outcome", "From"};
  for (int column = 0; column < kHistoryColumnCount; ++column)
    EXPECT_EQ(HistoryRows::Caption(static_cast<HistoryColumn>(column)), captions[column]);
}

TEST_F(HistoryRowsTest, PrintAgainOnlyWhereTheFilesAreKept) {
  TestFolder folder;
  const std::string printed = folder / "printed/";
  std::filesystem::create_directory(printed);
  WriteBytes(printed + "a.prn", "kept bytes");
  WriteBytes(printed + "a.prn.job", "file=" + printed + "a.prn\n");
  kept_.SetFolder(printed);
  kept_.SetDays(3);
  kept_.RemoveOld();
  RecordEntry keptEntry = Entry("kept", "A", "p", 2);
  keptEntry.data.identity = *locks_.IdentityOf(printed + "a.prn");
  RecordEntry deleted = Entry("deleted", "B", "p", 1);
  deleted.data.identity = *locks_.IdentityOf(printed + "a.prn.job");  // no kept data file
  rows_.Load({deleted, keptEntry});
  EXPECT_TRUE(rows_.OffersPrintAgain(0));
  EXPECT_FALSE(rows_.OffersPrintAgain(1));
  kept_.SetDays(0);
  EXPECT_FALSE(rows_.OffersPrintAgain(0)) << "with KeepPrinted 0 nothing is offered";
}

TEST_F(HistoryRowsTest, AHundredThousandJobsSortedAndNarrowed) {
  constexpr int kJobs = 100'000;
  std::vector<RecordEntry> entries;
  entries.reserve(kJobs);
  // Listed in an order that is not their times': every seventh slot of a ring.
  for (int i = 0; i < kJobs; ++i) {
    const int slot = static_cast<int>((static_cast<std::int64_t>(i) * 7) % kJobs);
    entries.push_back(Entry(std::to_string(slot), "job " + std::to_string(slot),
                            slot % 10 == 3 ? "Labels" : "office", slot));
  }
  rows_.Load(std::move(entries));
  ASSERT_EQ(rows_.Count(), static_cast<std::size_t>(kJobs));
  for (std::size_t row = 0; row < rows_.Count(); ++row)
    ASSERT_EQ(rows_.At(row).id, std::to_string(kJobs - 1 - static_cast<int>(row))) << row;
  rows_.SetFilter("labels");
  ASSERT_EQ(rows_.Count(), static_cast<std::size_t>(kJobs / 10));
  for (std::size_t row = 0; row < rows_.Count(); ++row)
    ASSERT_EQ(rows_.At(row).id, std::to_string(kJobs - 7 - 10 * static_cast<int>(row))) << row;
  rows_.SetFilter("job 99999");
  EXPECT_EQ(Ids(rows_), (std::vector<std::string>{"99999"}));
  rows_.SetFilter("");
  EXPECT_EQ(rows_.Count(), static_cast<std::size_t>(kJobs));
}

TEST_F(HistoryRowsTest, ReadsAgainAfterAChangeOnlyWhileShownOrOnceWhenNextShown) {
  CountingView view;
  rows_.SetView(&view);
  rows_.SetShown(true);
  EXPECT_EQ(view.told, 1) << "shown the first time, it reads";
  rows_.SetShown(false);
  rows_.SetShown(true);
  EXPECT_EQ(view.told, 1) << "nothing changed meanwhile";
  rows_.RecordChanged();
  EXPECT_EQ(view.told, 2) << "a change while shown";
  rows_.SetShown(false);
  rows_.RecordChanged();
  rows_.RecordChanged();
  EXPECT_EQ(view.told, 2) << "hidden, it waits";
  rows_.SetShown(true);
  EXPECT_EQ(view.told, 3) << "once, when shown again";
}

// A burst of changes while shown (a watched folder's jobs printing one after another) is read
// once, a moment after the first; posted work finds nothing once the rows are gone.
TEST_F(HistoryRowsTest, WithTheWindowsLoopABurstOfChangesIsReadOnce) {
  testing::ManualEventLoop loop;
  CountingView view;
  auto rows = std::make_unique<HistoryRows>(nullptr, kept_, &loop);
  rows->SetView(&view);
  rows->SetShown(true);
  ASSERT_EQ(view.told, 1);
  for (int i = 0; i < 50; ++i) rows->RecordChanged();
  EXPECT_EQ(view.told, 1) << "nothing read at once";
  ASSERT_TRUE(loop.RunUntil([&] { return view.told == 2; })) << "the burst was never read";
  loop.RunUntil([] { return false; }, kHistoryReadAgainAfter * 2);
  EXPECT_EQ(view.told, 2) << "read once for the burst";
  rows->RecordChanged();
  rows.reset();
  loop.RunUntil([] { return false; }, kHistoryReadAgainAfter * 2);
  EXPECT_EQ(view.told, 2) << "gone rows read nothing";
}

}  // namespace
}  // namespace quillaven
