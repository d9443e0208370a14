// "Print new jobs at once" in the core: jobs listed while it is on print one after another per
// printer in the order listed, printers side by side; nothing when off, nothing twice, nothing
// new once the program ends.
#include "intake/auto_print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "job_list_fixture.h"

namespace quillaven {
namespace {

class AutoPrintTest : public testing::JobListFixture {
 protected:
  // The view first, as the window adds them.
  AutoPrintTest() {
    jobs_.AddObserver(jobsView_);
    jobs_.AddObserver(autoPrint_);
  }
  // Lists a job for printer; its panel.
  JobPanel& List(const std::string& name, const std::string& printer) {
    const std::string data = folder_ / name;
    testing::WriteBytes(data, "data of " + name);
    testing::WriteBytes(
        data + ".job", "file=" + data + "\nname=" + name + "\nprinter=" + printer + "\ncopies=2\n");
    jobs_.AddJob(data + ".job", JobOrigin::kHandOff);
    return jobs_[jobs_.Count() - 1];
  }
  // Where notice stands among the view's notices; npos when it is not there.
  std::size_t At(const std::string& notice, std::size_t from = 0) const {
    const auto& notices = jobsView_.notices;
    const auto found = std::find(notices.begin() + from, notices.end(), notice);
    return found == notices.end() ? std::string::npos : found - notices.begin();
  }
  bool Settled() const {
    for (std::size_t i = 0; i < jobs_.Count(); ++i)
      if (jobs_[i].Printing()) return false;
    return true;
  }
  void RunAll() {
    loop_.RunUntil([] { return false; }, std::chrono::milliseconds(100));
    ASSERT_TRUE(loop_.RunUntil([this] { return Settled(); }));
    loop_.RunUntil([] { return false; }, std::chrono::milliseconds(100));
  }

  AutoPrint autoPrint_{loop_};
  JobList jobs_{services_};
};

// The second job of a printer starts once the first has ended; the other printer's job starts
// before that. Each prints its ticket's copies and, printed whole, goes as "Delete afte printing"
// says.
TEST_F(AutoPrintTest, JobsOfOnePrinterPrintInTurnAndPrintersSideBySide) {
  autoPrint_.SetOn(true);
  JobPanel& a1 = List("a1", "alpha");
  JobPanel& a2 = List("a2", "alpha");
  JobPanel& b1 = List("b1", "beta");
  a2.SetDeleteAfterPrinting(false);
  RunAll();
  const auto printing = [](const JobPanel& panel) {
    return "changed " + panel.Name() + " printing";
  };
  const std::size_t a1Start = At(printing(a1));
  const std::size_t a1End = At(printing(a1), a1Start + 1);
  const std::size_t a2Start = At(printing(a2));
  const std::size_t b1Start = At(printing(b1));
  ASSERT_NE(a1End, std::string::npos);
  EXPECT_LT(a1End, a2Start);
  EXPECT_LT(b1Start, a1End);
  EXPECT_EQ(printing_.Documents(), 6);
  EXPECT_TRUE(a1.Hidden());
  EXPECT_TRUE(b1.Hidden());
  EXPECT_FALSE(a2.Hidden());
  EXPECT_EQ(a2.StatusText(), "Printed: 2 of 2 copies completed.");
  EXPECT_FALSE(std::filesystem::exists(folder_ / "a1"));
  EXPECT_TRUE(std::filesystem::exists(folder_ / "a2"));
}

// Off, or once the program ends, listed jobs wait for Print; turning it off drops the jobs that
// wait; a job printed by hand before its turn is not printed again.
TEST_F(AutoPrintTest, NothingPrintsWhenOffOrAtTheEndAndNothingTwice) {
  List("off", "alpha");
  RunAll();
  EXPECT_EQ(printing_.Documents(), 0);

  autoPrint_.SetOn(true);
  JobPanel& byHand = List("hand", "alpha");
  byHand.Print();
  RunAll();
  EXPECT_EQ(printing_.Documents(), 2);

  List("dropped", "alpha");
  autoPrint_.SetOn(false);
  RunAll();
  EXPECT_EQ(printing_.Documents(), 2);

  autoPrint_.SetOn(true);
  autoPrint_.Stop();
  JobPanel& left = List("left", "alpha");
  RunAll();
  EXPECT_EQ(printing_.Documents(), 2);
  EXPECT_FALSE(left.Hidden());
  EXPECT_TRUE(left.StatusText().empty());
}

}  // namespace
}  // namespace quillaven
