#pragma once

#include "publicationstore.h"

#include <QAbstractTableModel>
#include <QHash>
#include <functional>

// The list of "Publicações": availability date, court, case number, record, kind, lawyer and
// state. The record of a line is looked up when the line is first shown, through the digits
// key the register keeps, and remembered until the list is read again.
class PublicationsModel : public QAbstractTableModel {
  public:
    enum Column { Available, Court, CaseNumber, Record, Kind, Lawyer, State, ColumnCount };
    using Matcher = std::function<PublicationStore::RecordMatch(const PublicationStore::Listed&)>;

    explicit PublicationsModel(Matcher matcher, QObject* parent = nullptr);

    void setRows(QList<PublicationStore::Listed> rows);
    // The office's lawyers' names by registration ("12345/SP").
    void setLawyerNames(QHash<QString, QString> names);
    const PublicationStore::Listed& at(int row) const { return m_rows.at(row); }
    int rowOf(qint64 id) const;
    PublicationStore::RecordMatch matchOf(int row) const;
    // A line changed here: its state, or its record looked up again.
    void setState(int row, const QString& state);
    void setLinkedRecord(int row, qint64 code);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The case number as lawyers write it.
    static QString caseNumberText(const PublicationStore::Listed& listed);
    QString lawyerText(const PublicationStore::Listed& listed) const;

  private:
    Matcher m_matcher;
    QList<PublicationStore::Listed> m_rows;
    QHash<QString, QString> m_lawyerNames;
    mutable QHash<qint64, PublicationStore::RecordMatch> m_matches;
};
