#include "publicationsmodel.h"

#include "common/apperror.h"
#include "courts/legalnumbers.h"

#include <QBrush>
#include <QFont>
#include <QPalette>

PublicationsModel::PublicationsModel(Matcher matcher, QObject* parent)
    : QAbstractTableModel(parent), m_matcher(std::move(matcher)) {}

void PublicationsModel::setRows(QList<PublicationStore::Listed> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    m_matches.clear();
    endResetModel();
}

void PublicationsModel::setLawyerNames(QHash<QString, QString> names) {
    m_lawyerNames = std::move(names);
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, Lawyer), index(rowCount() - 1, Lawyer));
}

int PublicationsModel::rowOf(qint64 id) const {
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_rows[row].id == id)
            return row;
    return -1;
}

PublicationStore::RecordMatch PublicationsModel::matchOf(int row) const {
    const PublicationStore::Listed& listed = m_rows.at(row);
    auto known = m_matches.constFind(listed.id);
    if (known != m_matches.constEnd())
        return *known;
    PublicationStore::RecordMatch found;
    try {
        found = m_matcher(listed);
    } catch (const AppError&) {
        return {}; // the base unreadable now: looked up again when shown next
    }
    m_matches.insert(listed.id, found);
    return found;
}

void PublicationsModel::setState(int row, const QString& state) {
    m_rows[row].state = state;
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void PublicationsModel::setLinkedRecord(int row, qint64 code) {
    m_rows[row].linkedRecord = code;
    m_matches.remove(m_rows[row].id);
    emit dataChanged(index(row, Record), index(row, Record));
}

int PublicationsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PublicationsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString PublicationsModel::caseNumberText(const PublicationStore::Listed& listed) {
    if (!listed.caseNumber.isEmpty())
        return listed.caseNumber;
    return LegalNumbers::caseNumber(listed.caseDigits).written;
}

QString PublicationsModel::lawyerText(const PublicationStore::Listed& listed) const {
    QStringList names;
    for (const QString& oab : listed.officeOabs.split(u';', Qt::SkipEmptyParts))
        names << m_lawyerNames.value(oab, oab);
    return names.join(QStringLiteral(", "));
}

QVariant PublicationsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const PublicationStore::Listed& listed = m_rows[index.row()];
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        switch (index.column()) {
        case Available:
            return listed.availableOn.toString(QStringLiteral("dd/MM/yyyy"));
        case Court:
            return listed.court;
        case CaseNumber:
            return caseNumberText(listed);
        case Record: {
            const PublicationStore::RecordMatch found = matchOf(index.row());
            if (!found.found())
                return QStringLiteral("Não encontrado");
            const QString text = QStringLiteral("%1 – %2").arg(found.code).arg(found.name);
            return found.others ? text + QStringLiteral(" (há outros com este número)") : text;
        }
        case Kind:
            return listed.kind;
        case Lawyer:
            return lawyerText(listed);
        case State:
            return listed.state;
        }
    }
    if (role == Qt::ForegroundRole && index.column() == Record && !matchOf(index.row()).found())
        return QBrush(QPalette().color(QPalette::Disabled, QPalette::Text));
    if (role == Qt::FontRole && listed.state == PublicationStore::States::kNew) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    if (role == Qt::FontRole && listed.state == PublicationStore::States::kCancelled) {
        QFont struck;
        struck.setStrikeOut(true);
        return struck;
    }
    return {};
}

QVariant PublicationsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList titles = {
        QStringLiteral("Disponibilização"), QStringLiteral("Tribunal"), QStringLiteral("Processo"),
        QStringLiteral("Registro"),         QStringLiteral("Tipo"),     QStringLiteral("Advogado"),
        QStringLiteral("Situação")};
    return titles.value(section);
}
