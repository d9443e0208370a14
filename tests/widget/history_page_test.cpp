// The History page with the real widgets: the record's jobs newest first with their copies and
// outcome, a failed job's reason, the filter as one types, "Print again" only on a kept job and
// listing it anew, every control named, and "Keep printed jobs" on the Settings page.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <chrono>
#include <filesystem>

#include "platform/posix/file_replacer_posix.h"
#include "platform/posix/synced_file_appender_posix.h"
#include "record/job_record.h"
#include "window_fixture.h"

namespace quillaven {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;

RecordTime Now() {
  return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

class HistoryPageTest : public testing::WindowLogTest {
 protected:
  void SetUp() override {
    WindowLogTest::SetUp();
    std::filesystem::create_directories(folder_ / "printed");
  }
  // A job of the record that ended as outcome, its data file the one at dataPath.
  void Recorded(JobRecord& record, const std::string& name, const std::string& dataPath,
                PressOutcome outcome, int asked, int printed, const std::string& reason,
                RecordTime at) {
    RecordEntry entry;
    entry.id = record.NewId(at);
    entry.origin = JobOrigin::kWatch;
    entry.name = name;
    entry.printer = name[0] == 'R' ? "desk" : "cap";
    entry.ticketPath = dataPath + ".job";
    entry.dataPath = dataPath;
    if (const auto identity = platform_.fileLocks.IdentityOf(dataPath))
      entry.data.identity = *identity;
    entry.copiesAsked = asked;
    entry.listedAt = at;
    entry.lastAt = at;
    record.Listed(entry);
    PressEnd end;
    end.name = name;
    end.printer = entry.printer;
    end.origin = entry.origin;
    end.copiesAsked = asked;
    end.copiesPrinted = printed;
    end.outcome = outcome;
    end.reason = reason;
    end.filesDeleted = outcome == PressOutcome::kPrinted;
    end.started = at;
    end.ended = at;
    record.Ended(entry.id, end);
  }
  // Label A kept in printed/ as "Delete afte printing" keeps it, its ticket asking for copies.
  std::string KeptLabelA(int copies) {
    const std::string kept = folder_ / "printed/label-a.prn";
    WriteBytes(kept, "label A bytes");
    WriteBytes(kept + ".job", "file=" + kept + "\nname=Label A\nprinter=cap\ncopies=" +
                                  std::to_string(copies) + "\n");
    return kept;
  }
  std::unique_ptr<TfrmQuillaven> Open() {
    WindowServices services = platform_.Services();
    services.recordAppender = &appender_;
    services.recordReplacer = &replacer_;
    std::filesystem::create_directories(folder_ / "jobs");
    return std::make_unique<TfrmQuillaven>(folder_ / "quillaven", services);
  }
  QString Cell(TfrmQuillaven& window, int row, HistoryColumn column) {
    auto* model = window.lvHistory->model();
    return model->data(model->index(row, static_cast<int>(column))).toString();
  }
  void Select(TfrmQuillaven& window, int row) {
    window.lvHistory->setCurrentIndex(window.lvHistory->model()->index(row, 0));
  }

  PosixSyncedFileAppender appender_;
  PosixFileReplacer replacer_;
};

TEST_F(HistoryPageTest, ListsTheRecordNewestFirstNarrowsAndPrintsAKeptJobAgain) {
  const std::string kept = KeptLabelA(3);
  {
    JobRecord record(RecordPathIn(folder_.Path()), appender_, replacer_);
    record.Open(Now(), 30);
    const RecordTime now = Now();
    Recorded(record, "Label A   ", kept, PressOutcome::kPrinted, 2, 2, "",
             now - std::chrono::minutes(3));
    Recorded(record, "Receipt   ", folder_ / "jobs/receipt.prn", PressOutcome::kFailed, 1, 0,
             "Error: OpenPrinter()", now - std::chrono::minutes(2));
    Recorded(record, "Label B   ", folder_ / "jobs/label-b.prn", PressOutcome::kPrinted, 1, 1, "",
             now - std::chrono::minutes(1));
  }
  SettingsList().SetText("KeepPrinted=5");
  auto window = Open();
  EXPECT_EQ(window->seKeepPrinted->value(), 5);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  window->PageControl1->setCurrentWidget(window->tshHistory);
  EXPECT_EQ(window->PageControl1->tabText(window->PageControl1->indexOf(window->tshHistory)),
            "History");
  ASSERT_EQ(window->lvHistory->model()->rowCount(), 3);
  EXPECT_EQ(Cell(*window, 0, HistoryColumn::kName), "Label B   ");
  EXPECT_EQ(Cell(*window, 1, HistoryColumn::kName), "Receipt   ");
  EXPECT_EQ(Cell(*window, 1, HistoryColumn::kOutcome), "Failed: Error: OpenPrinter()");
  EXPECT_EQ(Cell(*window, 1, HistoryColumn::kCopies), "0 of 1");
  EXPECT_EQ(Cell(*window, 2, HistoryColumn::kCopies), "2 of 2");
  EXPECT_EQ(Cell(*window, 2, HistoryColumn::kOutcome), "Printed");
  EXPECT_EQ(Cell(*window, 2, HistoryColumn::kFrom), "Watch");
  EXPECT_EQ(window->lvHistory->model()->headerData(3, Qt::Horizontal).toString(), "Copies");

  Select(*window, 0);
  EXPECT_FALSE(window->btnPrintAgain->isEnabled()) << "Label B's files were not kept";
  QTest::keyClicks(window->edtHistoryFilter, "LABEL");
  ASSERT_EQ(window->lvHistory->model()->rowCount(), 2);
  QTest::keyClicks(window->edtHistoryFilter, " a");
  ASSERT_EQ(window->lvHistory->model()->rowCount(), 1);
  Select(*window, 0);
  ASSERT_TRUE(window->btnPrintAgain->isEnabled());
  ASSERT_EQ(window->Model().Jobs().Count(), 0u);
  QTest::mouseClick(window->btnPrintAgain, Qt::LeftButton);
  ASSERT_EQ(window->Model().Jobs().Count(), 1u);
  const JobPanel& again = window->Model().Jobs()[0];
  EXPECT_EQ(again.Origin(), JobOrigin::kAgain);
  EXPECT_EQ(again.GetCopies(), 2) << "the copies printed last";
  EXPECT_EQ(ReadBytes(again.TheJob().DataFileName()), "label A bytes");
  EXPECT_EQ(again.TheJob().DataFileName(), folder_ / "jobs/label-a.prn");

  // Every control is named for screen readers.
  EXPECT_FALSE(window->edtHistoryFilter->accessibleName().isEmpty());
  EXPECT_FALSE(window->lvHistory->accessibleName().isEmpty());
  EXPECT_EQ(window->btnPrintAgain->text(), "Print again");
  EXPECT_FALSE(window->seKeepPrinted->accessibleName().isEmpty());
}

// A screen reader selects a whole row without moving the current cell: "Print again" goes by
// the selection.
TEST_F(HistoryPageTest, PrintAgainGoesByTheRowSelectedAsAScreenReaderSelectsIt) {
  const std::string kept = KeptLabelA(1);
  {
    JobRecord record(RecordPathIn(folder_.Path()), appender_, replacer_);
    record.Open(Now(), 30);
    const RecordTime now = Now();
    Recorded(record, "Label A   ", kept, PressOutcome::kPrinted, 1, 1, "",
             now - std::chrono::minutes(2));
    Recorded(record, "Label B   ", folder_ / "jobs/label-b.prn", PressOutcome::kPrinted, 1, 1, "",
             now - std::chrono::minutes(1));
  }
  SettingsList().SetText("KeepPrinted=5");
  auto window = Open();
  window->PageControl1->setCurrentWidget(window->tshHistory);
  ASSERT_EQ(window->lvHistory->model()->rowCount(), 2);
  Select(*window, 0);  // Label B, not kept: the current cell stays on it
  EXPECT_FALSE(window->btnPrintAgain->isEnabled());
  window->lvHistory->selectionModel()->select(
      window->lvHistory->model()->index(1, 0),
      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  ASSERT_EQ(window->lvHistory->currentIndex().row(), 0);
  ASSERT_TRUE(window->btnPrintAgain->isEnabled()) << "Label A's files are kept";
  QTest::mouseClick(window->btnPrintAgain, Qt::LeftButton);
  ASSERT_EQ(window->Model().Jobs().Count(), 1u);
  EXPECT_EQ(ReadBytes(window->Model().Jobs()[0].TheJob().DataFileName()), "label A bytes");
  window->lvHistory->selectionModel()->clearSelection();
  EXPECT_FALSE(window->btnPrintAgain->isEnabled()) << "no row selected";
}

TEST_F(HistoryPageTest, KeepPrintedZeroOffersNoPrintAgainAndTheBoxWritesTheSetting) {
  const std::string kept = folder_ / "printed/a.prn";
  WriteBytes(kept, "bytes");
  WriteBytes(kept + ".job", "file=" + kept + "\n");
  {
    JobRecord record(RecordPathIn(folder_.Path()), appender_, replacer_);
    record.Open(Now(), 30);
    Recorded(record, "A   ", kept, PressOutcome::kPrinted, 1, 1, "", Now());
  }
  auto window = Open();
  EXPECT_EQ(window->seKeepPrinted->value(), 0);
  EXPECT_FALSE(std::filesystem::exists(kept)) << "0 days keeps nothing past the start";
  window->PageControl1->setCurrentWidget(window->tshHistory);
  ASSERT_EQ(window->lvHistory->model()->rowCount(), 1);
  Select(*window, 0);
  EXPECT_FALSE(window->btnPrintAgain->isEnabled());
  window->seKeepPrinted->setValue(7);
  EXPECT_EQ(SettingsList().Value("KeepPrinted"), "7");
  EXPECT_EQ(window->Model().Kept().Days(), 7);
}

}  // namespace
}  // namespace quillaven
