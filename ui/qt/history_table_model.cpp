// HistoryTableModel: each cell's text asked of the core's rows when the view draws it.
#include "ui/qt/history_table_model.h"

namespace quillaven {

HistoryTableModel::HistoryTableModel(HistoryRows& rows, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows) {
  rows_.SetView(this);
}

HistoryTableModel::~HistoryTableModel() { rows_.SetView(nullptr); }

int HistoryTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.Count());
}

int HistoryTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kHistoryColumnCount;
}

QVariant HistoryTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || static_cast<std::size_t>(index.row()) >= rows_.Count()) return {};
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::AccessibleTextRole)
    return {};
  return QString::fromLocal8Bit(rows_.Text(static_cast<std::size_t>(index.row()),
                                           static_cast<HistoryColumn>(index.column())));
}

QVariant HistoryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= kHistoryColumnCount)
    return {};
  return QString::fromUtf8(HistoryRows::Caption(static_cast<HistoryColumn>(section)));
}

void HistoryTableModel::HistoryRowsChanged() {
  beginResetModel();
  endResetModel();
  emit rowsChanged();
}

}  // namespace quillaven
