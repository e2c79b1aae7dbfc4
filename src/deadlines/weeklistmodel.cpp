#include "weeklistmodel.h"

#include "common/apperror.h"

#include <QBrush>
#include <QColor>
#include <QFont>

WeekListModel::WeekListModel(QObject* parent) : QAbstractTableModel(parent) {}

void WeekListModel::setList(WeekList list, QDate today) {
    beginResetModel();
    m_list = std::move(list);
    m_today = today;
    endResetModel();
}

void WeekListModel::setTitles(const QStringList& titles) {
    m_titles = titles;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

int WeekListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_list.size());
}

int WeekListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_titles.size());
}

std::optional<WeekList::Row> WeekListModel::rowAt(int row) const {
    try {
        WeekList::Row read = m_list.row(row);
        m_failureSaid = false;
        return read;
    } catch (const AppError& error) {
        if (!m_failureSaid) {
            m_failureSaid = true;
            emit const_cast<WeekListModel*>(this)->readFailed(error.message());
        }
        return std::nullopt;
    }
}

QVariant WeekListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const std::optional<WeekList::Row> row = rowAt(index.row());
    if (!row)
        return {};
    const WeekList::State state = WeekList::stateOf(row->due, row->warning, m_today);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return WeekList::cells(*row, m_today).value(index.column());
    case Qt::UserRole:
        return row->recordPresent ? row->code : 0;
    case Qt::ForegroundRole:
        if (!row->present)
            return QBrush(Qt::gray);
        if (state == WeekList::State::Overdue)
            return QBrush(QColor(0xB0, 0x00, 0x00));
        if (state == WeekList::State::Near)
            return QBrush(QColor(0xA0, 0x50, 0x00));
        return {};
    case Qt::BackgroundRole:
        if (state == WeekList::State::Overdue && row->present)
            return QBrush(QColor(0xFF, 0xE4, 0xE1));
        if (state == WeekList::State::Today && row->present)
            return QBrush(QColor(0xFF, 0xF3, 0xB0));
        return {};
    case Qt::FontRole:
        if (state == WeekList::State::Today) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    default:
        return {};
    }
}

QVariant WeekListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_titles.value(section);
    return {};
}
