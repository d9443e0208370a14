// AutoPrint: one queue per printer, each starting its next job once the one before has ended.
#include "intake/auto_print.h"

#include <algorithm>

namespace quillaven {

AutoPrint::AutoPrint(EventLoop& loop) : loop_(loop) {}

void AutoPrint::SetOn(bool on) {
  on_ = on;
  if (on) return;
  // Web pages' jobs wait on: they print whatever the box says.
  for (auto& [name, printer] : printers_)
    std::erase_if(printer.waiting,
                  [](const JobPanel* panel) { return panel->Origin() != JobOrigin::kWeb; });
}

void AutoPrint::Stop() {
  stopped_ = true;
  printers_.clear();
}

// The press starts once the listing has ended, so the job's lines come after "Add Job: ". A job
// a web page sent prints at once whatever the box says: the page asked for it to print.
void AutoPrint::JobListed(JobPanel& panel) {
  if ((!on_ && panel.Origin() != JobOrigin::kWeb) || stopped_) return;
  const std::string& printer = panel.TheJob().PrinterName();
  printers_[printer].waiting.push_back(&panel);
  PostNext(printer);
}

void AutoPrint::JobChanged(JobPanel& panel, JobChange what) {
  if (what != JobChange::kPrinting || panel.Printing()) return;
  const auto found = printers_.find(panel.TheJob().PrinterName());
  if (found == printers_.end() || found->second.printing != &panel) return;
  found->second.printing = nullptr;
  PostNext(found->first);
}

void AutoPrint::JobRemoved(JobPanel& panel) {
  for (auto& [name, printer] : printers_) {
    std::erase(printer.waiting, &panel);
    if (printer.printing == &panel) {
      printer.printing = nullptr;
      PostNext(name);
    }
  }
}

void AutoPrint::PostNext(const std::string& printer) {
  loop_.Post(lifetime_.Guard([this, printer] { StartNext(printer); }));
}

// A job already pressed by hand is not pressed again: one printing now is waited for, one that
// has printed or failed already is passed over.
void AutoPrint::StartNext(const std::string& name) {
  if (stopped_) return;
  const auto found = printers_.find(name);
  if (found == printers_.end()) return;
  Printer& printer = found->second;
  while (printer.printing == nullptr && !printer.waiting.empty()) {
    JobPanel& panel = *printer.waiting.front();
    printer.waiting.pop_front();
    if (panel.Printing()) {
      printer.printing = &panel;
    } else if (!panel.Hidden() && panel.StatusText().empty()) {
      try {
        panel.Print();
      } catch (...) {
        PostNext(name);
        throw;
      }
      if (panel.Printing()) printer.printing = &panel;
    }
  }
  if (printer.printing == nullptr && printer.waiting.empty()) printers_.erase(found);
}

}  // namespace quillaven
