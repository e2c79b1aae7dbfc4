#pragma once

#include "movementstore.h"

#include <QAbstractTableModel>

// The lists of movements: a record's (date and time, movement, complements, division,
// instance, and whether it usually opens a deadline), and those not yet seen (record, case
// number, date and time, movement, court and instance, deadline). Texts are shown as text;
// a movement not yet seen is in bold.
class MovementsModel : public QAbstractTableModel {
  public:
    enum class Kind { OfRecord, Unseen };
    enum RecordColumn { When, Name, Complements, Division, Instance, Hint, RecordColumns };
    enum UnseenColumn { Record, CaseNumber, UnseenWhen, UnseenName, Court, UnseenHint, UnseenColumns };

    explicit MovementsModel(Kind kind, QObject* parent = nullptr);

    void setRows(QList<MovementStore::Unseen> rows);
    void setRows(const QList<MovementStore::Listed>& rows);
    const MovementStore::Unseen& at(int row) const { return m_rows.at(row); }
    int rowOf(qint64 id) const;
    void setSeen(const QList<qint64>& ids);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static QString whenText(const QDateTime& when);

  private:
    QString text(const MovementStore::Unseen& row, int column) const;

    Kind m_kind;
    QList<MovementStore::Unseen> m_rows;
};
