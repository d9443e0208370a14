// AutoPrint: one queue per printer, each starting its next job once the one before has ended,
// and waiting out a print service that does not answer with the job whose turn it is.
#include "intake/auto_print.h"

#include <algorithm>

namespace quillaven {

AutoPrint::AutoPrint(EventLoop& loop, std::chrono::milliseconds firstLook,
                     std::chrono::milliseconds longestLook)
    : loop_(loop), firstLook_(firstLook), longestLook_(longestLook) {}

// Off: a job that waits for the print service fails as its press did, and lets its queue go.
void AutoPrint::SetOn(bool on) {
  on_ = on;
  if (on) return;
  // Web pages' jobs wait on, one that waits for the print service among them: they print
  // whatever the box says.
  for (auto& [name, printer] : printers_) {
    std::erase_if(printer.waiting, [this](const JobPanel* panel) { return !Unattended(*panel); });
    JobPanel* waits = printer.printing;
    if (waits != nullptr && Unattended(*waits)) continue;
    printer.look = std::chrono::milliseconds(0);
    if (waits == nullptr) continue;
    if (!waits->Printing()) printer.printing = nullptr;
    waits->StopWaiting();
    if (!printer.waiting.empty()) PostNext(name);
  }
}

void AutoPrint::Stop() {
  stopped_ = true;
  printers_.clear();
  later_.Clear();
}

// The press starts once the listing has ended, so the job's lines come after "Add Job: ". A job
// a web page sent prints at once whatever the box says: the page asked for it to print.
void AutoPrint::JobListed(JobPanel& panel) {
  if (!Unattended(panel) || stopped_) return;
  const std::string& printer = panel.TheJob().PrinterName();
  printers_[printer].waiting.push_back(&panel);
  PostNext(printer);
}

void AutoPrint::JobChanged(JobPanel& panel, JobChange what) {
  if (what != JobChange::kPrinting || panel.Printing()) return;
  const auto found = printers_.find(panel.TheJob().PrinterName());
  if (found == printers_.end() || found->second.printing != &panel) return;
  PostNext(found->first);
}

void AutoPrint::JobRemoved(JobPanel& panel) {
  for (auto& [name, printer] : printers_) {
    std::erase(printer.waiting, &panel);
    if (printer.printing == &panel) {
      printer.printing = nullptr;
      printer.look = std::chrono::milliseconds(0);
      PostNext(name);
    }
  }
}

void AutoPrint::Hold(bool held) {
  held_ = held;
  if (held_) return;
  for (const auto& [name, printer] : printers_) PostNext(name);
}

void AutoPrint::PostNext(const std::string& printer) {
  loop_.Post(lifetime_.Guard([this, printer] { StartNext(printer); }));
}

// A job already pressed by hand is not pressed again: one printing now is waited for, one that
// has printed or failed already is passed over. The job that waits for the print service keeps
// its place at the head of the queue until it has printed, failed otherwise, or gone.
void AutoPrint::StartNext(const std::string& name) {
  if (stopped_ || held_) return;
  const auto found = printers_.find(name);
  if (found == printers_.end()) return;
  Printer& printer = found->second;
  if (printer.printing != nullptr && !printer.printing->Printing()) {
    if (Unattended(*printer.printing) && printer.printing->WaitingForService())
      return LookLater(name, printer);
    printer.printing = nullptr;
    printer.look = std::chrono::milliseconds(0);
  }
  while (printer.printing == nullptr && !printer.waiting.empty()) {
    JobPanel& panel = *printer.waiting.front();
    printer.waiting.pop_front();
    if (panel.Printing()) {
      printer.printing = &panel;
    } else if (!panel.Hidden() && panel.StatusText().empty()) {
      try {
        panel.PrintUnattended();
      } catch (...) {
        PostNext(name);
        throw;
      }
      if (panel.Printing()) printer.printing = &panel;
    }
  }
  if (printer.printing == nullptr && printer.waiting.empty()) printers_.erase(found);
}

// The first try comes after firstLook_, each later one twice as late, up to longestLook_.
void AutoPrint::LookLater(const std::string& name, Printer& printer) {
  if (printer.lookDue) return;
  printer.look = printer.look.count() == 0 ? firstLook_ : std::min(printer.look * 2, longestLook_);
  printer.lookDue = true;
  later_.PostAfter(printer.look, lifetime_.Guard([this, name] { Look(name); }));
}

void AutoPrint::Look(const std::string& name) {
  if (stopped_) return;
  const auto found = printers_.find(name);
  if (found == printers_.end()) return;
  Printer& printer = found->second;
  printer.lookDue = false;
  JobPanel* waits = printer.printing;
  if (waits == nullptr || !Unattended(*waits) || !waits->WaitingForService()) return;
  try {
    waits->TryAgain();
  } catch (...) {
    LookLater(name, printer);
    throw;
  }
}

}  // namespace quillaven
