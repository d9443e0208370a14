// "Print new jobs at once" in the core: jobs listed while it is on print one after another per
// printer in the order listed, printers side by side; nothing when off, nothing twice, nothing
// new once the program ends; a print service that does not answer is waited out.
#include "intake/auto_print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "job_list_fixture.h"
#include "scripted_print_service.h"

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

// Jobs printed through a print service that falls silent when told: jobs that meet its silence
// wait for it, tried again after 10 ms, then twice as late each time, up to every 40 ms.
class AutoPrintOutageTest : public testing::JobListFixture {
 protected:
  static constexpr std::chrono::milliseconds kFirstLook{10};
  static constexpr std::chrono::milliseconds kLongestLook{40};

  AutoPrintOutageTest() {
    jobs_.AddObserver(jobsView_);
    jobs_.AddObserver(autoPrint_);
    autoPrint_.SetOn(true);
  }
  // The service answers for opens more opens, then falls silent as silence says.
  void SilentAfter(int opens, SpoolerFailure silence) {
    service_.script.Change([&] {
      service_.script.opensLeft = opens;
      service_.script.silence = silence;
    });
  }
  // Lists a job of copies for printer; its panel.
  JobPanel& List(const std::string& name, const std::string& printer, int copies,
                 JobOrigin origin = JobOrigin::kHandOff) {
    const std::string data = folder_ / name;
    testing::WriteBytes(data, "data of " + name);
    testing::WriteBytes(data + ".job", "file=" + data + "\nname=" + name + "\nprinter=" + printer +
                                           "\ncopies=" + std::to_string(copies) + "\n");
    jobs_.AddJob(data + ".job", origin);
    return jobs_[jobs_.Count() - 1];
  }
  bool Runs(const std::function<bool()>& done) {
    return loop_.RunUntil(done, std::chrono::seconds(10));
  }
  // Runs the loop for a while, for what must not happen.
  void RunFor(std::chrono::milliseconds time) {
    loop_.RunUntil([] { return false; }, time);
  }
  int Count(const std::string& line) const {
    const auto lines = Logged();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  int Tries(const JobPanel& panel) const {
    return Count(kPrintTriedAgain + panel.TheJob().DataFileName());
  }
  // The last end told of panel's job.
  const PressEnd* LastEnd(const JobPanel& panel) const {
    const PressEnd* last = nullptr;
    for (const auto& end : jobsView_.ends)
      if (end.dataFile == panel.TheJob().DataFileName()) last = &end;
    return last;
  }
  static std::vector<std::string> Titles(std::initializer_list<const char*> names) {
    std::vector<std::string> titles;
    for (const char* name : names) titles.push_back(std::string(name) + "   ");
    return titles;
  }

  testing::ScriptedPrintService service_;
  PanelServices scripted_{{locks_, text_, &service_}, loop_};
  AutoPrint autoPrint_{loop_, kFirstLook, kLongestLook};
  JobList jobs_{scripted_};
};

inline constexpr char kFailedText[] = "Printing failed: see the run log. The job's files are kept.";

class AutoPrintSilenceTest : public AutoPrintOutageTest,
                             public ::testing::WithParamInterface<SpoolerFailure> {};

// The service, unreachable or without an answer, after the first copy of a's three: a waits in its
// place, b behind it, tried again and again without a busy loop; once the service answers, a's
// two copies left print, then b's, each once.
TEST_P(AutoPrintSilenceTest, AJobWaitsInItsPlaceAndPrintsTheCopiesLeftOnceTheServiceAnswers) {
  SilentAfter(1, GetParam());
  JobPanel& a = List("a", "alpha", 3);
  JobPanel& b = List("b", "alpha", 2);
  ASSERT_TRUE(Runs([&] { return a.WaitingForService() && Tries(a) >= 2; }))
      << "a did not wait for the service and get tried again: " << a.StatusText();
  EXPECT_EQ(a.StatusText(), kWaitingForService);
  EXPECT_FALSE(a.StatusIsProblem());
  EXPECT_TRUE(a.Buttons().cancel) << "Cancel works on a job that waits";
  EXPECT_TRUE(a.Buttons().print && a.Buttons().remove);
  EXPECT_FALSE(b.Printing());
  EXPECT_TRUE(b.StatusText().empty()) << "b waits for its turn behind a";
  EXPECT_EQ(service_.Ended(), Titles({"a"}));
  const PressEnd* waited = LastEnd(a);
  ASSERT_NE(waited, nullptr);
  EXPECT_EQ(waited->outcome, PressOutcome::kFailed);
  EXPECT_EQ(waited->reason, kWaitingForService);
  EXPECT_EQ(waited->copiesAsked, 3);
  EXPECT_EQ(waited->copiesPrinted, 1);

  // The tries come at most every 10 to 40 ms: an upper bound, which a slow machine only lowers.
  const int before = Tries(a);
  RunFor(std::chrono::milliseconds(400));
  EXPECT_LE(Tries(a) - before, 400 / kLongestLook.count() + 2) << "tried again in a busy loop";
  EXPECT_EQ(service_.Ended(), Titles({"a"}));

  service_.SetSilent(false);
  ASSERT_TRUE(Runs([&] { return a.Hidden() && b.Hidden(); }))
      << "a: " << a.StatusText() << "; b: " << b.StatusText();
  EXPECT_EQ(service_.Ended(), Titles({"a", "a", "a", "b", "b"}));
  const PressEnd* printed = LastEnd(a);
  ASSERT_NE(printed, nullptr);
  EXPECT_EQ(printed->outcome, PressOutcome::kPrinted);
  EXPECT_EQ(printed->copiesAsked, 3);
  EXPECT_EQ(printed->copiesPrinted, 3);
  EXPECT_EQ(printed->spoolerJobs.size(), 3u);
  EXPECT_TRUE(printed->filesDeleted);
  EXPECT_FALSE(std::filesystem::exists(a.TheJob().DataFileName()));
}

INSTANTIATE_TEST_SUITE_P(UnreachableOrWithoutAnAnswer, AutoPrintSilenceTest,
                         ::testing::Values(SpoolerFailure::kUnreachable, SpoolerFailure::kNoAnswer),
                         [](const ::testing::TestParamInfo<SpoolerFailure>& info) {
                           return info.param == SpoolerFailure::kUnreachable ? "Unreachable"
                                                                             : "NoAnswer";
                         });

// A job the spooler refused fails as before, tried no more; so does one that met a silent service
// without "Print new jobs at once", pressed by hand. Nothing prints once the service answers.
TEST_F(AutoPrintOutageTest, ARefusedJobAndOnePrintedByHandStayFailed) {
  SilentAfter(0, SpoolerFailure::kRefused);
  JobPanel& refused = List("refused", "alpha", 1);
  JobPanel& after = List("after", "alpha", 1);
  ASSERT_TRUE(Runs([&] {
    return refused.StatusText() == kFailedText && after.StatusText() == kFailedText;
  })) << refused.StatusText();

  autoPrint_.SetOn(false);
  service_.script.Change([&] { service_.script.silence = SpoolerFailure::kUnreachable; });
  JobPanel& byHand = List("hand", "alpha", 1);
  byHand.Print();
  ASSERT_TRUE(Runs([&] { return byHand.StatusText() == kFailedText; })) << byHand.StatusText();
  EXPECT_FALSE(byHand.Buttons().cancel);

  service_.SetSilent(false);
  RunFor(std::chrono::milliseconds(200));
  EXPECT_EQ(service_.Documents(), 0);
  for (const JobPanel* panel : {&refused, &after, &byHand}) {
    EXPECT_EQ(Tries(*panel), 0);
    EXPECT_FALSE(panel->WaitingForService());
    ASSERT_NE(LastEnd(*panel), nullptr);
    EXPECT_EQ(LastEnd(*panel)->outcome, PressOutcome::kFailed);
  }
}

// Unticking "Print new jobs at once" ends the wait: the job fails as its press did, keeps its
// files, and is tried no more; the job behind it does not start.
TEST_F(AutoPrintOutageTest, UntickingStopsTheWait) {
  SilentAfter(0, SpoolerFailure::kUnreachable);
  JobPanel& a = List("a", "alpha", 2);
  JobPanel& b = List("b", "alpha", 1);
  ASSERT_TRUE(Runs([&] { return a.WaitingForService(); })) << a.StatusText();
  autoPrint_.SetOn(false);
  EXPECT_FALSE(a.WaitingForService());
  EXPECT_EQ(a.StatusText(), kFailedText);
  EXPECT_FALSE(a.Buttons().cancel);
  ASSERT_NE(LastEnd(a), nullptr);
  EXPECT_EQ(LastEnd(a)->outcome, PressOutcome::kFailed);
  EXPECT_EQ(LastEnd(a)->reason, kFailedText);
  const int tries = Tries(a);
  service_.SetSilent(false);
  RunFor(std::chrono::milliseconds(200));
  EXPECT_EQ(Tries(a), tries);
  EXPECT_EQ(service_.Documents(), 0);
  EXPECT_TRUE(b.StatusText().empty());
  EXPECT_TRUE(std::filesystem::exists(a.TheJob().DataFileName()));
}

// A web page's job prints whatever the box says: with it off, one that meets a silent service
// waits for it and is tried again, unticking does not end its wait, and it prints once the
// service answers, with the hand-off's job behind it left alone.
TEST_F(AutoPrintOutageTest, AWebPagesJobWaitsForTheServiceWithTheBoxOff) {
  autoPrint_.SetOn(false);
  SilentAfter(0, SpoolerFailure::kUnreachable);
  JobPanel& web = List("web", "alpha", 2, JobOrigin::kWeb);
  JobPanel& handed = List("handed", "alpha", 1);
  ASSERT_TRUE(Runs([&] { return web.WaitingForService() && Tries(web) >= 2; }))
      << "the web page's job did not wait and get tried again: " << web.StatusText();
  autoPrint_.SetOn(false);
  EXPECT_TRUE(web.WaitingForService());
  service_.SetSilent(false);
  ASSERT_TRUE(Runs([&] { return web.Hidden(); })) << web.StatusText();
  EXPECT_EQ(service_.Ended(), Titles({"web", "web"}));
  RunFor(std::chrono::milliseconds(100));
  EXPECT_FALSE(handed.Printing());
  EXPECT_TRUE(handed.StatusText().empty());
}

class AutoPrintEndWaitTest : public AutoPrintOutageTest,
                             public ::testing::WithParamInterface<bool> {};

// Cancel ends a job's wait with its files kept, Delete ends it with its files gone; either way the
// job prints no more and the next job of its printer prints.
TEST_P(AutoPrintEndWaitTest, CancelOrDeleteEndsTheWaitAndTheNextJobPrints) {
  const bool cancel = GetParam();
  SilentAfter(1, SpoolerFailure::kUnreachable);
  JobPanel& a = List("a", "alpha", 3);
  JobPanel& b = List("b", "alpha", 1);
  const std::string aData = a.TheJob().DataFileName();
  ASSERT_TRUE(Runs([&] { return a.WaitingForService(); })) << a.StatusText();
  service_.SetSilent(false);
  if (cancel) {
    a.Cancel();
    EXPECT_FALSE(a.WaitingForService());
    EXPECT_EQ(a.StatusText(), "Printing cancelled. The job's files are kept.");
    EXPECT_EQ(Count(kPrintCancelled + aData), 1);
    ASSERT_NE(LastEnd(a), nullptr);
    EXPECT_EQ(LastEnd(a)->outcome, PressOutcome::kCancelled);
    EXPECT_EQ(LastEnd(a)->copiesAsked, 3);
    EXPECT_EQ(LastEnd(a)->copiesPrinted, 1);
  } else {
    jobs_.Delete(a);
  }
  ASSERT_TRUE(Runs([&] { return b.Hidden(); })) << b.StatusText();
  RunFor(std::chrono::milliseconds(100));
  EXPECT_EQ(service_.Ended(), Titles({"a", "b"}));
  EXPECT_EQ(std::filesystem::exists(aData), cancel);
}

INSTANTIATE_TEST_SUITE_P(CancelAndDelete, AutoPrintEndWaitTest, ::testing::Bool());

}  // namespace
}  // namespace quillaven
