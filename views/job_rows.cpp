// JobRows: tops as running sums, measured again only after a change that moves them.
#include "views/job_rows.h"

#include <algorithm>

namespace quillaven {

void JobRows::Add(JobPanel& panel) {
  rows_.push_back(&panel);
  measured_ = false;
}

void JobRows::Remove(const JobPanel& panel) {
  std::erase(rows_, &panel);
  measured_ = false;
}

bool JobRows::Resized(const JobPanel& panel) {
  const std::size_t row = RowOf(&panel);
  if (row >= rows_.size() || !measured_) return false;
  if (tops_[row + 1] - tops_[row] == height_(panel)) return false;
  measured_ = false;
  return true;
}

std::size_t JobRows::RowOf(const JobPanel* panel) const {
  return static_cast<std::size_t>(std::find(rows_.begin(), rows_.end(), panel) - rows_.begin());
}

void JobRows::Measure() {
  tops_.assign(1, 0);
  tops_.reserve(rows_.size() + 1);
  for (const JobPanel* panel : rows_) tops_.push_back(tops_.back() + height_(*panel));
  measured_ = true;
}

int JobRows::Top(std::size_t row) {
  if (!measured_) Measure();
  return tops_[std::min(row, rows_.size())];
}

std::pair<std::size_t, std::size_t> JobRows::Shown(int top, int height) {
  if (!measured_) Measure();
  const auto first = static_cast<std::size_t>(std::upper_bound(tops_.begin(), tops_.end(), top) -
                                              tops_.begin() - 1);
  const auto end = static_cast<std::size_t>(
      std::lower_bound(tops_.begin(), tops_.end(), top + height) - tops_.begin());
  return {std::min(first, rows_.size()), std::min(end, rows_.size())};
}

int JobRows::TopShowing(std::size_t row, int top, int height) {
  if (row >= rows_.size()) return top;
  if (Top(row) < top) return Top(row);
  if (Bottom(row) > top + height) return std::min(Top(row), Bottom(row) - height);
  return top;
}

}  // namespace quillaven
