#pragma once

#include "weeklist.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QStringList>

// "Prazos da Semana"'s grid over a WeekList: a row per deadline, its texts read a block at a
// time as the view asks for them; overdue rows in red, today's on yellow in bold, those from
// their warning date on in orange.
class WeekListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit WeekListModel(QObject* parent = nullptr);

    // A list made afresh, looked at on `today`, under the titles of its columns.
    void setList(WeekList list, QDate today);
    void setTitles(const QStringList& titles);
    const WeekList& list() const { return m_list; }
    QDate today() const { return m_today; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  signals:
    // Rows the view asked for could not be read; said once until a read succeeds again.
    void readFailed(const QString& message);

  private:
    std::optional<WeekList::Row> rowAt(int row) const;

    WeekList m_list;
    QDate m_today;
    QStringList m_titles;
    mutable bool m_failureSaid = false;
};
