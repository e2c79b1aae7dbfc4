#include "movementsmodel.h"

#include <QFont>

MovementsModel::MovementsModel(Kind kind, QObject* parent) : QAbstractTableModel(parent), m_kind(kind) {}

void MovementsModel::setRows(QList<MovementStore::Unseen> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void MovementsModel::setRows(const QList<MovementStore::Listed>& rows) {
    QList<MovementStore::Unseen> wrapped;
    wrapped.reserve(rows.size());
    for (const MovementStore::Listed& listed : rows)
        wrapped.append({listed, {}, {}, {}});
    setRows(std::move(wrapped));
}

int MovementsModel::rowOf(qint64 id) const {
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_rows.at(row).movement.id == id)
            return row;
    return -1;
}

void MovementsModel::setSeen(const QList<qint64>& ids) {
    for (int row = 0; row < m_rows.size(); ++row) {
        if (!ids.contains(m_rows.at(row).movement.id))
            continue;
        m_rows[row].movement.seen = true;
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
}

int MovementsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int MovementsModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    return m_kind == Kind::OfRecord ? int(RecordColumns) : int(UnseenColumns);
}

QString MovementsModel::whenText(const QDateTime& when) {
    return Movement::shownTime(when);
}

QString MovementsModel::text(const MovementStore::Unseen& row, int column) const {
    const MovementStore::Listed& movement = row.movement;
    if (m_kind == Kind::OfRecord) {
        switch (column) {
        case When:
            return whenText(movement.when);
        case Name:
            return movement.shownName();
        case Complements:
            return movement.complements;
        case Division:
            return movement.division;
        case Instance:
            return movement.instance;
        case Hint:
            return Movement::hintName(movement.hint);
        default:
            return {};
        }
    }
    switch (column) {
    case Record:
        return row.name;
    case CaseNumber:
        return row.caseNumber;
    case UnseenWhen:
        return whenText(movement.when);
    case UnseenName:
        return movement.complements.isEmpty()
                   ? movement.shownName()
                   : movement.shownName() + QStringLiteral(" (") + movement.complements + u')';
    case Court:
        return QStringList{movement.court, movement.instance}.join(u' ').trimmed();
    case UnseenHint:
        return Movement::hintName(movement.hint);
    default:
        return {};
    }
}

QVariant MovementsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const MovementStore::Unseen& row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return text(row, index.column());
    case Qt::FontRole:
        if (!row.movement.seen) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::UserRole:
        return row.movement.id;
    default:
        return {};
    }
}

QVariant MovementsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const QStringList ofRecord{QStringLiteral("Data e hora"),  QStringLiteral("Andamento"),
                                      QStringLiteral("Complementos"), QStringLiteral("Órgão julgador"),
                                      QStringLiteral("Instância"),    QStringLiteral("Costuma abrir prazo")};
    static const QStringList unseen{QStringLiteral("Registro"),    QStringLiteral("Processo"),
                                    QStringLiteral("Data e hora"), QStringLiteral("Andamento"),
                                    QStringLiteral("Tribunal"),    QStringLiteral("Costuma abrir prazo")};
    return (m_kind == Kind::OfRecord ? ofRecord : unseen).value(section);
}
