// HistoryTableModel: the History page's rows as a Qt table model, so the list view makes widgets
// for the rows on screen only; what the rows hold and say is the core's HistoryRows.
#pragma once

#include <QAbstractTableModel>

#include "views/history_rows.h"

namespace quillaven {

class HistoryTableModel : public QAbstractTableModel, private HistoryView {
  Q_OBJECT

 public:
  // Draws rows, which outlives the model; the model is rows' view until it goes.
  HistoryTableModel(HistoryRows& rows, QObject* parent);
  ~HistoryTableModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 signals:
  // The rows were read again or narrowed.
  void rowsChanged();

 private:
  void HistoryRowsChanged() override;

  HistoryRows& rows_;
};

}  // namespace quillaven
