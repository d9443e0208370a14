// What the tests of the window's models share: a jobs folder with tickets, the run log's lines,
// a manual event loop, a print service that prints at once, and a view of the job list that
// records what it is told.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/settings.h"
#include "fake_file_locks.h"
#include "fake_front_end.h"
#include "fake_spooler.h"
#include "fake_text_converter.h"
#include "jobs/job_panel.h"
#include "log_registry.h"
#include "test_folder.h"

namespace quillaven::testing {

class JobListFixture : public LogRegistryTest {
 protected:
  void SetUp() override {
    SetLog(&log_);
    SettingsList().Clear();
    std::filesystem::create_directories(folder_ / "jobs");
  }
  // A ticket in the jobs folder for a data file of its own; its path.
  std::string Ticket(const std::string& name, const std::string& extra = "") {
    const std::string data = folder_ / ("jobs/" + name);
    WriteBytes(data, "data of " + name);
    WriteBytes(data + ".job", "file=" + data + "\nname=" + name + "\nprinter=cap\n" + extra);
    return data + ".job";
  }
  std::vector<std::string> Logged() const {
    std::vector<std::string> lines;
    for (const auto& entry : transcript_) lines.push_back(entry.substr(4));
    return lines;
  }
  bool Has(const std::vector<std::string>& notices, const std::string& notice) const {
    return std::find(notices.begin(), notices.end(), notice) != notices.end();
  }

  TestFolder folder_;
  Transcript transcript_;
  TranscriptLog log_{transcript_};
  FakeFileLocks locks_;
  Utf8TextConverter text_;
  InstantPrintService printing_;
  ManualEventLoop loop_;
  PanelServices services_{{locks_, text_, &printing_}, loop_};
  RecordingJobListObserver jobsView_;
};

}  // namespace quillaven::testing
